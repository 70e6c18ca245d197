#pragma once
// The metric analyses: their frame, the embedded word lists and the block builders
// every card, row and column starts from.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <quenbar/records.h>

#include "analysis/chapter.h"
#include "shared/patterns.h"

namespace quenbar::analysis::metrics {

using Inputs = std::map<std::string, std::string, std::less<>>;
using WordSet = std::unordered_set<std::string>;

// A list pattern: case-insensitive, "\b" and "\w" in their ASCII sense.
patterns::Pattern list_regex(std::string_view pattern);
// The embedded lists; asking for a key they do not hold is a defect and throws.
const WordSet& word_set(std::string_view key);
const patterns::Pattern& list_pattern(std::string_view key);
const std::vector<std::pair<std::string, patterns::Pattern>>& telling_patterns();

// Builders. Fractions are clamped into [0, 1].
ReportStat stat_text(std::string label, std::string value, std::optional<std::string> detail, Tone tone);
ReportStat stat(std::string label, std::string value, Tone tone);
ReportStat stat_number(std::string label, std::optional<std::string> detail, Tone tone, double value);
ReportStat stat_count(std::string label, uint64_t value, std::optional<std::string> detail, Tone tone);
BarRow chapter_bar(const AnalysisChapter& chapter, std::string value, std::optional<std::string> badge,
                   std::vector<std::string> lines, double fraction);
BarRow bar(std::string label, std::string value, bool has_fraction, Tone tone, double fraction);
BarRow bar_text(std::string label, std::string value, Tone tone);
BarRow bar_count(std::string label, uint64_t value, Tone tone, double fraction);
SubStat sub_stat_number(std::string label, double value);
SubStat sub_stat_count(std::string label, uint64_t value, Tone tone);
ColumnBar column_number(std::string key, Tone tone, std::string tooltip, double value, double fraction);
ColumnBar column_count(std::string key, uint64_t value, Tone tone, std::string tooltip, double fraction);
ReportBlock legend_block(const std::vector<std::pair<std::string, Tone>>& items, bool chips);
ReportBlock chapter_bars_block(const std::string& title, std::vector<BarRow> rows);
ReportBlock columns_block(std::string title, std::string group, std::vector<ColumnBar> columns);
ReportBlock note_block(std::optional<std::string> title, std::string text, Tone tone, NoteStyle style);
ReportBlock stats_block(std::vector<ReportStat> cards);
ReportBlock bars_block(std::optional<std::string> title, std::vector<BarRow> rows);
ReportBlock empty_block(std::string text);
// The pieces of the text between the pattern's matches, the last one included.
std::vector<std::string_view> split(const patterns::Pattern& pattern, std::string_view text);
// Non-empty runs between Unicode white space.
std::vector<std::string_view> tokens(std::string_view text);
ReportStat choice_stat(const std::string& input, const std::string& key, const std::string& chosen,
                       std::string label, uint64_t count, Tone tone);

ReportBlock field_block(std::string input, std::string value, std::string placeholder, FieldKind kind);
ReportBlock choice_block(std::string input, std::string label, std::string selected,
                         const std::vector<std::pair<std::string, std::string>>& options);
std::optional<uint32_t> parse_leading_number(std::string_view text);
// The input's value, or the fallback when it was not sent.
std::string input_or(const Inputs& inputs, std::string_view id, std::string_view fallback);

// Every metric analysis, by name (the id without its area).
std::vector<ReportBlock> metrics_report(std::string_view name, const std::vector<AnalysisChapter>& chapters,
                                        const Inputs& inputs);

// The analyses, each given its chapters (the chapters with words unless noted).
std::vector<ReportBlock> word_frequency_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs);
std::vector<ReportBlock> repetition_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs);
std::vector<ReportBlock> readability_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> difficulty_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> sentence_variety_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> vocabulary_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> score_chart_report(std::string_view name, const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> reading_time_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs);
std::vector<ReportBlock> pacing_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> dialogue_report(const std::vector<AnalysisChapter>& chapters);
enum class FlagMode { telling, passive };
std::vector<ReportBlock> flag_density_report(const std::vector<AnalysisChapter>& chapters, FlagMode mode);
std::vector<ReportBlock> sensory_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> lines_report(std::string_view name, const std::vector<AnalysisChapter>& chapters,
                                      const Inputs& inputs);
std::vector<ReportBlock> dialogue_tags_report(const std::vector<AnalysisChapter>& chapters);
std::vector<ReportBlock> narrative_distance_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs);
std::vector<ReportBlock> rhetorical_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs);

// Word frequency's tokens of a lower-cased text and its rows, lazily cut at the limit.
std::vector<std::string> content_words(std::string_view lowered);
std::vector<BarRow> word_rows(const std::vector<std::pair<std::string, uint64_t>>& list, const std::string& search,
                              bool overused_only, std::size_t limit, uint64_t total, uint64_t largest);

uint64_t syllables(std::string_view word);
std::string reading_duration(double minutes);

// The counts and examples of one chapter's rhetorical devices, for their own tests.
struct RhetoricalFinds {
    uint64_t similes = 0;
    std::vector<std::string> alliterations;
    std::vector<std::string> anaphora;
    std::vector<std::string> metaphors;
};
RhetoricalFinds rhetorical_finds(std::string_view text);
// The next match whose noun is a concrete noun, from `from` on; `from` moves past it.
std::optional<std::string> next_concrete_metaphor(std::string_view text, std::size_t& from);
// The picked line of one chapter for the two line analyses.
std::string opening_line(std::string_view collapsed);
std::string first_line(std::string_view collapsed);
std::string closing_line(std::string_view collapsed);

struct DialogueWords {
    uint64_t dialogue = 0;
    uint64_t prose = 0;
};
// Words inside and outside quotations.
DialogueWords quotation_scan(std::string_view text);

}  // namespace quenbar::analysis::metrics
