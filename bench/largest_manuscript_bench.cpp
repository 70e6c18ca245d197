// The manuscript at its largest, 3,500,000 UTF-16 units of chapter HTML (the sample
// novel's paragraphs dealt out in turn), in 400 chapters and in one, against the same
// book at a quarter and a half of that size, made three ways: fewer chapters of the same
// length (chapters 100 and 200 at percent 100), all 400 chapters at a quarter or half of
// their length (percent 25 and 50), and the one chapter at a quarter or half of the whole
// (percent 10000 and 20000 of a 400th). Search, each local analysis and the PDF export
// run against one plain pass over the same book, which reads every chapter's text from
// the store once and counts its characters. The ratio to that pass at each size (the
// "ratio" counter; the pass is timed again right after each path) is the figure; a path
// whose ratio at full size is well above its ratio at a quarter grows faster than the
// text, over the book's chapters or within a chapter.
//
// Run by hand from a Release build (about five minutes for every size):
//   build/perf/bench/quenbar_largest_manuscript_bench
// Only the full size in 400 chapters, or one path: --benchmark_filter='chapters:400/percent:100$'
// or --benchmark_filter='Search'.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/mod.h"
#include "analysis_ids.h"
#include "text/document.h"
#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "transfer/export/pdf_book.h"
#include "shared/job_progress.h"
#include "transfer/sample.h"
#include "search/search.h"
#include "store/library.h"
#include "store/queries.h"
#include "shared/text_helpers.h"
#include "text/word_break.h"

namespace {

namespace fs = std::filesystem;
using namespace quenbar;

constexpr int most_chapters = 400;
constexpr uint64_t most_units = 3500000;

// One chapter: the novel's blocks taken in turn from `next` while the book's HTML, counted
// in `units`, stays within `target`.
store::NewChapter next_chapter(const std::vector<DocBlock>& blocks, std::size_t& next, int number, uint64_t& units,
                               uint64_t target) {
    Document chapter;
    while (true) {
        const DocBlock& block = blocks[next % blocks.size()];
        const uint64_t block_units = text_helpers::utf16_length(document::to_html(Document{{block}}));
        if (units + block_units > target && !chapter.blocks.empty()) break;
        chapter.blocks.push_back(block);
        units += block_units;
        ++next;
    }
    return {"Chapter " + std::to_string(number), document::to_html(chapter),
            word_break::count_words(document::plain_text(chapter))};
}

// `count` chapters, each `percent` of a full chapter's share of the limit, so the full
// book ends within one paragraph of it.
std::vector<store::NewChapter> chapters(int count, int percent) {
    const uint64_t per_chapter = most_units * static_cast<uint64_t>(percent) / 100 / most_chapters;
    std::vector<DocBlock> blocks;
    for (const auto& chapter : sample::chapters())
        for (DocBlock& block : document::from_html(chapter.content_html).blocks)
            if (!document::block_text(block).empty()) blocks.push_back(std::move(block));
    std::vector<store::NewChapter> out;
    std::size_t next = 0;
    uint64_t units = 0;
    for (int number = 1; number <= count; ++number)
        out.push_back(next_chapter(blocks, next, number, units, per_chapter * static_cast<uint64_t>(number)));
    return out;
}

// A library per size in a temporary folder named after the process, made on first use.
class Book {
public:
    Book(int count, int percent)
        : folder_(fs::temp_directory_path() / ("quenbar-largest-bench-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(count) + "-" + std::to_string(percent))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        library_ = store::open_library((folder_ / "library.sqlite").string());
        auto lock = library_->lock();
        id_ = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                       chapters(count, percent), 1);
    }
    ~Book() {
        library_.reset();
        fs::remove_all(folder_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    store::Library& library() { return *library_; }
    const std::string& id() const { return id_; }
    fs::path pdf() const { return folder_ / "book.pdf"; }

private:
    fs::path folder_;
    std::shared_ptr<store::Library> library_;
    std::string id_;
};

// The book of a bench's size: its chapters and their length in percent of a full chapter.
Book& book(const benchmark::State& state) {
    static std::map<std::pair<int, int>, std::unique_ptr<Book>> books;
    const int count = static_cast<int>(state.range(0)), percent = static_cast<int>(state.range(1));
    auto& held = books[{count, percent}];
    if (!held) held = std::make_unique<Book>(count, percent);
    return *held;
}

void sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"chapters", "percent"});
    for (const auto& [count, percent] : {std::pair{most_chapters / 4, 100}, std::pair{most_chapters / 2, 100},
                                         std::pair{most_chapters, 25}, std::pair{most_chapters, 50},
                                         std::pair{most_chapters, 100}, std::pair{1, most_chapters * 25},
                                         std::pair{1, most_chapters * 50}, std::pair{1, most_chapters * 100}})
        bench->Args({count, percent});
    bench->Unit(benchmark::kMillisecond);
}

// The baseline: every chapter's stored text read once, its UTF-16 units counted.
uint64_t plain_pass(Book& held) {
    auto lock = held.library().lock();
    store::Statement rows(lock.connection(), "SELECT content_html FROM chapter WHERE project_id=? ORDER BY position");
    rows.bind({held.id()});
    uint64_t units = 0;
    while (rows.step()) units += text_helpers::utf16_length(rows.text(0));
    return units;
}

void PlainPass(benchmark::State& state) {
    Book& held = book(state);
    uint64_t units = 0;
    for (auto _ : state) benchmark::DoNotOptimize(units = plain_pass(held));
    state.counters["units"] = static_cast<double>(units);
}
BENCHMARK(PlainPass)->Apply(sizes);

using Clock = std::chrono::steady_clock;

// The median of a few plain passes, taken right after a path's own runs, so a machine
// whose load changes over the minutes of a run still gives the path's ratio.
double plain_pass_seconds(Book& held) {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(plain_pass(held));
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 4, times.end());
    return times[4];
}

// Runs the path in the bench's loop and reports its time per run over the plain pass's.
template <typename Path>
void against_plain_pass(benchmark::State& state, Book& held, Path path) {
    const auto start = Clock::now();
    for (auto _ : state) path();
    const double each = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
    state.counters["ratio"] = each / plain_pass_seconds(held);
}

void Search(benchmark::State& state, const char* word) {
    Book& held = book(state);
    against_plain_pass(state, held, [&] {
        auto results = search::search_project(held.library(), held.id(), word, {}, std::nullopt);
        benchmark::DoNotOptimize(results.groups.data());
    });
}
BENCHMARK_CAPTURE(Search, frequent, "the")->Apply(sizes);
BENCHMARK_CAPTURE(Search, rare, "telegram")->Apply(sizes);
// A query with a space matches across the collapsed white space of a chapter's texts.
BENCHMARK_CAPTURE(Search, phrase, "of the")->Apply(sizes);

void Analysis(benchmark::State& state, const char* id) {
    Book& held = book(state);
    against_plain_pass(state, held, [&] {
        auto report = analysis::run_analysis(held.library(), held.id(), id, {});
        benchmark::DoNotOptimize(report.blocks.data());
    });
}

#define QUENBAR_ANALYSIS(name, id) BENCHMARK_CAPTURE(Analysis, name, id)->Apply(sizes);
QUENBAR_EACH_ANALYSIS(QUENBAR_ANALYSIS)

// From reading the book out of the store to the written file.
void PdfExport(benchmark::State& state) {
    Book& held = book(state);
    against_plain_pass(state, held, [&] {
        const export_::ExportBook loaded = [&] {
            auto lock = held.library().lock();
            return export_::load_export_book(lock.connection(), held.id(), "Ann Author");
        }();
        const int fd = ::open(held.pdf().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        export_::OutputFile file(fd);
        JobProgress progress;
        export_::pdf::write_book(loaded, progress, file);
        ::close(fd);
    });
    std::error_code ignored;
    state.counters["bytes"] = static_cast<double>(fs::file_size(held.pdf(), ignored));
}
BENCHMARK(PdfExport)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
