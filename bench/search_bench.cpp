// Searching a 150,000-word book (the sample novel's chapters repeated) for a frequent
// and a rare word, against one PCRE2 scan of the same text held in one buffer, which
// counts every match of the same pattern: the ratio is the figure.

#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "sample_book.h"
#include "search/search.h"

namespace {

using quenbar::bench::book_text;

void SearchBook(benchmark::State& state, const char* word) {
    quenbar::bench::SampleBook book("search");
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
