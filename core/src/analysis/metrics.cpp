/*
 * Routes a metric name to the report that answers it and holds the shared pieces those reports are
 * built from. metrics_report checks the name, settles which chapters the report may see and
 * answers with a single empty-state block when nothing is left to analyze. The reports draw their
 * word sets and patterns from one embedded JSON document, parsed on first use and kept for the
 * life of the process. They then turn counts into cards, rows and columns through the small
 * builders, which format numbers and clamp fractions in one place. The text helpers return views
 * into the caller's text, so that text must outlive the pieces.
 */
#include "analysis/metrics.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "analysis/count.h"
#include "analysis_lists.h"
#include "shared/text_helpers.h"
#include "localization/localization.h"

namespace quenbar::analysis::metrics {

namespace {

double clamp01(double fraction) { return std::clamp(fraction, 0.0, 1.0); }

// The search resumes after the inserted text, never inside it. list_regex depends on that: its
// replacement for "\b" contains "\b" again, so a rescan would never end. `from` must not be empty,
// because an empty needle matches at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// The JSON type of a value decides where it lands: a string becomes a pattern, an array of strings
// a set. `std::less<>` lets both maps be searched with a string_view without building a string.
// The telling patterns stay in a vector to keep the document's order.
struct Lists {
    std::map<std::string, WordSet, std::less<>> sets;
    std::map<std::string, patterns::Pattern, std::less<>> patterns;
    std::vector<std::pair<std::string, patterns::Pattern>> telling;
};

// The document is part of the program: any fault in it is a defect, thrown as such.
const Lists& lists() {
    // A local static is built once, even when several threads arrive together, and the accessors
    // can hand out references into it that stay valid. If the builder throws, nothing is stored
    // and the next call tries again.
    static const Lists built = [] {
        Lists out;
        const auto document = nlohmann::json::parse(embedded::metric_lists());
        if (!document.is_object()) throw std::logic_error("metric lists are not an object");
        for (const auto& [key, value] : document.items()) {
            // A value that is neither a string nor an array made up of strings is passed over here
            // without an error. TELLING_PATTERNS, whose records are objects, falls through this
            // way and is read separately below. An empty array does pass the test and gives an
            // empty set.
            if (value.is_string()) {
                out.patterns.emplace(key, list_regex(value.get<std::string>()));
            } else if (value.is_array() &&
                       std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_string(); })) {
                WordSet set;
                for (const auto& word : value) set.insert(word.get<std::string>());
                out.sets.emplace(key, std::move(set));
            }
        }
        // `at` throws when the key is missing, so a document without telling patterns fails on
        // first use instead of yielding an empty list.
        const auto& telling = document.at("TELLING_PATTERNS");
        if (!telling.is_array()) throw std::logic_error("TELLING_PATTERNS is not a list");
        for (const auto& record : telling) {
            // The checks with `at` must come before the `[]` reads below: on a const JSON object,
            // `[]` with a missing key is undefined behaviour, while `at` throws.
            if (!record.at("label").is_string() || !record.at("pattern").is_string())
                throw std::logic_error("a telling pattern lacks its label or pattern");
            out.telling.emplace_back(record["label"].get<std::string>(),
                                     list_regex(record["pattern"].get<std::string>()));
        }
        return out;
    }();
    return built;
}

}  // namespace

// Works on the pattern's text before it is compiled. For example, `\bfelt\w*` becomes
// `(?i)(?-u:\b)felt[a-zA-Z0-9_]*`, which ignores case but takes only ASCII letters, digits and
// underscore as word characters.
patterns::Pattern list_regex(std::string_view pattern) {
    std::string rewritten = replace_all(std::string(pattern), "\\b", "(?-u:\\b)");
    rewritten = replace_all(std::move(rewritten), "\\w", "[a-zA-Z0-9_]");
    return patterns::Pattern("(?i)" + rewritten);
}

// The reference points into the static lists, so callers may keep it or its address. A key whose
// value is a single pattern is not found here, since sets and patterns live in separate maps.
const WordSet& word_set(std::string_view key) {
    const auto found = lists().sets.find(key);
    if (found == lists().sets.end()) throw std::logic_error("no entry found for key");
    return found->second;
}

const patterns::Pattern& list_pattern(std::string_view key) {
    const auto found = lists().patterns.find(key);
    if (found == lists().patterns.end()) throw std::logic_error("no entry found for key");
    return found->second;
}

const std::vector<std::pair<std::string, patterns::Pattern>>& telling_patterns() { return lists().telling; }

// The other card builders end here, so a field that each card needs can be set in this one place.
ReportStat stat_text(std::string label, std::string value, std::optional<std::string> detail, Tone tone) {
    ReportStat card;
    card.value = std::move(value);
    card.label = std::move(label);
    card.detail = std::move(detail);
    card.tone = tone;
    return card;
}

ReportStat stat(std::string label, std::string value, Tone tone) {
    return stat_text(std::move(label), std::move(value), std::nullopt, tone);
}

// The value comes last here but second in stat_count, so check the argument order when switching a
// card between the two.
ReportStat stat_number(std::string label, std::optional<std::string> detail, Tone tone, double value) {
    return stat_text(std::move(label), count::shortest(value), std::move(detail), tone);
}

ReportStat stat_count(std::string label, uint64_t value, std::optional<std::string> detail, Tone tone) {
    return stat_text(std::move(label), std::to_string(value), std::move(detail), tone);
}

// The key is the chapter's id rather than its title, so two chapters with the same title still get
// different keys. The row gets a detail only when there are lines to put in it.
BarRow chapter_bar(const AnalysisChapter& chapter, std::string value, std::optional<std::string> badge,
                   std::vector<std::string> lines, double fraction) {
    BarRow row;
    row.key = chapter.id;
    row.label = chapter.title;
    row.labelTone = Tone::ink;
    row.badge = std::move(badge);
    row.badgeTone = Tone::accent;
    row.value = std::move(value);
    row.valueTone = Tone::ink2;
    row.fraction = clamp01(fraction);
    row.tone = Tone::accent;
    if (!lines.empty()) {
        ReportDetail detail;
        for (auto& line : lines) detail.lines.push_back(ReportLine{std::move(line), false});
        row.detail = std::move(detail);
    }
    return row;
}

// Without `has_fraction` the row's fraction is left untouched and the `fraction` argument is
// ignored. Callers that show chapters replace the key afterwards with the chapter's id.
BarRow bar(std::string label, std::string value, bool has_fraction, Tone tone, double fraction) {
    BarRow row;
    // The key is copied before the label is moved on the next line; swapped, the key would be
    // taken from a moved-from string.
    row.key = label;
    row.label = std::move(label);
    row.labelTone = Tone::ink;
    row.badgeTone = tone;
    row.value = std::move(value);
    row.valueTone = tone;
    if (has_fraction) row.fraction = clamp01(fraction);
    row.tone = tone;
    return row;
}

BarRow bar_text(std::string label, std::string value, Tone tone) {
    return bar(std::move(label), std::move(value), false, tone, 0);
}

BarRow bar_count(std::string label, uint64_t value, Tone tone, double fraction) {
    return bar(std::move(label), std::to_string(value), true, tone, fraction);
}

// SubStat takes the value before the label, the reverse of this function's parameters, so keep the
// order when editing the braces.
SubStat sub_stat_number(std::string label, double value) {
    return SubStat{count::shortest(value), std::move(label), Tone::ink};
}

SubStat sub_stat_count(std::string label, uint64_t value, Tone tone) {
    return SubStat{std::to_string(value), std::move(label), tone};
}

ColumnBar column_number(std::string key, Tone tone, std::string tooltip, double value, double fraction) {
    return ColumnBar{std::move(key), count::shortest(value), clamp01(fraction), tone, std::move(tooltip), std::nullopt};
}

ColumnBar column_count(std::string key, uint64_t value, Tone tone, std::string tooltip, double fraction) {
    return ColumnBar{std::move(key), std::to_string(value), clamp01(fraction), tone, std::move(tooltip), std::nullopt};
}

ReportBlock legend_block(const std::vector<std::pair<std::string, Tone>>& items, bool chips) {
    ReportBlock::legend legend;
    for (const auto& [label, tone] : items) legend.items.push_back(LegendItem{label, tone});
    legend.chips = chips;
    return ReportBlock{std::move(legend)};
}

// Differs from bars_block in marking the rows as belonging to the "chapter" group, and in treating
// an empty title as no title at all.
ReportBlock chapter_bars_block(const std::string& title, std::vector<BarRow> rows) {
    ReportBlock::bars bars;
    if (!title.empty()) bars.title = title;
    bars.group = "chapter";
    bars.rows = std::move(rows);
    return ReportBlock{std::move(bars)};
}

ReportBlock columns_block(std::string title, std::string group, std::vector<ColumnBar> columns) {
    ReportBlock::columns block;
    block.title = std::move(title);
    block.group = std::move(group);
    block.columns = std::move(columns);
    return ReportBlock{std::move(block)};
}

ReportBlock note_block(std::optional<std::string> title, std::string text, Tone tone, NoteStyle style) {
    return ReportBlock{ReportBlock::note{std::move(title), std::move(text), std::nullopt, tone, style}};
}

ReportBlock stats_block(std::vector<ReportStat> cards) { return ReportBlock{ReportBlock::stats{std::move(cards)}}; }

ReportBlock bars_block(std::optional<std::string> title, std::vector<BarRow> rows) {
    ReportBlock::bars bars;
    bars.title = std::move(title);
    bars.rows = std::move(rows);
    return ReportBlock{std::move(bars)};
}

ReportBlock empty_block(std::string text) { return ReportBlock{ReportBlock::empty{std::move(text)}}; }

// `start` is where the current piece begins and `from` is where the next search begins; they part
// only after an empty match. Splitting "a,b," on a comma gives "a", "b" and "". A text without a
// match comes back whole, so the result is never empty.
std::vector<std::string_view> split(const patterns::Pattern& pattern, std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0, from = 0;
    patterns::Utf utf = patterns::Utf::check;
    while (from <= text.size()) {
        const auto span = pattern.find_whole(text, from, utf);
        if (!span) break;
        // The first search asks for the UTF-8 check; later ones over the same text skip it, so a
        // long text is not validated again for each match.
        utf = patterns::Utf::checked;
        // An empty match separates nothing. Only the search position moves on, which keeps the
        // loop from finding the same spot forever, while the piece under way keeps its start.
        if (span->end == span->start) {
            from = span->end + 1;
            continue;
        }
        pieces.push_back(text.substr(start, span->start - start));
        start = from = span->end;
    }
    // `start` is at most the text's size here, so substr cannot throw; a match at the very end
    // leaves an empty last piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

// `start` is npos while between words. `at` keeps the offset of the current character, because
// next_char has already moved `pos` past it. Punctuation stays attached to its word: "Go, now"
// gives "Go," and "now".
std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = text_helpers::next_char(text, pos);
        if (text_helpers::is_white_space(c)) {
            if (start != std::string_view::npos) out.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) out.push_back(text.substr(start));
    return out;
}

ReportStat choice_stat(const std::string& input, const std::string& key, const std::string& chosen,
                       std::string label, uint64_t count, Tone tone) {
    ReportStat card = stat_count(std::move(label), count, std::nullopt, tone);
    card.select = ToolInput{input, key};
    // The key is compared with the current choice, so in a row of such cards only those whose key
    // equals it are marked.
    card.selected = key == chosen;
    return card;
}

ReportBlock field_block(std::string input, std::string value, std::string placeholder, FieldKind kind) {
    return ReportBlock{
        ReportBlock::field{std::move(input), kind, std::move(value), std::move(placeholder), std::nullopt, std::nullopt}};
}

ReportBlock choice_block(std::string input, std::string label, std::string selected,
                         const std::vector<std::pair<std::string, std::string>>& options) {
    ReportBlock::choice choice;
    choice.input = std::move(input);
    choice.label = std::move(label);
    for (const auto& [value, text] : options) choice.options.push_back(ChoiceOption{value, text});
    choice.selected = std::move(selected);
    choice.style = ChoiceStyle::segmented;
    return ReportBlock{std::move(choice)};
}

// Reads "+12 days" as 12. Text that does not start with a digit after trimming and dropping plus
// signs, such as "-3", gives nothing.
std::optional<uint32_t> parse_leading_number(std::string_view text) {
    text = text_helpers::trim_white_space(text);
    while (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == 0) return std::nullopt;
    uint32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + end, value);
    // Zero counts as no number, and so does a value too large for 32 bits: 4294967296 is reported
    // as out of range, not wrapped.
    if (result.ec != std::errc() || value == 0) return std::nullopt;
    return value;
}

// An input that was sent but is empty comes back empty; the fallback covers only a missing one.
std::string input_or(const Inputs& inputs, std::string_view id, std::string_view fallback) {
    const auto found = inputs.find(id);
    return found == inputs.end() ? std::string(fallback) : found->second;
}

std::vector<ReportBlock> metrics_report(std::string_view name, const std::vector<AnalysisChapter>& chapters,
                                        const Inputs& inputs) {
    // The names handled before the route table get the chapters unfiltered, including those
    // without words. Repetition and readability are called even with no chapters, so they must
    // cope with an empty list themselves.
    if (name == "words") {
        if (chapters.empty()) return {empty_block(QB_TEXT("No chapters yet."))};
        return word_frequency_report(chapters, inputs);
    }
    if (name == "repetition") return repetition_report(chapters, inputs);
    if (name == "readability") return readability_report(chapters);
    if (name == "dialogue-tags") {
        if (chapters.empty()) return {empty_block(QB_TEXT("Add chapters to analyze dialogue tags."))};
        return dialogue_tags_report(chapters);
    }

    // Pairs each remaining name with the message shown when no chapter has words. A new analysis
    // needs an entry here and a branch in the dispatch below.
    struct Route {
        std::string_view name;
        std::string_view empty;
    };
    static constexpr Route routes[] = {
        {"lines", QB_TEXT("Write some chapters to see opening and closing lines.")},
        {"opening-lines", QB_TEXT("Add chapters to display their opening lines.")},
        {"pacing", QB_TEXT("No chapters yet")},
        {"dialogue", QB_TEXT("Write some chapters to see dialogue ratio analysis.")},
        {"sentences", QB_TEXT("Write some chapters to analyze sentence variety.")},
        {"passive", QB_TEXT("Write some chapters to analyze passive voice usage.")},
        {"show-tell", QB_TEXT("Write some chapters to see show vs tell analysis.")},
        {"sensory", QB_TEXT("Write some chapters to see sensory balance analysis.")},
        {"reading-time", QB_TEXT("Write some chapters to estimate reading time.")},
        {"vocabulary", QB_TEXT("Write some chapters to analyze vocabulary.")},
        {"vocab-complexity", QB_TEXT("Add chapters to analyze vocabulary complexity.")},
        {"prose-rhythm", QB_TEXT("Add chapters to analyze prose rhythm.")},
        {"narrative-distance", QB_TEXT("Add chapters to analyze narrative distance.")},
        {"rhetorical", QB_TEXT("Add chapters to detect rhetorical devices.")},
        {"difficulty", QB_TEXT("Add chapters to analyze reading difficulty.")},
    };
    const auto route = std::find_if(std::begin(routes), std::end(routes), [&](const Route& r) { return r.name == name; });
    // An unknown name is a programming error, not user input, and it is thrown before the chapters
    // are looked at.
    if (route == std::end(routes)) throw std::logic_error("catalog routes non-report tools before analysis");

    // Copies are made only when some chapter has to be left out.
    const bool all_have_words =
        std::all_of(chapters.begin(), chapters.end(), [](const AnalysisChapter& c) { return c.word_count != 0; });
    // Declared outside the branch because `with_words` may refer to it until the report has been
    // built.
    std::vector<AnalysisChapter> filtered;
    if (!all_have_words)
        for (const auto& chapter : chapters)
            if (chapter.word_count != 0) filtered.push_back(chapter);
    // Both arms are lvalues, so this binds a reference and copies nothing. An empty chapter list
    // counts as all having words and is caught by the check below.
    const auto& with_words = all_have_words ? chapters : filtered;
    if (with_words.empty()) return {empty_block(std::string(route->empty))};

    if (name == "lines" || name == "opening-lines") return lines_report(name, with_words, inputs);
    if (name == "pacing") return pacing_report(with_words);
    if (name == "dialogue") return dialogue_report(with_words);
    if (name == "sentences") return sentence_variety_report(with_words);
    if (name == "passive") return flag_density_report(with_words, FlagMode::passive);
    if (name == "show-tell") return flag_density_report(with_words, FlagMode::telling);
    if (name == "sensory") return sensory_report(with_words);
    if (name == "reading-time") return reading_time_report(with_words, inputs);
    if (name == "vocabulary") return vocabulary_report(with_words);
    if (name == "vocab-complexity" || name == "prose-rhythm") return score_chart_report(name, with_words);
    if (name == "narrative-distance") return narrative_distance_report(with_words, inputs);
    if (name == "rhetorical") return rhetorical_report(with_words, inputs);
    // Only "difficulty" should be left. A name added to the routes without a branch above would
    // end up here and get the difficulty report.
    return difficulty_report(with_words);
}

}  // namespace quenbar::analysis::metrics
