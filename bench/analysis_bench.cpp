// Each local analysis of a 150,000-word book (the sample novel's chapters repeated),
// from reading its chapters to the translated report, against one word-count pass
// over the same text held in one buffer: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <string>

#include "analysis/mod.h"
#include "analysis_ids.h"
#include "sample_book.h"
#include "text/word_break.h"

namespace {

using quenbar::bench::book_text;

quenbar::bench::SampleBook& book() {
    static quenbar::bench::SampleBook shared("analysis");
    return shared;
}

void WordCount(benchmark::State& state) {
    const std::string& text = book_text();
    for (auto _ : state) benchmark::DoNotOptimize(quenbar::word_break::count_words(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(WordCount)->Unit(benchmark::kMillisecond);

void Analysis(benchmark::State& state, const char* id) {
    for (auto _ : state) {
        auto report = quenbar::analysis::run_analysis(book().library(), book().id(), id, {});
        benchmark::DoNotOptimize(report.blocks.data());
    }
}

#define QUENBAR_ANALYSIS(name, id) BENCHMARK_CAPTURE(Analysis, name, id)->Unit(benchmark::kMillisecond);
QUENBAR_EACH_ANALYSIS(QUENBAR_ANALYSIS)

}  // namespace

BENCHMARK_MAIN();
