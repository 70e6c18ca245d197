// The local proofreading pass over a 100,000-word chapter (the sample novel's
// paragraphs) with every rule check on, against one scan of the chapter's text by each
// of the same patterns: the ratio is what the checks cost beyond their matching.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "text/document.h"
#include "text/editor_text.h"
#include "shared/patterns.h"
#include "analysis/proofread.h"
#include "analysis/proofread_catalog.h"
#include "transfer/sample.h"

namespace {

using quenbar::ProofreadCheck;

// Times the proofreading pass over a long document and, as the baseline, a bare scan of the same
// text with a list of patterns. The document, its joined text and the patterns are each built
// once, on first use, and kept for the rest of the process. The text is joined from the document's
// blocks, so both benchmarks cover the same words.
const quenbar::Document& chapter() {
    static const quenbar::Document document = [] {
        quenbar::Document out;
        uint64_t words = 0;
        while (words < 100000) {
            for (const auto& sample_chapter : quenbar::sample::chapters()) {
                for (quenbar::DocBlock& block : quenbar::document::from_html(sample_chapter.content_html).blocks) {
                    // Tested before each block, so the document ends with the block that reaches
                    // 100,000 words. The return leaves all three loops at once.
                    if (words >= 100000) return out;
                    // The words have to be counted before the block is moved away on the next
                    // line.
                    words += quenbar::editor_text::count_text_words(quenbar::document::block_text(block));
                    out.blocks.push_back(std::move(block));
                }
            }
        }
        return out;
    }();
    return document;
}

std::vector<ProofreadCheck> rule_checks() {
    std::vector<ProofreadCheck> checks;
    // Relies on the numeric values of the enum: 1 to 13 are taken to be the rule checks.
    for (int i = 1; i <= 13; ++i) checks.push_back(static_cast<ProofreadCheck>(i));
    return checks;
}

// The patterns the checks run: the catalogue's seven and the six fixed ones.
const std::vector<const quenbar::patterns::Pattern*>& patterns() {
    // Owns the patterns compiled here, while the list below holds bare pointers to them and to the
    // catalogue's entries. Each pattern sits in its own allocation, so its address holds when this
    // vector grows.
    static std::vector<std::unique_ptr<quenbar::patterns::Pattern>> fixed;
    static const std::vector<const quenbar::patterns::Pattern*> all = [] {
        std::vector<const quenbar::patterns::Pattern*> out;
        for (const auto& entry : quenbar::proofread::catalog().pattern_checks) out.push_back(&entry.pattern);
        std::string words;
        // The separator goes before each word but the first, so the alternation gets no empty
        // branch. The words enter the expression unescaped.
        for (const auto& [wrong, right] : quenbar::proofread::catalog().misspellings)
            words += (words.empty() ? "" : "|") + wrong;
        for (const std::string& source :
             {std::string("(?i-u:\\b[a-z]+ly\\b)"), std::string("(?i-u:\\b[a-z']+\\b)"),
              std::string("(?:^|[.!?]+[\\s\\u{FEFF}]+)([A-Za-z][A-Za-z']*)"), std::string("[.!?][\\s\\u{FEFF}]+([a-z])"),
              "(?i-u:\\b(?:" + words + ")\\b)"})
            fixed.push_back(std::make_unique<quenbar::patterns::Pattern>(source));
        // The backreference matches a word that is repeated, as in "the the".
        fixed.push_back(std::make_unique<quenbar::patterns::Pattern>(
            quenbar::proofread::compile_check_pattern("\\b(\\w+)\\s+(\\1)\\b")));
        for (const auto& pattern : fixed) out.push_back(pattern.get());
        return out;
    }();
    return all;
}

const std::string& chapter_text() {
    static const std::string text = [] {
        std::string joined;
        // The line break keeps the last word of a block apart from the first of the next. It also
        // counts as white space, so a pattern can match across two blocks.
        for (const auto& block : chapter().blocks) joined += quenbar::document::block_text(block) + "\n";
        return joined;
    }();
    return text;
}

void LocalPass(benchmark::State& state) {
    const auto checks = rule_checks();
    size_t issues = 0;
    for (auto _ : state) {
        auto found = quenbar::proofread::check_document(chapter(), checks);
        issues = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["issues"] = static_cast<double>(issues);
}

void PatternScan(benchmark::State& state) {
    const std::string& text = chapter_text();
    size_t matches = 0;
    for (auto _ : state) {
        // Reset in each round, so the counter reports the matches of one scan, not a total that
        // grows with the iterations.
        matches = 0;
        for (const auto* pattern : patterns())
            quenbar::patterns::for_each_whole(*pattern, text, [&](const quenbar::patterns::Span&) { ++matches; });
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(PatternScan)->Unit(benchmark::kMillisecond);
BENCHMARK(LocalPass)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
