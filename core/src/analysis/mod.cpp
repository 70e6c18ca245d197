/*
 * Runs one local analysis of a book, picked by its id, and returns a translated report. The static
 * catalogue decides which ids exist and supplies their titles and fixed subtitles. run_analysis
 * checks the id against it, reads the chapter texts under the library lock, and then computes
 * without the lock. The count reports get the first chance to answer, and the metrics reports
 * handle whatever they decline. Either way the result passes through translate_report last.
 */
#include "analysis/mod.h"

#include <algorithm>
#include <array>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "store/core_error.h"
#include "analysis/analysis_chapters.h"
#include "store/library.h"
#include "store/queries.h"
#include "localization/localization.h"

namespace quenbar::analysis {

namespace {

// One catalogue row. A null subtitle means the tool has no fixed one; run_analysis then leaves it
// unset, except for pacing.
struct Entry {
    std::string_view id;
    const char* title;
    const char* subtitle;
};

// The array size must equal the number of rows: a larger size would add rows with an empty id,
// which find_entry would match for an empty tool_id. The part of each id after the colon must be
// unique too, because the report builders receive only that part.
constexpr std::array<Entry, 25> catalogue{{
    {"analysis:readability", QB_TEXT("Readability Analysis"), nullptr},
    {"analysis:difficulty", QB_TEXT("Chapter Difficulty"), QB_TEXT("Flesch Reading Ease approximation — no AI needed")},
    {"analysis:sentences", QB_TEXT("Sentence Variety"), nullptr},
    {"analysis:prose-rhythm", QB_TEXT("Prose Rhythm"),
     QB_TEXT("Sentence length variance — higher variety = better rhythm. Client-side analysis.")},
    {"analysis:vocabulary", QB_TEXT("Vocabulary"), nullptr},
    {"analysis:vocab-complexity", QB_TEXT("Vocabulary Complexity"),
     QB_TEXT("Average word length + unique word ratio — client-side analysis")},
    {"analysis:reading-time", QB_TEXT("Reading Time"), nullptr},
    {"analysis:words", QB_TEXT("Word Frequency"), nullptr},
    {"analysis:repetition", QB_TEXT("Repetition Detector"), QB_TEXT("Finds overused words and repeated phrases — no AI needed")},
    {"analysis:passive", QB_TEXT("Passive Voice"), nullptr},
    {"analysis:show-tell", QB_TEXT("Show vs. Tell"), nullptr},
    {"analysis:sensory", QB_TEXT("Sensory Detail"), nullptr},
    {"analysis:narrative-distance", QB_TEXT("Narrative Distance"),
     QB_TEXT("Heuristic detection of psychic distance — close POV vs. distant narrator")},
    {"analysis:rhetorical", QB_TEXT("Rhetorical Device Detector"),
     QB_TEXT("Client-side detection of similes, alliteration, anaphora, and metaphors")},
    {"analysis:dialogue-tags", QB_TEXT("Dialogue Tag Analyzer"),
     QB_TEXT("Scans for said-bookisms and adverb-tagged dialogue — no AI needed")},
    {"analysis:pacing", QB_TEXT("Pacing Visualizer"), nullptr},
    {"analysis:dialogue", QB_TEXT("Dialogue Ratio"), nullptr},
    {"analysis:opening-lines", QB_TEXT("Opening Line Museum"),
     QB_TEXT("First sentence of every chapter — for editorial review at a glance")},
    {"analysis:lines", QB_TEXT("Opening & Closing Lines"), nullptr},
    {"analysis:para-length", QB_TEXT("Paragraph Length Analyzer"), nullptr},
    {"analysis:sentence-starters", QB_TEXT("Sentence Starter Variety"), nullptr},
    {"analysis:filler-words", QB_TEXT("Filler Word Scanner"), nullptr},
    {"analysis:velocity", QB_TEXT("Writing Velocity"), nullptr},
    {"publishing:word-cloud", QB_TEXT("Manuscript Word Cloud"), nullptr},
    {"analysis:adverb-scanner", QB_TEXT("Adverb Scanner"), nullptr},
}};

// Linear search by exact id. The pointer refers to the static table, so it stays valid for the
// whole run; null means an unknown id.
const Entry* find_entry(std::string_view tool_id) {
    const auto found = std::find_if(catalogue.begin(), catalogue.end(), [&](const Entry& e) { return e.id == tool_id; });
    return found == catalogue.end() ? nullptr : &*found;
}

}  // namespace

// Searches the same table as run_analysis, so an id that gets a title here is also one that
// run_analysis accepts.
const char* catalogue_title(std::string_view tool_id) {
    const Entry* entry = find_entry(tool_id);
    return entry ? entry->title : nullptr;
}

ToolReport run_analysis(store::Library& library, const std::string& book_id, const std::string& tool_id,
                        const std::vector<ToolInput>& inputs) {
    // Looking up the id first means an unknown one is refused before the library is locked or any
    // chapter is read.
    const Entry* entry = find_entry(tool_id);
    if (!entry) throw CoreError::refused(localization::text("This tool is unavailable offline."));
    // The lock is held only while reading, so a long analysis never blocks saving.
    std::vector<AnalysisChapter> chapters = [&] {
        auto lock = library.lock();
        return store::load_chapter_texts(lock.connection(), book_id);
    }();
    metrics::Inputs values;
    // If an input id occurs twice, the later value wins.
    for (const auto& input : inputs) values.insert_or_assign(input.id, input.value);
    // Drops the group prefix, so "publishing:word-cloud" becomes "word-cloud".
    const std::string name = tool_id.substr(tool_id.find(':') + 1);

    ToolReport report;
    report.surfaceId = tool_id;
    // The title is passed in because this path returns before report.title and report.subtitle are
    // set.
    if (auto block = count::count_report(name, entry->title, chapters)) {
        report.blocks.push_back(std::move(*block));
        return translate_report(std::move(report));
    }
    report.blocks = metrics::metrics_report(name, chapters, values);
    report.title = entry->title;
    if (entry->subtitle) {
        report.subtitle = entry->subtitle;
    } else if (name == "pacing") {
        // The first lock ended with the lambda above, so this takes a fresh one just to read the
        // project title.
        auto lock = library.lock();
        report.subtitle = store::project_summary(lock.connection(), book_id).title;
    }
    return translate_report(std::move(report));
}

}  // namespace quenbar::analysis
