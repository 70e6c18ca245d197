// The mechanical cleanup check of a 100,000-word chapter (the sample novel's
// paragraphs) run whole, from the stored chapter to its stored findings, against
// splitting the same chapter's HTML into blocks: the ratio is what a run costs in
// multiples of reading the chapter once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "text/document.h"
#include "text/editor_text.h"
#include "editorial/checks.h"
#include "editorial/manuscript.h"
#include "transfer/sample.h"
#include "store/connection.h"
#include "store/library.h"

namespace {

using namespace quenbar;

// Built on the first call and shared from then on, so both benchmarks work on the same bytes. Only
// the text of each sample block is kept: whatever its kind or marks, it becomes a plain paragraph.
const std::string& chapter_html() {
    static const std::string html = [] {
        std::string out;
        uint64_t words = 0;
        // One pass over the sample may fall short of the target, so its chapters are taken again
        // from the first.
        while (words < 100000)
            for (const auto& chapter : sample::chapters())
                for (const DocBlock& block : document::from_html(chapter.content_html).blocks) {
                    // Returning here leaves all three loops at once. At 99,990 words one more
                    // block is still taken; if it has 30, the chapter ends at 100,020.
                    if (words >= 100000) return out;
                    const std::string text = document::block_text(block);
                    words += editor_text::count_text_words(text);
                    out += "<p>" + text + "</p>";
                }
        return out;
    }();
    return html;
}

// A temporary library holding one project whose single chapter is the big one; its folder goes
// when the benchmark function returns.
struct Manuscript {
    std::filesystem::path dir;
    std::shared_ptr<store::Library> library;
    std::string book;

    Manuscript() {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quenbar-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        library = store::open_library((dir / "library.sqlite").string());
        ManuscriptIntake intake;
        intake.title = "Client";
        intake.consent = true;
        book = editorial::manuscript::create_project(*library, intake, {{"One", chapter_html()}});
    }
    ~Manuscript() { std::filesystem::remove_all(dir); }
};

void SplitIntoBlocks(benchmark::State& state) {
    std::size_t blocks = 0;
    for (auto _ : state) {
        const Document document = document::from_html(chapter_html());
        blocks = document.blocks.size();
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["html_bytes"] = static_cast<double>(chapter_html().size());
}

// The project is made before the loop, which leaves its creation out of the timing. The counter
// reports the findings of the last run.
void MechanicalCheck(benchmark::State& state) {
    Manuscript manuscript;
    std::size_t findings = 0;
    for (auto _ : state) {
        const CheckOutcome outcome = editorial::checks::run_check(*manuscript.library, manuscript.book, Preset::mechanical,
                                                                  CheckScope{CheckScope::manuscript{}}, 1);
        findings = outcome.findingIds.size();
        // The clean-up is not timed, and the inner braces release the lock before the timer
        // resumes and the next run uses the library.
        state.PauseTiming();
        {
            // A stored run would answer the next one from storage.
            auto lock = manuscript.library->lock();
            store::execute(lock.connection(), "DELETE FROM editorial_run");
        }
        state.ResumeTiming();
    }
    state.counters["findings"] = static_cast<double>(findings);
}

}  // namespace

BENCHMARK(SplitIntoBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(MechanicalCheck)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
