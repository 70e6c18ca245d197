// Pacing, dialogue ratio, narrative distance and rhetorical devices.

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "planning/count_table.h"
#include "localization/localization.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::analysis::metrics {

namespace {

using count::digits;
using count::fill;
using count::round_half;
using count::shortest;

// Pairs a label with its colour. The order of the array below must stay dialogue, action,
// description, because pacing_report indexes it together with its shares and sums.
struct Series {
    const char* label;
    Tone tone;
};
constexpr std::array<Series, 3> pace_series{{{QB_TEXT("Dialogue"), Tone::chart6}, {QB_TEXT("Action"), Tone::chart4},
                                             {QB_TEXT("Description"), Tone::chart3}}};

// Rounds to a whole percent, so 1 of 3 is 33. A zero total gives 0, and as long as the part does
// not exceed the total the result stays within 100.
uint64_t whole_percent(uint64_t part, uint64_t total) {
    return total == 0 ? 0 : static_cast<uint64_t>(round_half(double(part) / double(total) * 100.0));
}

uint64_t count_words_between(std::string_view text) { return tokens(text).size(); }

// A straight quote both opens and closes, so only its position tells which role it plays. The
// curly marks each have one role.
bool opening_mark(char32_t c) { return c == U'"' || c == U'\u201C'; }
bool closing_mark(char32_t c) { return c == U'"' || c == U'\u201D'; }

// Fills the row with two segments whose widths are shares of the same total: 30 dialogue and 90
// prose words give 0.25 and 0.75. With no words at all both widths are 0.
void dialogue_segments(BarRow& row, uint64_t dialogue, uint64_t prose) {
    const uint64_t total = dialogue + prose;
    const auto part = [&](uint64_t n) { return total == 0 ? 0.0 : std::min(1.0, double(n) / double(total)); };
    row.segments = {
        BarSegment{part(dialogue), Tone::accent,
                   dialogue == 1 ? localization::format("Dialogue: {count} word", {{"count", localization::format_count(dialogue)}})
                                 : localization::format("Dialogue: {count} words", {{"count", localization::format_count(dialogue)}}),
                   std::nullopt},
        BarSegment{part(prose), Tone::info,
                   prose == 1 ? localization::format("Prose: {count} word", {{"count", localization::format_count(prose)}})
                              : localization::format("Prose: {count} words", {{"count", localization::format_count(prose)}}),
                   std::nullopt}};
}

}  // namespace

std::vector<ReportBlock> pacing_report(const std::vector<AnalysisChapter>& chapters) {
    std::array<uint64_t, 3> sums{};
    std::vector<BarRow> rows;
    std::vector<ColumnBar> columns;
    for (const auto& chapter : chapters) {
        const auto mix = count::pace_mix(chapter.collapsed_text);
        // The order has to match pace_series, which supplies the tone and label for the same
        // index.
        const std::array<uint64_t, 3> shares{mix.dialogue, mix.action, mix.description};
        const uint64_t quick = mix.dialogue + mix.action;
        // Whole percentages make these limits 60 and up for fast, 30 to 59 for medium, and below
        // 30 for slow. A chapter with 35 dialogue and 25 action reaches 60 and is fast. The tone
        // and height lines repeat the same tests and must change together with this one.
        const char* label = quick > 59 ? QB_TEXT("Fast") : quick < 30 ? QB_TEXT("Slow") : QB_TEXT("Medium");
        const Tone tone = quick > 59 ? Tone::warning : quick < 30 ? Tone::info : Tone::accent;
        // The flow chart uses three fixed heights, one per pace class, so chapters with quick
        // shares of 61 and 95 look the same there. The exact shares appear in the row segments.
        const double height = quick > 59 ? 1.0 : quick < 30 ? 0.25 : 0.6;
        BarRow row = bar(chapter.title, localization::format_count(chapter.word_count) + "w", false, tone, 0);
        row.key = chapter.id;
        row.badge = label;
        // Shares are percentages, so dividing by 100 gives the segment width. The short percent
        // label is attached only from 10 percent up; a narrower segment carries just its full
        // "label: share" text.
        for (std::size_t s = 0; s < 3; ++s)
            row.segments.push_back(BarSegment{std::min(1.0, double(shares[s]) / 100.0), pace_series[s].tone,
                                              fill("{}: {}%", {localization::text(pace_series[s].label), digits(shares[s])}),
                                              shares[s] >= 10 ? std::optional(digits(shares[s]) + "%") : std::nullopt});
        rows.push_back(std::move(row));
        columns.push_back(ColumnBar{chapter.id, "", height, tone, fill("{}: {}", {chapter.title, localization::text(label)}), std::nullopt});
        for (std::size_t s = 0; s < 3; ++s) sums[s] += shares[s];
    }
    std::vector<ReportStat> cards;
    std::vector<std::pair<std::string, Tone>> legend;
    for (std::size_t s = 0; s < 3; ++s) {
        // This is a plain mean of the chapter percentages, so a short chapter weighs as much as a
        // long one: shares of 20 and 40 average to 30 whatever the word counts.
        const double average = round_half(double(sums[s]) / double(chapters.size()));
        cards.push_back(stat_text(localization::format("Avg {series}", {{"series", localization::text(pace_series[s].label)}}), shortest(average) + "%", std::nullopt,
                                  pace_series[s].tone));
        legend.emplace_back(pace_series[s].label, pace_series[s].tone);
    }
    std::vector<ReportBlock> blocks;
    blocks.push_back(note_block(std::nullopt,
                                QB_TEXT("Pacing is estimated from text patterns (quoted dialogue, action verbs, descriptive "
                                "prose). Use as a rough guide — not a definitive measure."),
                                Tone::muted, NoteStyle::box));
    blocks.push_back(stats_block(std::move(cards)));
    blocks.push_back(bars_block(QB_TEXT("Per-Chapter Breakdown"), std::move(rows)));
    blocks.push_back(legend_block(legend, false));
    ReportBlock::columns flow;
    flow.title = QB_TEXT("Pacing Flow");
    flow.columns = std::move(columns);
    flow.axisStart = localization::text("Ch 1");
    flow.axisEnd = localization::format("Ch {count}", {{"count", digits(chapters.size())}});
    blocks.push_back(ReportBlock{std::move(flow)});
    blocks.push_back(
        legend_block({{QB_TEXT("Fast paced"), Tone::warning}, {QB_TEXT("Medium"), Tone::accent}, {QB_TEXT("Slow paced"), Tone::info}}, false));
    return blocks;
}

// Splits the text into quotations and the stretches between them and counts the words of each.
// Here gap marks where uncounted text begins, while search marks where to look for the next
// opening mark. In `Hi. "Go." Bye.` the quotation spans bytes 4 to 9, so bytes 0 to 4 and
// everything from 9 on are prose.
DialogueWords quotation_scan(std::string_view text) {
    DialogueWords words;
    std::size_t gap = 0, search = 0;
    while (search < text.size()) {
        std::size_t q = std::string_view::npos, c = 0;
        for (std::size_t pos = search; pos < text.size();) {
            // The position is saved before decoding because next_char moves pos past the
            // character. The quotation starts at the mark itself, and the search for its end
            // starts after it.
            const std::size_t at = pos;
            if (opening_mark(text_helpers::next_char(text, pos))) {
                q = at;
                c = pos;
                break;
            }
        }
        if (q == std::string_view::npos) break;
        std::size_t length = 0, e = std::string_view::npos;
        for (std::size_t pos = c; pos < text.size();) {
            const char32_t ch = text_helpers::next_char(text, pos);
            if (closing_mark(ch)) {
                // An empty pair of quotes leaves e unset, so it is not taken as a quotation.
                // Either closing mark ends the quotation, whichever kind opened it.
                if (length > 0) e = pos;
                break;
            }
            // Length is measured in UTF-16 units, so a character above U+FFFF counts as two. A
            // quotation of exactly 2000 units is still accepted and one more ends the attempt,
            // which keeps a stray mark from swallowing the rest of a chapter.
            length += ch > 0xFFFF ? 2 : 1;
            if (length > 2000) break;
        }
        // Without a usable closing mark, only search moves on. Leaving gap where it was keeps the
        // skipped text in the next prose stretch, so no words are lost.
        if (e == std::string_view::npos) {
            search = c;
            continue;
        }
        words.prose += count_words_between(text.substr(gap, q - gap));
        words.dialogue += count_words_between(text.substr(q, e - q));
        // Both positions move past the closing mark, so a straight quote that has just closed a
        // quotation is not read again as an opening one.
        gap = search = e;
    }
    // Counts what follows the last quotation, or the whole text when there was none.
    words.prose += count_words_between(text.substr(std::min(gap, text.size())));
    return words;
}

std::vector<ReportBlock> dialogue_report(const std::vector<AnalysisChapter>& chapters) {
    uint64_t dialogue = 0, prose = 0;
    std::vector<BarRow> rows;
    for (const auto& chapter : chapters) {
        const auto counted = quotation_scan(chapter.collapsed_text);
        const uint64_t share = whole_percent(counted.dialogue, counted.dialogue + counted.prose);
        // Each limit is exclusive: 24 percent is info, 25 is success, 40 is warning and 70 is
        // danger.
        const Tone tone = share < 25 ? Tone::info : share < 40 ? Tone::success : share < 70 ? Tone::warning : Tone::danger;
        BarRow row = bar(chapter.title, localization::format("{share}% dialogue", {{"share", digits(share)}}), false, tone, 0);
        row.key = chapter.id;
        dialogue_segments(row, counted.dialogue, counted.prose);
        rows.push_back(std::move(row));
        dialogue += counted.dialogue;
        prose += counted.prose;
    }
    // The overall share comes from summed word counts, so long chapters weigh more, unlike the
    // averages in pacing_report. Chapters with 10 of 100 and 300 of 400 words in dialogue give 310
    // of 500, or 62 percent.
    const uint64_t p = whole_percent(dialogue, dialogue + prose);
    struct Class {
        // Exclusive upper bound of the class; its lower bound is the previous entry's value.
        uint64_t below;
        const char* label;
        Tone tone;
    };
    // Entries must stay in ascending order, because the first bound above the percentage wins: 24
    // is mostly prose and 25 is balanced. The final UINT64_MAX exceeds any percentage, so the
    // search below always finds an entry and its result can be dereferenced.
    static constexpr Class classes[] = {{10, QB_TEXT("Prose-heavy"), Tone::info},      {25, QB_TEXT("Mostly prose"), Tone::info},
                                        {40, QB_TEXT("Balanced"), Tone::success},      {55, QB_TEXT("Dialogue-rich"), Tone::warning},
                                        {70, QB_TEXT("Mostly dialogue"), Tone::warning}, {UINT64_MAX, QB_TEXT("Dialogue-heavy"), Tone::danger}};
    const auto& cls = *std::find_if(std::begin(classes), std::end(classes), [&](const Class& c) { return p < c.below; });
    BarRow overall;
    overall.labelTone = Tone::ink;
    overall.badgeTone = overall.valueTone = overall.tone = Tone::accent;
    dialogue_segments(overall, dialogue, prose);

    std::vector<ReportBlock> blocks;
    // Prose is shown as 100 minus the dialogue figure instead of being rounded separately, so the
    // two cards always add up to 100. A text with no words therefore shows 0 and 100.
    blocks.push_back(stats_block({
        stat_text(QB_TEXT("Dialogue"), digits(p) + "%", std::nullopt, Tone::accent),
        stat_text(QB_TEXT("Prose"), digits(100 - p) + "%", std::nullopt, Tone::info),
        stat(QB_TEXT("Balance"), cls.label, cls.tone),
        stat_count(QB_TEXT("Chapters analyzed"), chapters.size(), std::nullopt, Tone::ink),
    }));
    blocks.push_back(bars_block(QB_TEXT("Overall split"), {std::move(overall)}));
    blocks.push_back(legend_block({{localization::format("Dialogue ({count}w)", {{"count", localization::format_count(dialogue)}}), Tone::accent},
                                   {localization::format("Prose ({count}w)", {{"count", localization::format_count(prose)}}), Tone::info}},
                                  false));
    blocks.push_back(bars_block(QB_TEXT("Per-chapter breakdown"), std::move(rows)));
    blocks.push_back(note_block(
        QB_TEXT("Genre guidance"),
        QB_TEXT("Literary fiction typically sits at 20-35% dialogue. Commercial fiction and thrillers often reach 40-60%. "
        "Character-driven romance can exceed 60%. Pure action scenes may drop below 10%. No ratio is wrong — variety "
        "between chapters keeps the rhythm alive."),
        Tone::muted, NoteStyle::box));
    return blocks;
}

namespace {

// Scales a count against the highest one. Any non-zero count gets at least 0.08 so that it stays
// visible: 1 of 50 would be 0.02 and is raised. Zero stays at 0, which keeps "none" distinct from
// "few".
double column_fraction(uint64_t value, uint64_t max) {
    if (value == 0) return 0;
    return std::max(double(value) / double(max == 0 ? 1 : max), 0.08);
}

const patterns::Pattern& sentence_break_re() {
    // A run of marks such as "?!" or "..." is a single break, so it leaves no empty sentence in
    // the middle.
    static const patterns::Pattern pattern("[.!?]+");
    return pattern;
}
const patterns::Pattern& ascii_word_re() {
    // With Unicode mode off, only ASCII letters, digits and the underscore form words. An accented
    // letter ends the match, so "café" is found as "caf".
    static const patterns::Pattern pattern("(?-u:\\w+)");
    return pattern;
}

bool run_space(char32_t c) {
    // The set is spelled out, so it decides exactly which gaps keep an alliteration going. It
    // includes U+FEFF and leaves out U+0085.
    return c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == U' ' || c == 0x00A0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

bool only_run_space(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!run_space(text_helpers::next_char(text, pos))) return false;
    return true;
}

// Collects the first word of each sentence, then compares each with the next one. At most three
// different examples are returned.
std::vector<std::string> anaphora(std::string_view text) {
    std::vector<std::string> firsts;
    for (auto piece : split(sentence_break_re(), text)) {
        const auto trimmed = text_helpers::trim_white_space(piece);
        // Pieces under nine UTF-16 units are skipped, including empty ones, so front() below is
        // not reached for them. A skipped piece leaves no gap in the list, which makes the
        // sentences on either side of it neighbours.
        if (text_helpers::utf16_length(trimmed) < 9) continue;
        firsts.emplace_back(tokens(trimmed).front());
    }
    std::vector<std::string> examples;
    // Writing the bound as i + 1 avoids the unsigned wraparound that size() - 1 would give for an
    // empty list.
    for (std::size_t i = 0; i + 1 < firsts.size() && examples.size() < 3; ++i) {
        if (text_helpers::utf16_length(firsts[i]) < 3 || text::to_lower(firsts[i]) != text::to_lower(firsts[i + 1]))
            continue;
        std::string example = "\"" + firsts[i] + " \u2026\" repeated";
        // Three sentences in a row starting with "They" form two matching pairs but yield one
        // example. The check is on the finished text, so "They" and "THEY" would be listed
        // separately.
        if (std::find(examples.begin(), examples.end(), example) == examples.end()) examples.push_back(std::move(example));
    }
    return examples;
}

// Finds runs of three or more words with the same initial consonant and nothing but white space
// between them. In "Peter picked purple pens today" the count rises to 4, and "today" ends the run
// and stores the first four words. A comma between words breaks a run.
std::vector<std::string> alliterations(std::string_view text) {
    constexpr std::string_view consonants = "bcdfghjklmnpqrstvwxyz";
    std::vector<std::string> examples;
    std::optional<char> previous_initial;
    std::size_t previous_end = 0, run_start = 0, run_length = 0;
    bool stopped = false;
    std::size_t from = 0;
    while (from < text.size()) {
        // A match holds at least one character, so the position is 0 only for the first search,
        // and the whole text is checked once.
        const auto span = ascii_word_re().find_whole(text, from, from == 0 ? patterns::Utf::check : patterns::Utf::checked);
        if (!span) break;
        from = span->end;
        char initial = text[span->start];
        if (initial >= 'A' && initial <= 'Z') initial = static_cast<char>(initial - 'A' + 'a');
        const bool continues = previous_initial && *previous_initial == initial &&
                               only_run_space(text.substr(previous_end, span->start - previous_end));
        if (continues) {
            // A zero count next to a repeated initial happens only after a word that did not start
            // with a consonant, since those reset the count below.
            if (run_length == 0) run_start = span->start;
            ++run_length;
        } else {
            // A run is stored when the first word that does not fit is met, so its text ends at
            // previous_end, before the current word. This has to happen before the consonant test
            // below clears the count.
            if (run_length >= 3) {
                examples.emplace_back(text.substr(run_start, previous_end - run_start));
                if (examples.size() >= 5) {
                    stopped = true;
                    break;
                }
            }
            run_length = 1;
            run_start = span->start;
        }
        // Words starting with a vowel, digit or underscore never build up a run, however often the
        // initial repeats.
        if (consonants.find(initial) == std::string_view::npos) run_length = 0;
        previous_initial = initial;
        previous_end = span->end;
    }
    // A run that reaches the end of the text has no later word to close it, so it is stored here.
    // The stopped flag covers the early exit, where the last run has already been added.
    if (!stopped && run_length >= 3 && examples.size() < 5)
        examples.emplace_back(text.substr(run_start, previous_end - run_start));
    return examples;
}

}  // namespace

// Returns the next match whose fourth group is a listed noun, passing over other matches. The
// caller starts with from at 0 and hands the same variable back on each call, so the walk resumes
// after the last match.
std::optional<std::string> next_concrete_metaphor(std::string_view text, std::size_t& from) {
    const auto& nouns = word_set("CONCRETE_NOUNS");
    const auto& pattern = list_pattern("METAPHOR_RE");
    while (from <= text.size()) {
        // A walk starts at 0, where the whole text's UTF-8 is checked once; checking the
        // rest again at every match made a long chapter cost the square of its length.
        const auto match = pattern.find(text, from, from == 0 ? patterns::Utf::check : patterns::Utf::checked);
        if (!match) {
            // One past the end marks the walk as finished, so a further call skips the loop and
            // returns nothing at once.
            from = text.size() + 1;
            return std::nullopt;
        }
        const auto whole = match->whole();
        // The position moves on before the noun is checked, so a rejected match is not found
        // again. An empty match steps one further, as the loop would otherwise never advance.
        from = whole.end > whole.start ? whole.end : whole.end + 1;
        // The group may be absent from a match, so it is tested before its range is used.
        const auto noun = match->group(4);
        if (noun && nouns.contains(text::to_lower(text.substr(noun->start, noun->end - noun->start))))
            return std::string(text.substr(whole.start, whole.end - whole.start));
    }
    return std::nullopt;
}

// Similes are only counted, with no upper limit. The other three devices are kept as example texts
// and capped per call: three for anaphora, five each for metaphors and alliterations.
RhetoricalFinds rhetorical_finds(std::string_view text) {
    RhetoricalFinds finds;
    finds.similes = count::count_matches(list_pattern("SIMILE_RE"), text);
    finds.anaphora = anaphora(text);
    std::size_t from = 0;
    while (finds.metaphors.size() < 5)
        if (auto metaphor = next_concrete_metaphor(text, from)) finds.metaphors.push_back(std::move(*metaphor));
        else break;
    finds.alliterations = alliterations(text);
    return finds;
}

std::vector<ReportBlock> narrative_distance_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs) {
    // Ties together the value of the "metric" input, the label shown, the name of the pattern to
    // count and the colour.
    struct Marker {
        const char* key;
        const char* label;
        const char* pattern;
        Tone tone;
    };
    static constexpr Marker markers[] = {{"close", QB_TEXT("Close POV"), "CLOSE_RE", Tone::ai},
                                         {"distant", QB_TEXT("Distant"), "DISTANT_RE", Tone::info},
                                         {"fid", QB_TEXT("Free Indirect"), "FID_RE", Tone::warning}};
    const std::string metric = input_or(inputs, "metric", "");
    // An index into the markers array, so it must follow that order. Any unknown or missing metric
    // selects the first entry, close.
    const std::size_t chosen = metric == "distant" ? 1 : metric == "fid" ? 2 : 0;
    std::array<uint64_t, 3> totals{};
    // All chapters are counted before anything is drawn, because each column height depends on the
    // highest count of the chosen marker.
    std::vector<std::array<uint64_t, 3>> counts;
    for (const auto& chapter : chapters) {
        std::array<uint64_t, 3> c{};
        for (std::size_t m = 0; m < 3; ++m) {
            c[m] = count::count_matches(list_pattern(markers[m].pattern), chapter.collapsed_text);
            totals[m] += c[m];
        }
        counts.push_back(c);
    }
    uint64_t max = 0;
    for (const auto& c : counts) max = std::max(max, c[chosen]);
    std::vector<ColumnBar> columns;
    std::vector<BarRow> rows;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& [close, distant, fid] = counts[i];
        const auto& chapter = chapters[i];
        // One side must be more than double the other: close 5 against distant 2 is close, while 4
        // against 2 is mixed, as is a chapter with neither. Free indirect markers play no part in
        // this label.
        const char* label = close > 2 * distant ? QB_TEXT("Close") : distant > 2 * close ? QB_TEXT("Distant") : QB_TEXT("Mixed");
        const Tone tone = close > 2 * distant ? Tone::ai : distant > 2 * close ? Tone::info : Tone::warning;
        ReportDetail detail;
        detail.stats = {sub_stat_count(QB_TEXT("Close"), close, Tone::ai), sub_stat_count(QB_TEXT("Free Indirect"), fid, Tone::warning),
                        sub_stat_count(QB_TEXT("Distant"), distant, Tone::info)};
        BarRow row = bar_text(chapter.title, label, tone);
        row.key = chapter.id;
        // The detail is copied here because the column below needs it too and takes the original
        // by move. Swapping the two would leave the row with a moved-from detail.
        row.detail = detail;
        rows.push_back(std::move(row));
        const uint64_t value = counts[i][chosen];
        ColumnBar column = column_count(chapter.id, value, markers[chosen].tone,
                                        fill("{}: {}", {chapter.title, count_table::shown_figures(digits(value))}), column_fraction(value, max));
        column.detail = std::move(detail);
        columns.push_back(std::move(column));
    }
    std::vector<ReportStat> cards;
    for (std::size_t m = 0; m < 3; ++m)
        cards.push_back(choice_stat("metric", markers[m].key, markers[chosen].key, markers[m].label, totals[m],
                                    markers[m].tone));
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block(std::move(cards)));
    blocks.push_back(columns_block(localization::format("{marker} markers per chapter", {{"marker", localization::text(markers[chosen].label)}}), "chapter", std::move(columns)));
    ReportBlock::bars bars;
    // The bars use the same group name as the columns block above, and rows and columns both carry
    // the chapter id as their key.
    bars.group = "chapter";
    bars.rows = std::move(rows);
    blocks.push_back(ReportBlock{std::move(bars)});
    blocks.push_back(note_block(std::nullopt,
                                QB_TEXT("Detection is heuristic — based on common linguistic markers, not full parse trees."),
                                Tone::muted, NoteStyle::footnote));
    return blocks;
}

std::vector<ReportBlock> rhetorical_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs) {
    struct Device {
        const char* key;
        const char* label;
        Tone tone;
    };
    // The order is fixed by the totals and by the switch in chosen_count, which both use the same
    // positions 0 to 3.
    static constexpr Device devices[] = {{"similes", QB_TEXT("Similes"), Tone::info},
                                         {"alliterations", QB_TEXT("Alliterations"), Tone::ai},
                                         {"anaphora", QB_TEXT("Anaphora"), Tone::warning},
                                         {"metaphors", QB_TEXT("Metaphors"), Tone::danger}};
    const std::string device = input_or(inputs, "device", "");
    // Stays at 0, similes, when the input names no known device.
    std::size_t chosen = 0;
    for (std::size_t d = 0; d < 4; ++d)
        if (device == devices[d].key) chosen = d;
    // Apart from similes, these sum the capped example lists, so a chapter adds at most 3 for
    // anaphora and 5 each for alliterations and metaphors.
    std::array<uint64_t, 4> totals{};
    std::vector<RhetoricalFinds> finds;
    for (const auto& chapter : chapters) {
        finds.push_back(rhetorical_finds(chapter.collapsed_text));
        const auto& f = finds.back();
        totals[0] += f.similes;
        totals[1] += f.alliterations.size();
        totals[2] += f.anaphora.size();
        totals[3] += f.metaphors.size();
    }
    // Picks the count that drives the column heights, so the maximum and each column's value come
    // from the same device.
    const auto chosen_count = [&](const RhetoricalFinds& f) -> uint64_t {
        switch (chosen) {
            case 1: return f.alliterations.size();
            case 2: return f.anaphora.size();
            case 3: return f.metaphors.size();
            default: return f.similes;
        }
    };
    uint64_t max = 0;
    for (const auto& f : finds) max = std::max(max, chosen_count(f));
    std::vector<ColumnBar> columns;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& f = finds[i];
        const uint64_t value = chosen_count(f);
        ReportDetail detail;
        detail.title = chapters[i].title;
        // Similes have no stored examples, so the detail shows a count line. The other devices
        // list their examples.
        if (chosen == 0) {
            detail.lines.push_back(
                ReportLine{f.similes == 1 ? localization::format("{count} simile detected", {{"count", digits(f.similes)}})
                                          : localization::format("{count} similes detected", {{"count", digits(f.similes)}}),
                           false});
        } else {
            const auto& examples = chosen == 1 ? f.alliterations : chosen == 2 ? f.anaphora : f.metaphors;
            // Anaphora examples already contain their own quotation marks from anaphora(), so only
            // the other two kinds are wrapped in quotes here.
            for (const auto& example : examples)
                detail.lines.push_back(chosen == 2 ? ReportLine{example, false} : ReportLine{"\"" + example + "\"", true});
        }
        if (value == 0) detail.empty = QB_TEXT("None detected in this chapter.");
        ColumnBar column = column_count(chapters[i].id, value, devices[chosen].tone,
                                        fill("{}: {}", {chapters[i].title, count_table::shown_figures(digits(value))}), column_fraction(value, max));
        column.detail = std::move(detail);
        columns.push_back(std::move(column));
    }
    std::vector<ReportStat> cards;
    for (std::size_t d = 0; d < 4; ++d)
        cards.push_back(choice_stat("device", devices[d].key, devices[chosen].key, devices[d].label, totals[d],
                                    devices[d].tone));
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block(std::move(cards)));
    blocks.push_back(columns_block(localization::format("{device} per chapter", {{"device", localization::text(devices[chosen].label)}}), "chapter", std::move(columns)));
    blocks.push_back(note_block(std::nullopt, QB_TEXT("Detection is heuristic — some false positives and negatives are expected."),
                                Tone::muted, NoteStyle::footnote));
    return blocks;
}

}  // namespace quenbar::analysis::metrics
