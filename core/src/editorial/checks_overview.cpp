/*
 * Turns one book's stored runs and findings into a label for each chapter and a list of recent
 * checks. run_status takes the current revision and the chapters from project_summary, then reads
 * findings and runs under the library lock. Coverage of finished runs at that revision goes to
 * chapter_states, which asks covers and covers_fully about each chapter and run. Coverage is
 * stored JSON, so missing or mistyped members lead to a fallback instead of an exception.
 */
#include "editorial/catalog.h"
#include "editorial/checks.h"
#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "localization/localization.h"
#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::editorial::checks {

namespace {

// Gives nothing for a missing key, a fraction, a string or a negative number, so each caller picks
// its own fallback. The unsigned test comes first because a value above the int64 range would not
// survive the signed read.
std::optional<uint64_t> count_member(const nlohmann::json& coverage, const char* key) {
    if (!coverage.is_object()) return std::nullopt;
    const auto it = coverage.find(key);
    if (it == coverage.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<uint64_t>();
    const auto value = it->get<int64_t>();
    return value < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(value));
}

bool true_member(const nlohmann::json& coverage, const char* key) {
    const auto it = coverage.find(key);
    return it != coverage.end() && it->is_boolean() && it->get<bool>();
}

// A run reaches a chapter if chapterIds names it, or if the run had no scope and is marked
// complete. Null coverage, which run_status passes on for a run without readable JSON, reaches no
// chapter.
bool covers(const nlohmann::json& coverage, const std::string& chapter_id) {
    if (!coverage.is_object()) return false;
    if (const auto ids = coverage.find("chapterIds"); ids != coverage.end() && ids->is_array())
        for (const auto& id : *ids)
            if (id.is_string() && id.get_ref<const std::string&>() == chapter_id) return true;
    const auto scope = coverage.find("scope");
    return (scope == coverage.end() || scope->is_null()) && true_member(coverage, "complete");
}

// A chapter run can also count as full by its words: for a chapter of 1200 words, analyzedWords of
// 1200 is enough and 900 is not. Truncated findings or an unanchored match hold the result back
// even when all words were read; a missing unanchoredMatches counts as zero.
bool covers_fully(const nlohmann::json& coverage, uint64_t words) {
    const auto scope = coverage.find("scope");
    const bool chapter_scope = scope != coverage.end() && scope->is_object() && scope->contains("chapter");
    const bool read_all = true_member(coverage, "complete") ||
                          (chapter_scope && count_member(coverage, "analyzedWords").value_or(0) >= words);
    return read_all && !true_member(coverage, "findingsTruncated") &&
           count_member(coverage, "unanchoredMatches").value_or(0) == 0;
}

}  // namespace

std::vector<OverviewChapter> chapter_states(const std::vector<ChapterState>& chapters,
                                            const std::vector<nlohmann::json>& coverages,
                                            const std::set<std::string>& recheck,
                                            const std::set<std::string>& quoted) {
    std::vector<OverviewChapter> out;
    for (const auto& chapter : chapters) {
        bool partly = false;
        bool fully = false;
        for (const auto& coverage : coverages) {
            if (!covers(coverage, chapter.id)) continue;
            partly = true;
            // One run has to cover the chapter fully by itself; two runs that each read half of it
            // leave it partly checked.
            fully = fully || covers_fully(coverage, chapter.word_count);
        }
        std::string label;
        bool counted = false;
        // The order of the branches sets the priority: a finding to recheck wins over undecided
        // ones, and both win over a full check.
        if (recheck.count(chapter.id)) {
            label = "Changed · check again";
            counted = true;
        } else if (chapter.undecided != 0) {
            label = "Needs a decision";
            counted = true;
        } else if (fully) {
            label = quoted.count(chapter.id) ? "Decisions complete" : "Checked · no issues found";
        } else {
            label = partly ? "Partly checked" : "Not checked";
        }
        // With 3 undecided findings, a chapter to recheck reads "Changed · check again · 3"; with
        // none it gets no number.
        if (counted && chapter.undecided != 0) label += " · " + localization::format_digits(chapter.undecided);
        out.push_back(OverviewChapter{chapter.id, chapter.title, chapter.number_label, label});
    }
    return out;
}

std::string run_status_label(std::string_view stored) {
    if (stored == "complete" || stored == "completed") return "Complete";
    if (stored == "failed") return "Failed";
    if (stored == "running") return "Running";
    if (stored == "skipped") return "Skipped";
    return "Pending";
}

ReviewOverview run_status(store::Library& library, const std::string& book_id) {
    const ReviewHeader header = manuscript::project_summary(library, book_id);
    auto lock = library.lock();
    auto& connection = lock.connection();

    std::set<std::string> quoted;
    std::set<std::string> recheck;
    const auto findings = store::collect_rows(connection, "SELECT status,evidence FROM editorial_finding WHERE project_id=?",
                                              {book_id}, store::two_texts);
    for (const auto& [status, evidence] : findings)
        for (const auto& item : findings::parse_evidence(evidence)) {
            // Each evidence item carries its own chapter, so one finding can mark several.
            // Findings of every status count as quoted, which later separates "Decisions complete"
            // from "no issues found".
            quoted.insert(item.chapterId);
            if (status == "recheck") recheck.insert(item.chapterId);
        }

    struct Run {
        std::string preset;
        std::string status;
        int64_t revision;
        std::optional<std::string> coverage;
    };
    const auto runs = store::collect_rows(
        connection,
        "SELECT preset,status,revision,coverage FROM editorial_run WHERE project_id=? ORDER BY created_at DESC,rowid DESC",
        {book_id}, [](const store::Row& r) { return Run{r.text(0), r.text(1), r.integer(2), r.optional_text(3)}; });

    ReviewOverview overview;
    std::vector<nlohmann::json> current;
    for (const auto& run : runs) {
        std::optional<nlohmann::json> coverage;
        if (run.coverage) coverage = safe_json::parse_whole(*run.coverage);
        // Rows come newest first, so these are the four latest runs, whatever their status or
        // revision. Older rows skip this block but still reach the test below.
        if (overview.recent.size() < 4) {
            RecentCheck recent;
            const auto preset = catalog::preset_from_id(run.preset);
            recent.label = preset ? catalog::resolve_tool(*preset, header.manuscriptLanguage).label : run.preset;
            recent.statusLabel = run_status_label(run.status);
            if (coverage) {
                const auto analyzed = count_member(*coverage, "analyzedWords");
                const auto total = count_member(*coverage, "totalWords");
                if (analyzed && total)
                    recent.wordsLine =
                        localization::format_digits(*analyzed) + " / " + localization::format_digits(*total) + " words";
            }
            overview.recent.push_back(std::move(recent));
        }
        // A run on another revision says nothing about the present text, so it can appear in the
        // recent list but has no effect on chapter labels.
        if (run.revision == header.revision && (run.status == "complete" || run.status == "completed"))
            current.push_back(coverage.value_or(nlohmann::json()));
    }

    uint64_t total_words = 0;
    std::vector<ChapterState> chapters;
    for (const auto& chapter : header.chapters) {
        total_words += chapter.wordCount;
        chapters.push_back({chapter.id, chapter.title, chapter.numberLabel, chapter.wordCount, chapter.undecided});
    }
    overview.chaptersLine = localization::format_digits(header.chapters.size()) + " · " + localization::word_count_text(total_words);
    overview.chapters = chapter_states(chapters, current, recheck, quoted);
    if (overview.recent.empty()) overview.noChecks = "No checks yet. Reading and commenting are always available.";
    return overview;
}

}  // namespace quenbar::editorial::checks
