// Searching a 150,000-word book (the sample novel's chapters repeated) for a frequent
// and a rare word, against one PCRE2 scan of the same text held in one buffer, which
// counts every match of the same pattern: the ratio is the figure.

#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "document.h"
#include "sample.h"
#include "search.h"
#include "store/library.h"
#include "store/queries.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t book_words = 150000;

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

// The book's text as the search sees it: every paragraph, one after another.
const std::string& book_text() {
    static const std::string text = [] {
        std::string out;
        for (const auto& chapter : book_chapters())
            out += quenbar::document::plain_text(quenbar::document::from_html(chapter.content_html)) + "\n";
        return out;
    }();
    return text;
}

class Book {
public:
    Book() : folder_(fs::temp_directory_path() / ("quenbar-search-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        library_ = quenbar::store::open_library((folder_ / "library.sqlite").string());
        auto lock = library_->lock();
        id_ = quenbar::store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                                book_chapters(), 1);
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

void SearchBook(benchmark::State& state, const char* word) {
    Book book;
    for (auto _ : state) {
        auto results = quenbar::search::search_project(book.library(), book.id(), word, {}, std::nullopt);
        benchmark::DoNotOptimize(results.groups.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(book_text().size()));
}

// The baseline: the search's pattern, a caseless literal, run over the whole text.
void Pcre2Scan(benchmark::State& state, const char* word) {
    const std::string& text = book_text();
    const std::string pattern = std::string("(?i)") + word;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C, &error, &offset,
                                     nullptr);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        uint32_t options = 0;
        for (PCRE2_SIZE from = 0; pcre2_match(code, subject, text.size(), from, options, data, nullptr) > 0;) {
            from = pcre2_get_ovector_pointer(data)[1];
            options = PCRE2_NO_UTF_CHECK;
            ++matches;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}

BENCHMARK_CAPTURE(Pcre2Scan, frequent, "the")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchBook, frequent, "the")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pcre2Scan, rare, "telegram")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchBook, rare, "telegram")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
