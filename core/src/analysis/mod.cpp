#include "analysis/mod.h"

#include <algorithm>
#include <array>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "core_error.h"
#include "store/analysis_chapters.h"
#include "store/library.h"
#include "store/queries.h"
#include "localization.h"

namespace quenbar::analysis {

namespace {

struct Entry {
    std::string_view id;
    const char* title;
    const char* subtitle;
};

constexpr std::array<Entry, 25> catalogue{{
    {"analysis:readability", "Readability Analysis", nullptr},
    {"analysis:difficulty", "Chapter Difficulty", "Flesch Reading Ease approximation — no AI needed"},
    {"analysis:sentences", "Sentence Variety", nullptr},
    {"analysis:prose-rhythm", "Prose Rhythm",
     "Sentence length variance — higher variety = better rhythm. Client-side analysis."},
    {"analysis:vocabulary", "Vocabulary", nullptr},
    {"analysis:vocab-complexity", "Vocabulary Complexity",
     "Average word length + unique word ratio — client-side analysis"},
    {"analysis:reading-time", "Reading Time", nullptr},
    {"analysis:words", "Word Frequency", nullptr},
    {"analysis:repetition", "Repetition Detector", "Finds overused words and repeated phrases — no AI needed"},
    {"analysis:passive", "Passive Voice", nullptr},
    {"analysis:show-tell", "Show vs. Tell", nullptr},
    {"analysis:sensory", "Sensory Detail", nullptr},
    {"analysis:narrative-distance", "Narrative Distance",
     "Heuristic detection of psychic distance — close POV vs. distant narrator"},
    {"analysis:rhetorical", "Rhetorical Device Detector",
     "Client-side detection of similes, alliteration, anaphora, and metaphors"},
    {"analysis:dialogue-tags", "Dialogue Tag Analyzer",
     "Scans for said-bookisms and adverb-tagged dialogue — no AI needed"},
    {"analysis:pacing", "Pacing Visualizer", nullptr},
    {"analysis:dialogue", "Dialogue Ratio", nullptr},
    {"analysis:opening-lines", "Opening Line Museum",
     "First sentence of every chapter — for editorial review at a glance"},
    {"analysis:lines", "Opening & Closing Lines", nullptr},
    {"analysis:para-length", "Paragraph Length Analyzer", nullptr},
    {"analysis:sentence-starters", "Sentence Starter Variety", nullptr},
    {"analysis:filler-words", "Filler Word Scanner", nullptr},
    {"analysis:velocity", "Writing Velocity", nullptr},
    {"publishing:word-cloud", "Manuscript Word Cloud", nullptr},
    {"analysis:adverb-scanner", "Adverb Scanner", nullptr},
}};

const Entry* find_entry(std::string_view tool_id) {
    const auto found = std::find_if(catalogue.begin(), catalogue.end(), [&](const Entry& e) { return e.id == tool_id; });
    return found == catalogue.end() ? nullptr : &*found;
}

}  // namespace

const char* catalogue_title(std::string_view tool_id) {
    const Entry* entry = find_entry(tool_id);
    return entry ? entry->title : nullptr;
}

ToolReport run_analysis(store::Library& library, const std::string& book_id, const std::string& tool_id,
                        const std::vector<ToolInput>& inputs) {
    const Entry* entry = find_entry(tool_id);
    if (!entry) throw CoreError::refused(localization::text("This tool is unavailable offline."));
    // The lock is held only while reading, so a long analysis never blocks saving.
    std::vector<AnalysisChapter> chapters = [&] {
        auto lock = library.lock();
        return store::load_chapter_texts(lock.connection(), book_id);
    }();
    metrics::Inputs values;
    for (const auto& input : inputs) values.insert_or_assign(input.id, input.value);
    const std::string name = tool_id.substr(tool_id.find(':') + 1);

    ToolReport report;
    report.surfaceId = tool_id;
    if (auto block = count::count_report(name, entry->title, chapters)) {
        report.blocks.push_back(std::move(*block));
        return translate_report(std::move(report));
    }
    report.blocks = metrics::metrics_report(name, chapters, values);
    report.title = entry->title;
    if (entry->subtitle) {
        report.subtitle = entry->subtitle;
    } else if (name == "pacing") {
        auto lock = library.lock();
        report.subtitle = store::project_summary(lock.connection(), book_id).title;
    }
    return translate_report(std::move(report));
}

}  // namespace quenbar::analysis
