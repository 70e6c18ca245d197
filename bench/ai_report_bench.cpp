// A report request for a 200,000-word book (the sample novel's chapters repeated) against
// one read of the same chapters' paragraphs: the request fingerprints every chapter and
// reads the sampled ones again, so the ratio of the two is the figure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "ai/ai_reports/mod.h"
#include "bible/bible.h"
#include "transfer/sample.h"
#include "store/library.h"
#include "store/queries.h"

namespace {

using namespace quenbar;

constexpr uint64_t words = 200000;

class ReportBook {
public:
    ReportBook()
        : folder_(std::filesystem::temp_directory_path() / ("quenbar-ai-report-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        library_ = store::open_library((folder_ / "library.sqlite").string());
        std::vector<store::NewChapter> chapters;
        for (uint64_t total = 0; total < words;)
            for (const auto& chapter : sample::chapters()) {
                chapters.push_back(chapter);
                total += chapter.word_count;
            }
        auto lock = library_->lock();
        id_ = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"}, chapters, 1);
    }
    ~ReportBook() {
        library_.reset();
        std::filesystem::remove_all(folder_);
    }

    store::Library& library() { return *library_; }
    const std::string& id() const { return id_; }

private:
    std::filesystem::path folder_;
    std::shared_ptr<store::Library> library_;
    std::string id_;
};

ReportBook& book() {
    static ReportBook shared;
    return shared;
}

void ReadChapters(benchmark::State& state) {
    for (auto _ : state) {
        auto lock = book().library().lock();
        auto chapters = bible::load_chapter_html(lock.connection(), book().id(), std::nullopt);
        benchmark::DoNotOptimize(chapters.data());
        state.counters["chapters"] = static_cast<double>(chapters.size());
    }
}

// A spread of 32 chapters, each cut to its opening and closing.
void SampledRequest(benchmark::State& state) {
    for (auto _ : state) {
        auto request = ai_reports::build_report_request(book().library(), book().id(), "analysis:pacing-rx", std::nullopt);
        benchmark::DoNotOptimize(request.prompt.passage.data());
        state.counters["prompt_chars"] = static_cast<double>(request.prompt.passage.size());
    }
}

// The chapter index in front of the prompt.
void IndexedRequest(benchmark::State& state) {
    for (auto _ : state) {
        auto request =
            ai_reports::build_report_request(book().library(), book().id(), "outline:chapter-purposes", std::nullopt);
        benchmark::DoNotOptimize(request.prompt.passage.data());
    }
}

BENCHMARK(ReadChapters)->Unit(benchmark::kMillisecond);
BENCHMARK(SampledRequest)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexedRequest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
