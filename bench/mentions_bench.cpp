// The character heat map of a 150,000-word book (the sample novel's chapters
// repeated) with 40 characters of two aliases each, against one read of the same
// chapters' paragraphs, which the heat map does first: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <string>

#include "bible/bible.h"
#include "bible/mentions.h"
#include "sample_book.h"

namespace {

// Names of the novel and made-up ones, so some characters are mentioned often and some never.
constexpr const char* names[] = {
    "Sherlock Holmes", "John Watson", "Lestrade", "Gregson", "Jefferson Hope", "Enoch Drebber",
    "Joseph Stangerson", "Lucy Ferrier", "John Ferrier", "Brigham Young", "Wiggins", "Mrs. Hudson",
    "Stamford", "Rance", "Arthur Charpentier", "Madame Charpentier", "Alice Charpentier", "Kemball",
    "Cowper", "Murcher", "Mara Quill", "Ansel Roe", "Teodor Vane", "Pia Lund", "Bo Hart", "Cy Moss",
    "Ida Fenn", "Otto Kell", "Una Stroud", "Vic Bram", "Wren Hale", "Yuri Dace", "Zoe Pratt",
    "Abel Crane", "Bess Yarrow", "Cal Dunmore", "Dora Quay", "Eli Marsh", "Fay Thorne", "Gus Lark"};

// The book with every name of the list as a character, its first and last word as aliases.
class CastBook : public quenbar::bench::SampleBook {
public:
    CastBook() : SampleBook("mentions") {
        auto lock = library().lock();
        for (const char* name : names) {
            const std::string full = name;
            const auto space = full.find(' ');
            const std::string first = full.substr(0, space);
            const std::string last = space == std::string::npos ? full + "s" : full.substr(space + 1);
            quenbar::bible::insert_entry(lock.connection(), id(), quenbar::EntryType::character, full,
                                         {{"aliases", first + ", " + last}});
        }
    }
};

CastBook& book() {
    static CastBook shared;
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
