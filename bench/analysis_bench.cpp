// Each local analysis of a 150,000-word book (the sample novel's chapters repeated),
// from reading its chapters to the translated report, against one word-count pass
// over the same text held in one buffer: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <string>

#include "analysis/mod.h"
#include "sample_book.h"
#include "word_break.h"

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

#define QUENBAR_ANALYSIS(name, id) BENCHMARK_CAPTURE(Analysis, name, id)->Unit(benchmark::kMillisecond)
QUENBAR_ANALYSIS(readability, "analysis:readability");
QUENBAR_ANALYSIS(difficulty, "analysis:difficulty");
QUENBAR_ANALYSIS(sentences, "analysis:sentences");
QUENBAR_ANALYSIS(prose_rhythm, "analysis:prose-rhythm");
QUENBAR_ANALYSIS(vocabulary, "analysis:vocabulary");
QUENBAR_ANALYSIS(vocab_complexity, "analysis:vocab-complexity");
QUENBAR_ANALYSIS(reading_time, "analysis:reading-time");
QUENBAR_ANALYSIS(words, "analysis:words");
QUENBAR_ANALYSIS(repetition, "analysis:repetition");
QUENBAR_ANALYSIS(passive, "analysis:passive");
QUENBAR_ANALYSIS(show_tell, "analysis:show-tell");
QUENBAR_ANALYSIS(sensory, "analysis:sensory");
QUENBAR_ANALYSIS(narrative_distance, "analysis:narrative-distance");
QUENBAR_ANALYSIS(rhetorical, "analysis:rhetorical");
QUENBAR_ANALYSIS(dialogue_tags, "analysis:dialogue-tags");
QUENBAR_ANALYSIS(pacing, "analysis:pacing");
QUENBAR_ANALYSIS(dialogue, "analysis:dialogue");
QUENBAR_ANALYSIS(opening_lines, "analysis:opening-lines");
QUENBAR_ANALYSIS(lines, "analysis:lines");
QUENBAR_ANALYSIS(para_length, "analysis:para-length");
QUENBAR_ANALYSIS(sentence_starters, "analysis:sentence-starters");
QUENBAR_ANALYSIS(filler_words, "analysis:filler-words");
QUENBAR_ANALYSIS(velocity, "analysis:velocity");
QUENBAR_ANALYSIS(word_cloud, "publishing:word-cloud");
QUENBAR_ANALYSIS(adverb_scanner, "analysis:adverb-scanner");

}  // namespace

BENCHMARK_MAIN();
