// The character heat map of a 150,000-word book (the sample novel's chapters
// repeated) with 40 characters of two aliases each, against one read of the same
// chapters' paragraphs, which the heat map does first: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "bible.h"
#include "mentions.h"
#include "sample.h"
#include "store/library.h"
#include "store/queries.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t book_words = 150000;

// Names of the novel and made-up ones, so some characters are mentioned often and some never.
constexpr const char* names[] = {
    "Sherlock Holmes", "John Watson", "Lestrade", "Gregson", "Jefferson Hope", "Enoch Drebber",
    "Joseph Stangerson", "Lucy Ferrier", "John Ferrier", "Brigham Young", "Wiggins", "Mrs. Hudson",
    "Stamford", "Rance", "Arthur Charpentier", "Madame Charpentier", "Alice Charpentier", "Kemball",
    "Cowper", "Murcher", "Mara Quill", "Ansel Roe", "Teodor Vane", "Pia Lund", "Bo Hart", "Cy Moss",
    "Ida Fenn", "Otto Kell", "Una Stroud", "Vic Bram", "Wren Hale", "Yuri Dace", "Zoe Pratt",
    "Abel Crane", "Bess Yarrow", "Cal Dunmore", "Dora Quay", "Eli Marsh", "Fay Thorne", "Gus Lark"};

std::vector<quenbar::store::NewChapter> book_chapters() {
    std::vector<quenbar::store::NewChapter> chapters;
    uint64_t words = 0;
    while (words < book_words) {
        for (const auto& chapter : quenbar::sample::chapters()) {
            chapters.push_back(chapter);
            words += chapter.word_count;
        }
    }
    return chapters;
}

class Book {
public:
    Book() : folder_(fs::temp_directory_path() / ("quenbar-mentions-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        library_ = quenbar::store::open_library((folder_ / "library.sqlite").string());
        auto lock = library_->lock();
        auto& connection = lock.connection();
        id_ = quenbar::store::create_project_tx(connection, {.title = "Book", .manuscript_language = "en"},
                                                book_chapters(), 1);
        for (const char* name : names) {
            const std::string full = name;
            const auto space = full.find(' ');
            const std::string first = full.substr(0, space);
            const std::string last = space == std::string::npos ? full + "s" : full.substr(space + 1);
            quenbar::bible::insert_entry(connection, id_, quenbar::EntryType::character, full,
                                         {{"aliases", first + ", " + last}});
        }
    }
    ~Book() {
        library_.reset();
        fs::remove_all(folder_);
    }
    quenbar::store::Library& library() { return *library_; }
    const std::string& id() const { return id_; }

private:
    fs::path folder_;
    std::shared_ptr<quenbar::store::Library> library_;
    std::string id_;
};

Book& book() {
    static Book shared;
    return shared;
}

void HeatMap(benchmark::State& state) {
    for (auto _ : state) {
        auto map = quenbar::mentions::appearances_view(book().library(), book().id(), std::nullopt);
        benchmark::DoNotOptimize(map.rows.data());
    }
}

void ReadParagraphs(benchmark::State& state) {
    for (auto _ : state) {
        auto lock = book().library().lock();
        auto chapters = quenbar::bible::load_chapter_html(lock.connection(), book().id(), std::nullopt);
        benchmark::DoNotOptimize(chapters.data());
        size_t bytes = 0;
        for (const auto& chapter : chapters)
            for (const auto& paragraph : chapter.paragraphs) bytes += paragraph.size();
        state.counters["text_bytes"] = static_cast<double>(bytes);
    }
}

BENCHMARK(ReadParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(HeatMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
