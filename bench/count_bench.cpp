// Counting the words of a 10,000-word prose chapter, against the same count on an
// ASCII-only copy of its text, which takes no Unicode property lookups at all: the
// ratio is the figure.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "text/document.h"
#include "text/editor_text.h"
#include "prose_chapter.h"
#include "shared/text_helpers.h"

namespace {

const std::string& prose_text() {
    static const std::string text = quenbar::document::plain_text(quenbar::bench::prose_chapter());
    return text;
}

// Each character outside ASCII replaced by an ASCII one of the same word-break
// class, so both texts hold the same words.
const std::string& ascii_text() {
    static const std::string text = [] {
        const std::string& prose = prose_text();
        std::string out;
        out.reserve(prose.size());
        for (std::size_t pos = 0; pos < prose.size();) {
            char32_t c = quenbar::text_helpers::next_char(prose, pos);
            switch (c) {
            case U'\u2018':
            case U'\u2019': out += '\''; break;
            case U'\u201C':
            case U'\u201D': out += '"'; break;
            case U'\u2013':
            case U'\u2014': out += '-'; break;
            default: out += c < 0x80 ? static_cast<char>(c) : 'x';
            }
        }
        return out;
    }();
    return text;
}

void count(benchmark::State& state, const std::string& text) {
    if (quenbar::editor_text::count_text_words(prose_text()) != quenbar::editor_text::count_text_words(ascii_text())) {
        state.SkipWithError("the ASCII copy counts differently");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(quenbar::editor_text::count_text_words(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void CountAsciiCopy(benchmark::State& state) { count(state, ascii_text()); }
BENCHMARK(CountAsciiCopy)->Unit(benchmark::kMicrosecond);

void CountProse(benchmark::State& state) { count(state, prose_text()); }
BENCHMARK(CountProse)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
