// The line difference of a 5,000-line chapter against a copy with 1 % of its lines
// changed, against merely cutting both texts into lines: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "shared/line_diff.h"

namespace {

// Builds one pair of texts on first use and times two loops over it: one that only splits both
// texts into lines, and one that splits them and then diffs the results. The splitting sits inside
// both loops, so the gap between the two times is the cost of the diff itself.
struct Pair {
    std::string old_text, new_text;
};

const Pair& pair() {
    static const Pair texts = [] {
        // The fixed seed makes each run compare the same two texts.
        std::mt19937 random(5000);
        Pair p;
        for (int i = 0; i < 5000; ++i) {
            const std::string line = "Line " + std::to_string(i) + " of the chapter, with words " +
                                     std::to_string(random() % 1000) + ".\n";
            p.old_text += line;
            // One draw in a hundred on average replaces the line, so about 50 of the 5,000 differ.
            p.new_text += random() % 100 == 0 ? "A changed line " + std::to_string(i) + ".\n" : line;
        }
        return p;
    }();
    return texts;
}

void SplitIntoLines(benchmark::State& state) {
    for (auto _ : state) {
        auto a = quenbar::line_diff::split_lines(pair().old_text);
        auto b = quenbar::line_diff::split_lines(pair().new_text);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(SplitIntoLines)->Unit(benchmark::kMicrosecond);

void LineDifference(benchmark::State& state) {
    for (auto _ : state) {
        const auto a = quenbar::line_diff::split_lines(pair().old_text);
        const auto b = quenbar::line_diff::split_lines(pair().new_text);
        benchmark::DoNotOptimize(quenbar::line_diff::diff_lines(a, b, std::chrono::milliseconds(300)));
    }
}
BENCHMARK(LineDifference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
