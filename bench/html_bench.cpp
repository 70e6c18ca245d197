// Reading and writing a 10,000-word chapter, against a plain copy of the same
// HTML bytes as the baseline: the figure that matters is the ratio. Reading is also
// set against libxml2's HTML parser building and freeing its tree, since no reader
// that builds a document comes near a plain copy.

#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <random>
#include <string>

#include "text/document.h"
#include "prose_chapter.h"

namespace {

// A chapter of about 10,000 words with the markup real chapters carry: marks,
// a list, a quote, headings and a rule.
const quenbar::Document& chapter() {
    static const quenbar::Document document = [] {
        using namespace quenbar;
        // The fixed seed, with plain remainders in place of library distributions, gives the same
        // chapter on every run and with every standard library.
        std::mt19937_64 random(42);
        const char* words[] = {"the", "night", "was", "cold", "and", "Holmes", "said", "nothing", "while", "rain",
                               "fell", "on", "Baker", "Street", "windows", "\u2014", "caf\u00e9", "don't", "a", "1,000"};
        auto word = [&] { return std::string(words[random() % std::size(words)]); };
        Document doc;
        int count = 0;
        while (count < 10000) {
            DocBlock block{BlockType{BlockType::paragraph{}}, {}, {}};
            // Each pass adds 4 × 12 = 48 words, so count is a multiple of 48 here and headings
            // fall only at 0 and 6000. The loop ends at 10,032 words after 209 passes.
            if (count % 2000 == 0) block.kind = BlockType{BlockType::heading{2}};
            if (count % 900 < 60) block.containers = {Container{Container::bulletItem{true, count % 900 < 20}}};
            // This replaces the list container set above when both tests hold: at count 0 the
            // block is in the quote alone, and the list item at 48 stays.
            if (count % 1300 < 40) block.containers = {Container{Container::blockquote{count % 1300 < 20}}};
            for (int sentence = 0; sentence < 4; ++sentence) {
                std::string text;
                for (int i = 0; i < 12; ++i, ++count) text += word() + " ";
                std::vector<Mark> marks;
                // The four draws are independent, so a run can carry none, one or several marks at
                // once.
                if (random() % 5 == 0) marks.push_back(Mark{Mark::italic{}});
                if (random() % 11 == 0) marks.push_back(Mark{Mark::bold{}});
                if (random() % 37 == 0) marks.push_back(Mark{Mark::link{"https://example.com/?a=1&b=2"}});
                if (random() % 41 == 0) marks.push_back(Mark{Mark::comment{"0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", "Check this"}});
                // HTML text has to escape < and &, so the ending gives the writer work in every
                // run, and the reader the matching decoding.
                block.runs.push_back(TextRun{text + "<\"&\">", std::move(marks)});
            }
            doc.blocks.push_back(std::move(block));
            // The window is as wide as one pass's 48 words, so each multiple of 3000 is caught
            // once: rules follow at 3024, 6000 and 9024, and none at 48.
            if (count % 3000 < 48) doc.blocks.push_back(DocBlock{BlockType{BlockType::horizontalRule{}}, {}, {}});
        }
        return doc;
    }();
    return document;
}

const std::string& chapter_html() {
    static const std::string html = quenbar::document::to_html(chapter());
    return html;
}

const std::string& prose_html() {
    static const std::string html = quenbar::document::to_html(quenbar::bench::prose_chapter());
    return html;
}

// The escaped pointer and the memory clobber together keep the compiler from dropping a copy that
// nobody reads.
void PlainCopy(benchmark::State& state, const std::string& html) {
    for (auto _ : state) {
        std::string copy(html);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

// The document is destroyed at the end of each iteration, so freeing it is timed too, as
// xmlFreeDoc is in the libxml2 run.
void ReadHtml(benchmark::State& state, const std::string& html) {
    for (auto _ : state) {
        quenbar::Document document = quenbar::document::from_html(html);
        benchmark::DoNotOptimize(document.blocks.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

void Libxml2ReadHtml(benchmark::State& state, const std::string& html) {
    for (auto _ : state) {
        // The encoding is given explicitly rather than left to detection, and the options silence
        // error reports and forbid network access.
        htmlDocPtr tree = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(tree);
        xmlFreeDoc(tree);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}

void WriteHtml(benchmark::State& state, const quenbar::Document& document) {
    for (auto _ : state) {
        std::string html = quenbar::document::to_html(document);
        benchmark::DoNotOptimize(html.data());
    }
    // One more write, after the timed loop, finds the output size, so the rate is in HTML bytes
    // like those of the copy and the readers.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(quenbar::document::to_html(document).size()));
}

// The captured arguments are evaluated when a benchmark is called, before its loop starts, so
// building the shared chapter and its HTML is not timed. Compare times within one group, where the
// HTML is the same.
BENCHMARK_CAPTURE(PlainCopy, marked, chapter_html());
BENCHMARK_CAPTURE(ReadHtml, marked, chapter_html());
BENCHMARK_CAPTURE(Libxml2ReadHtml, marked, chapter_html());
BENCHMARK_CAPTURE(WriteHtml, marked, chapter());

BENCHMARK_CAPTURE(PlainCopy, prose, prose_html());
BENCHMARK_CAPTURE(ReadHtml, prose, prose_html());
BENCHMARK_CAPTURE(Libxml2ReadHtml, prose, prose_html());
BENCHMARK_CAPTURE(WriteHtml, prose, quenbar::bench::prose_chapter());

}  // namespace

BENCHMARK_MAIN();
