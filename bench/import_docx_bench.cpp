// A 150,000-word Word file (pandoc makes it from the sample novel's chapters,
// repeated) made into a book: read, cut into chapters and stored in a new library,
// against pandoc reading the same file as plain text. The ratio of the two times is
// the figure.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "text/document.h"
#include "transfer/import/review.h"
#include "transfer/import/source.h"
#include "transfer/sample.h"
#include "store/library.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t book_words = 150000;

const fs::path& folder() {
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / ("quenbar-import-bench-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return path;
}

// The book as Markdown, then as pandoc's DOCX of it.
const fs::path& docx() {
    static const fs::path path = [] {
        const fs::path markdown = folder() / "book.md";
        std::ofstream out(markdown);
        uint64_t words = 0;
        int number = 0;
        while (words < book_words) {
            for (const auto& chapter : quenbar::sample::chapters()) {
                if (words >= book_words) break;
                out << "# " << ++number << ". " << chapter.title << "\n\n";
                for (const auto& block : quenbar::document::from_html(chapter.content_html).blocks) {
                    const std::string text = quenbar::document::block_text(block);
                    out << (text.empty() ? "* * *" : text) << "\n\n";
                }
                words += chapter.word_count;
            }
        }
        out.close();
        const fs::path docx = folder() / "book.docx";
        const std::string make = "pandoc -o '" + docx.string() + "' '" + markdown.string() + "'";
        if (std::system(make.c_str()) != 0) return fs::path();
        return docx;
    }();
    return path;
}

void BM_ImportDocxAsBook(benchmark::State& state) {
    if (docx().empty()) {
        state.SkipWithError("pandoc could not make the DOCX");
        return;
    }
    int run = 0;
    uint64_t words = 0;
    for (auto _ : state) {
        // A fresh library each run, opened outside the timing: the book is what is measured.
        state.PauseTiming();
        auto library = quenbar::store::open_library((folder() / ("library-" + std::to_string(++run) + ".sqlite")).string());
        state.ResumeTiming();
        auto draft = quenbar::import::load_source(quenbar::ImportSource{quenbar::ImportSource::file{docx().string()}});
        words = quenbar::import::review::create_book(*library, draft, {"", "und"}).project.wordCount;
    }
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_ImportDocxAsBook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PandocReadsItAsPlainText(benchmark::State& state) {
    if (docx().empty()) {
        state.SkipWithError("pandoc could not make the DOCX");
        return;
    }
    const std::string read = "pandoc -t plain -o /dev/null '" + docx().string() + "'";
    for (auto _ : state) {
        if (std::system(read.c_str()) != 0) state.SkipWithError("pandoc failed");
    }
}
BENCHMARK(BM_PandocReadsItAsPlainText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
