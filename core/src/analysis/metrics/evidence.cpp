// Passive voice and telling, sensory balance, opening and closing lines, dialogue tags.

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "analysis/proofread.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "localization/localization.h"

namespace quenbar::analysis::metrics {

namespace {

using count::digits;
using count::fill;
using count::round_half;
using count::shortest;

// The label is a string literal, so a Rating can be copied and returned without owning any text.
struct Rating {
    const char* label;
    Tone tone;
};

// `m` is in the unit measure gives for the mode: flags per 1,000 words for telling, a percentage
// for passive voice. The limits are exclusive, so a telling rate of exactly 7 is already
// "Moderate", while 7% passive is still "Good". "Good" and "Moderate" differ in label only, not in
// tone.
Rating flag_rating(FlagMode mode, double m) {
    const bool telling = mode == FlagMode::telling;
    if (m < (telling ? 3 : 5)) return {QB_TEXT("Excellent"), Tone::success};
    if (m < (telling ? 7 : 10)) return {QB_TEXT("Good"), Tone::warning};
    if (m < (telling ? 12 : 18)) return {QB_TEXT("Moderate"), Tone::warning};
    return {telling ? QB_TEXT("Heavy telling") : QB_TEXT("Heavy passive"), Tone::danger};
}

// Telling is a rate per 1,000 words kept to one decimal: 5 flags in 1,200 words is 4.1666, which
// becomes 4.2. Passive voice is a share of sentences, whose number is estimated from the words.
double measure(FlagMode mode, uint64_t count, uint64_t words) {
    if (mode == FlagMode::telling)
        return words == 0 ? 0 : std::round(double(count) / double(words) * 1000.0 * 10.0) / 10.0;
    // The estimate is 0.15 sentences per word, so 1,000 words count as 150 sentences and 12
    // constructions give 8%.
    const double sentences = round_half(double(words) * 0.15);
    // The floor of one sentence prevents a division by zero in very short chapters. The cap is
    // needed because the hits can outnumber the estimated sentences.
    return std::min(100.0, round_half(double(count) / std::max(sentences, 1.0) * 100.0));
}

// Lower-case words of every script, so a non-English chapter is read whole.
const patterns::Pattern& sensory_word_re() {
    static const patterns::Pattern pattern("\\b[\\p{L}\\p{M}]{3,}\\b");
    return pattern;
}
// Ends at the first mark and takes just that one, so "Wait... what?" gives "Wait.". Nothing is
// required before the mark.
const patterns::Pattern& first_sentence_re() {
    static const patterns::Pattern pattern("^[^.!?]*[.!?]");
    return pattern;
}
// Needs some text before the marks and takes the whole run of them, so "Wait... what?" gives
// "Wait...". A text that opens with a mark does not match at all.
const patterns::Pattern& opening_sentence_re() {
    static const patterns::Pattern pattern("^[^.!?]+[.!?]+");
    return pattern;
}
// Has no anchor, because closing_line steps through the sentences one after another. Text after
// the last mark belongs to no match.
const patterns::Pattern& closing_sentence_re() {
    static const patterns::Pattern pattern("[^.!?]+[.!?]+");
    return pattern;
}
// Captures the lower-case ASCII word right after a quotation mark, straight or curly, with an
// optional comma or period between them. In `"Run," hissed Ann` the capture is "hissed".
// Apostrophes match as well, so a capture means something only once it is found in the word list.
const patterns::Pattern& dialogue_tag_re() {
    static const patterns::Pattern pattern("[\"\u201D'\u2019]\\s*[,.]?\\s*([a-z]+)");
    return pattern;
}

// Calls `each` for the matches from left to right, without overlap. Offsets in a match are bytes
// into `text`, so they must be sliced from that same string and not from another copy of it, such
// as a lower-cased one.
template <typename Each>
void each_match(const patterns::Pattern& pattern, std::string_view text, Each each) {
    std::size_t from = 0;
    patterns::Utf utf = patterns::Utf::check;
    while (from <= text.size()) {
        const auto match = pattern.find(text, from, utf);
        if (!match) break;
        // The text does not change between searches, so the UTF-8 check of the first one holds for
        // the rest.
        utf = patterns::Utf::checked;
        each(*match);
        const auto whole = match->whole();
        // After an empty match the search moves one byte further; otherwise it would find the same
        // place again without end.
        from = whole.end > whole.start ? whole.end : whole.end + 1;
    }
}

std::string_view slice(std::string_view text, const patterns::Span& span) {
    return text.substr(span.start, span.end - span.start);
}

// The longest prefix of at most `units` UTF-16 code units.
std::string_view head_units(std::string_view text, uint32_t units) {
    uint32_t n = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = text_helpers::next_char(text, next);
        const uint32_t width = c > 0xFFFF ? 2 : 1;
        if (n + width > units) break;
        n += width;
        pos = next;
    }
    return text.substr(0, pos);
}

// Strips the same three marks that the sentence patterns end on, so the callers measure the words
// of a line and not its punctuation.
std::string_view trailing_marks_removed(std::string_view text) {
    while (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?')) text.remove_suffix(1);
    return text;
}

// Gives 7 as "07" and leaves 12 and 100 as they are.
std::string number_padded(std::size_t n) {
    std::string text = std::to_string(n);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

// Works in two passes. The first collects each chapter's hits and the book's totals; the second
// draws the bars, which have to wait because they are scaled to the highest chapter. `found` runs
// parallel to `chapters`, so an index means the same chapter in both.
std::vector<ReportBlock> flag_density_report(const std::vector<AnalysisChapter>& chapters, FlagMode mode) {
    const bool telling = mode == FlagMode::telling;
    // Limits only the example chips shown per chapter; the counts and rates use the full number of
    // hits.
    const std::size_t limit = telling ? 30 : 25;
    uint64_t words = 0, flags = 0;
    std::vector<std::string> labels;
    struct Found {
        double m;
        std::vector<std::string> examples;
    };
    std::vector<Found> found;
    for (const auto& chapter : chapters) {
        const std::string_view text = chapter.collapsed_text;
        Found f;
        if (telling) {
            // Each pattern scans the whole chapter in turn, so the examples are grouped by
            // pattern, not in reading order. A phrase that two patterns match is counted twice.
            for (const auto& [name, pattern] : telling_patterns()) {
                // A structured binding cannot be captured by every compiler we build with.
                const auto& label = name;
                each_match(pattern, text, [&](const patterns::Match& match) {
                    // One entry is added per match, repeats included, so counting equal labels
                    // later gives the frequency of each pattern.
                    labels.push_back(label);
                    f.examples.emplace_back(text_helpers::trim_white_space(slice(text, match.whole())));
                });
            }
        } else {
            for (const auto& span : proofread::passive_voice_spans(text))
                f.examples.emplace_back(text.substr(span.start, span.end - span.start));
        }
        f.m = measure(mode, f.examples.size(), chapter.word_count);
        words += chapter.word_count;
        flags += f.examples.size();
        found.push_back(std::move(f));
    }
    // Measured from the totals, not averaged over the chapters, so a long chapter weighs more than
    // a short one.
    const double book = measure(mode, flags, words);
    const Rating rating = flag_rating(mode, book);
    // The limits of 5 and 8 are also spelled out in the card labels below and have to be changed
    // together with them.
    const auto clean = std::count_if(found.begin(), found.end(), [&](const Found& f) { return f.m < (telling ? 5 : 8); });

    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({
        telling ? stat_number(QB_TEXT("Telling phrases / 1k words"), std::nullopt, rating.tone, book)
                : stat_text(QB_TEXT("Est. passive voice"), shortest(book) + "%", std::nullopt, rating.tone),
        stat(QB_TEXT("Overall rating"), rating.label, rating.tone),
        stat_count(telling ? QB_TEXT("Total flags") : QB_TEXT("Passive constructions"), flags, std::nullopt, Tone::ink),
        stat_count(telling ? QB_TEXT("Clean chapters (<5/1k)") : QB_TEXT("Active chapters (<8%)"), clean, std::nullopt, Tone::success),
    }));
    if (telling && !labels.empty()) {
        // The labels are moved out and must not be read after this. The bars below are scaled to
        // the first entry, which relies on word_frequencies returning the most frequent label
        // first.
        auto common = count::word_frequencies(std::move(labels));
        if (common.size() > 8) common.resize(8);
        std::vector<BarRow> rows;
        for (const auto& [label, times] : common)
            rows.push_back(bar_count(label, times, Tone::warning, double(times) / double(common.front().second)));
        blocks.push_back(bars_block(QB_TEXT("Most common telling patterns"), std::move(rows)));
    }
    // Starting at 1 avoids dividing by zero when no chapter has a hit, and it keeps tiny rates
    // small: if the highest rate is 0.4, its bar fills 40% and not the full width.
    double top = 1;
    for (const auto& f : found) top = std::max(top, f.m);
    std::vector<BarRow> rows;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& f = found[i];
        const double m = f.m;
        const Tone bar_tone = telling ? (m < 3 ? Tone::success : m < 12 ? Tone::warning : Tone::danger)
                                      : (m < 8 ? Tone::success : m < 15 ? Tone::warning : Tone::danger);
        // For passive voice the bar and its figure change tone at different limits. At 6% the bar
        // is still in the success tone while the figure is already a warning; at 16% the bar shows
        // danger and the figure a warning.
        const Tone value_tone = telling ? bar_tone : (m < 5 ? Tone::success : m < 18 ? Tone::warning : Tone::danger);
        const std::string n = digits(f.examples.size());
        BarRow row = bar(chapters[i].title,
                         telling ? localization::format("{rate}/1k words ({count} flags)", {{"rate", shortest(m)}, {"count", n}})
                                 : localization::format("{share}% ({count} found)", {{"share", shortest(m)}, {"count", n}}),
                         true, bar_tone, m / top);
        // Replaces the title that `bar` used as key, since titles may repeat between chapters.
        row.key = chapters[i].id;
        row.valueTone = value_tone;
        if (!f.examples.empty()) {
            ChipGroup group;
            group.chips.assign(f.examples.begin(), f.examples.begin() + std::min(limit, f.examples.size()));
            // With 35 telling phrases, 30 become chips and the rest is announced as "+5 more". At
            // or below the limit nothing is added.
            if (f.examples.size() > limit) group.more = localization::format("+{count} more", {{"count", digits(f.examples.size() - limit)}});
            ReportDetail detail;
            detail.groups.push_back(std::move(group));
            row.detail = std::move(detail);
        }
        rows.push_back(std::move(row));
    }
    blocks.push_back(chapter_bars_block(telling ? QB_TEXT("Density by chapter") : QB_TEXT("Passive voice % by chapter"), std::move(rows)));
    if (telling) {
        blocks.push_back(note_block(
            QB_TEXT("About this analysis"),
            QB_TEXT("Flags are heuristic and context-dependent. \"She felt the floor shake\" is showing; \"she felt "
                    "nervous\" is telling. Aim for under 5 telling phrases per 1,000 words in literary fiction; up to "
                    "10 is acceptable in commercial genres. Click a chapter to see examples."),
            Tone::muted, NoteStyle::box));
    } else {
        std::vector<ReportStat> references{stat(QB_TEXT("Literary standard"), QB_TEXT("Under 5%"), Tone::success),
                                           stat(QB_TEXT("Commercial fiction"), "5–10%", Tone::warning),
                                           stat(QB_TEXT("Review recommended"), QB_TEXT("Over 10%"), Tone::danger)};
        // `stat` has no parameter for this, so the flag is set on the finished cards.
        for (auto& card : references) card.filled = true;
        blocks.push_back(stats_block(std::move(references)));
        blocks.push_back(note_block(
            std::nullopt,
            QB_TEXT("Detection uses pattern matching on auxiliary verb + past participle combinations. Some legitimate passive "
            "constructions (scientific prose, deliberate stylistic choice) may be flagged. Click a chapter bar to see "
            "examples."),
            Tone::muted, NoteStyle::footnote));
    }
    return blocks;
}

// The index `s` stands for the same sense in `senses`, `sets`, `counts` and `sums`, so a new sense
// means a new row in the table and a larger size in each array and loop.
std::vector<ReportBlock> sensory_report(const std::vector<AnalysisChapter>& chapters) {
    struct Sense {
        const char* label;
        const char* list;
        Tone tone;
        const char* lower;
    };
    static constexpr Sense senses[] = {{QB_TEXT("Sight"), "SIGHT_WORDS", Tone::warning, QB_TEXT("sight")},
                                       {QB_TEXT("Sound"), "SOUND_WORDS", Tone::info, QB_TEXT("sound")},
                                       {QB_TEXT("Smell"), "SMELL_WORDS", Tone::ai, QB_TEXT("smell")},
                                       {QB_TEXT("Taste"), "TASTE_WORDS", Tone::danger, QB_TEXT("taste")},
                                       {QB_TEXT("Touch"), "TOUCH_WORDS", Tone::success, QB_TEXT("touch")}};
    std::array<const WordSet*, 5> sets{};
    // The sets are looked up once and kept by address, which is sound because the lists live as
    // long as the program. A missing list throws here, before any chapter is read.
    for (std::size_t s = 0; s < 5; ++s) sets[s] = &word_set(senses[s].list);
    std::array<uint64_t, 5> sums{};
    std::vector<BarRow> rows;
    for (const auto& chapter : chapters) {
        std::array<uint64_t, 5> counts{};
        // The set lookup is case-sensitive, so the text is lowered first. Lowering can change byte
        // lengths, which is why the matches are sliced from `lowered`.
        const std::string lowered = text::to_lower(chapter.collapsed_text);
        each_match(sensory_word_re(), lowered, [&](const patterns::Match& match) {
            const std::string word(slice(lowered, match.whole()));
            for (std::size_t s = 0; s < 5; ++s)
                if (sets[s]->contains(word)) ++counts[s];
        });
        uint64_t total = 0;
        for (std::size_t s = 0; s < 5; ++s) {
            total += counts[s];
            sums[s] += counts[s];
        }
        // This row has no fraction of its own; its segments below show how the chapter's hits
        // divide among the senses.
        BarRow row = bar(chapter.title, localization::format("{count} sensory hits", {{"count", digits(total)}}), false, Tone::ink, 0);
        row.key = chapter.id;
        for (std::size_t s = 0; s < 5; ++s)
            if (counts[s] != 0)
                row.segments.push_back(BarSegment{std::min(1.0, double(counts[s]) / double(total)), senses[s].tone,
                                                  fill("{}: {}", {localization::text(senses[s].label), digits(counts[s])}), std::nullopt});
        rows.push_back(std::move(row));
    }
    uint64_t all = 0;
    for (auto c : sums) all += c;
    std::vector<BarRow> balance;
    std::string underused;
    std::vector<std::pair<std::string, Tone>> legend;
    for (std::size_t s = 0; s < 5; ++s) {
        const uint64_t c = sums[s];
        // With no hits in the whole book the shares are 0 instead of the result of dividing zero
        // by zero.
        const double share = all == 0 ? 0 : round_half(double(c) / double(all) * 100);
        // Compares whole numbers and not the rounded share: 19 of 250 hits is 7.6%, and 1900 <
        // 2000 marks the sense as underused, while exactly 8% is not. A book without any hits
        // names no sense.
        if (all > 0 && c * 100 < all * 8) underused += (underused.empty() ? "" : ", ") + localization::text(senses[s].lower);
        balance.push_back(bar(senses[s].label, localization::format("{share}% ({count} hits)", {{"share", shortest(share)}, {"count", digits(c)}}), true,
                              senses[s].tone, share / 100));
        legend.emplace_back(senses[s].label, senses[s].tone);
    }
    std::vector<ReportBlock> blocks;
    blocks.push_back(legend_block(legend, true));
    blocks.push_back(bars_block(QB_TEXT("Overall sensory balance"), std::move(balance)));
    if (!underused.empty())
        blocks.push_back(note_block(
            QB_TEXT("Underused senses"),
            localization::format("Consider adding more {senses} details to create a richer, more immersive world.",
                                 {{"senses", underused}}),
            Tone::warning, NoteStyle::alert));
    blocks.push_back(bars_block(QB_TEXT("Per-chapter breakdown"), std::move(rows)));
    blocks.push_back(note_block(
        std::nullopt,
        QB_TEXT("Counts are based on keyword matching — a single scene with many sensory words will score higher than an "
        "emotionally intense scene with sparse sensory language. Use as a directional guide, not a prescription."),
        Tone::muted, NoteStyle::footnote));
    return blocks;
}

// Takes the text up to the first mark, however short. Without a mark it falls back to the first
// 150 UTF-16 units, with no ellipsis to show the cut.
std::string first_line(std::string_view collapsed) {
    if (const auto span = first_sentence_re().find_whole(collapsed))
        return std::string(text_helpers::trim_white_space(slice(collapsed, *span)));
    return std::string(text_helpers::trim_white_space(head_units(collapsed, 150)));
}

std::string opening_line(std::string_view collapsed) {
    if (const auto span = opening_sentence_re().find_whole(collapsed)) {
        const auto match = slice(collapsed, *span);
        // An opening such as "No." has only 2 units without its mark and is too short to stand
        // alone. The line is then the start of the chapter, running on past that sentence, and not
        // the second sentence by itself.
        if (text_helpers::utf16_length(trailing_marks_removed(match)) >= 5)
            return std::string(text_helpers::trim_white_space(match));
    }
    std::string head(head_units(collapsed, 120));
    // The ellipsis is added only when something was cut off; a text of exactly 120 units is
    // returned whole.
    if (text_helpers::utf16_length(collapsed) > 120) head += "\u2026";
    return head;
}

// Remembers the latest sentence that is long enough, so in "He ran home. No." the short ending is
// passed over and "He ran home." is the result.
std::string closing_line(std::string_view collapsed) {
    std::optional<std::string_view> last;
    each_match(closing_sentence_re(), collapsed, [&](const patterns::Match& match) {
        const auto piece = slice(collapsed, match.whole());
        // The space after the previous sentence belongs to the piece and counts towards the 5
        // units: " Stop" just reaches them, " No" does not.
        if (piece.empty() || text_helpers::utf16_length(trailing_marks_removed(piece)) < 5) return;
        last = piece;
    });
    if (last) return std::string(text_helpers::trim_white_space(*last));
    const uint32_t length = text_helpers::utf16_length(collapsed);
    // Reached when no sentence qualified, for instance in a text without any end mark. The
    // subtraction below cannot wrap, because shorter texts have already returned.
    if (length <= 120) return std::string(collapsed);
    // Walk to the first character that starts at or after the offset.
    const uint32_t offset = length - 120;
    uint32_t n = 0;
    std::size_t pos = 0;
    // The length is in UTF-16 units but the cut needs a byte offset, so the text is walked from
    // the start. If a two-unit character straddles the offset it is skipped whole, and the tail is
    // then 119 units long.
    while (pos < collapsed.size() && n < offset) {
        const char32_t c = text_helpers::next_char(collapsed, pos);
        n += c > 0xFFFF ? 2 : 1;
    }
    return "\u2026" + std::string(collapsed.substr(pos));
}

// Serves two analyses. "opening-lines" shows first sentences with a length filter; "lines" shows
// either the opening or the closing line of each chapter, with advice to match.
std::vector<ReportBlock> lines_report(std::string_view name, const std::vector<AnalysisChapter>& chapters,
                                      const Inputs& inputs) {
    const bool museum = name == "opening-lines";
    // An input named "mode" takes precedence over "view", which is the one the choice below sends.
    // Any value other than "closing" is treated as opening.
    const std::string mode = inputs.contains("mode") ? inputs.at("mode") : input_or(inputs, "view", "opening");
    const bool closing = mode == "closing";
    const std::string filter = input_or(inputs, "filter", "all");
    uint64_t all = 0, shorter = 0, longer = 0;
    std::vector<QuoteCard> cards;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& text = chapters[i].collapsed_text;
        const std::string line = museum ? first_line(text) : closing ? closing_line(text) : opening_line(text);
        const auto words = tokens(line).size();
        // Counted before the filter can skip the chapter, so the numbers in the filter's options
        // do not change with the selection.
        ++all;
        // Lines of 11 to 20 words belong to neither group: a line of 15 words shows up only under
        // "all". The filter two lines down uses the same limits and must stay in step.
        if (words < 11) ++shorter;
        if (words > 20) ++longer;
        if (museum && ((filter == "long" && words <= 20) || (filter == "short" && words >= 11))) continue;
        QuoteCard card;
        // The number is the position in the list passed in, and metrics_report has already dropped
        // chapters without words from that list.
        if (!museum) card.number = number_padded(i + 1);
        card.title = chapters[i].title;
        if (museum) card.meta = digits(words) + "w";
        if (line.empty()) {
            card.empty = QB_TEXT("(empty chapter)");
        } else {
            card.text = line;
            card.copy = line;
        }
        cards.push_back(std::move(card));
    }
    std::vector<ReportBlock> blocks;
    // Holds `cards` by reference and copies it when called, so it must run after the loop has
    // filled the list.
    auto quotes = [&]() {
        return cards.empty() ? empty_block(QB_TEXT("No lines match this filter.")) : ReportBlock{ReportBlock::quotes{cards}};
    };
    if (museum) {
        // The option values have to equal the strings the filter compares with above; an unknown
        // filter value hides nothing.
        blocks.push_back(choice_block("filter", QB_TEXT("Length"), filter,
                                      {{"all", localization::format("All ({count})", {{"count", digits(all)}})},
                                       {"short", localization::format("Short ≤10w ({count})", {{"count", digits(shorter)}})},
                                       {"long", localization::format("Long >20w ({count})", {{"count", digits(longer)}})}}));
        blocks.push_back(quotes());
        return blocks;
    }
    blocks.push_back(choice_block("view", QB_TEXT("Lines"), mode, {{"opening", QB_TEXT("Opening lines")}, {"closing", QB_TEXT("Closing lines")}}));
    blocks.push_back(note_block(std::nullopt,
                                closing ? QB_TEXT("Review the final sentence of every chapter. Each closing line is the last "
                                          "thing readers carry into the next chapter.")
                                        : QB_TEXT("Review the first sentence of every chapter. Strong chapter openers ground the "
                                          "reader immediately."),
                                Tone::muted, NoteStyle::plain));
    blocks.push_back(quotes());
    blocks.push_back(closing
                         ? note_block(QB_TEXT("What makes a great chapter closer?"),
                                      QB_TEXT("Powerful chapter closers leave readers with a question, a revelation, an image "
                                      "that resonates, or forward momentum. Avoid ending on summaries or transitional "
                                      "statements — end on the best sentence of the chapter."),
                                      Tone::muted, NoteStyle::box)
                         : note_block(QB_TEXT("What makes a great chapter opener?"),
                                      QB_TEXT("Effective chapter openers establish immediacy, drop readers into action or "
                                      "tension, introduce an intriguing image, or pose an implicit question. Avoid "
                                      "starting with weather description, waking up, or backstory unless there's a "
                                      "compelling reason."),
                                      Tone::muted, NoteStyle::box));
    return blocks;
}

// Gathers two kinds of finds per chapter, listed speech verbs after a quotation and matches of the
// adverb pattern, then draws one bar per chapter. Unlike the reports behind the route table, it
// also receives chapters without words, which simply show no issues.
std::vector<ReportBlock> dialogue_tags_report(const std::vector<AnalysisChapter>& chapters) {
    const auto& bookisms = word_set("SAID_BOOKISMS");
    const auto& adverb_tag = list_pattern("ADVERB_TAG_RE");
    // `most` starts at 1 so that a book without issues divides by 1 and gets empty bars.
    uint64_t b_total = 0, a_total = 0, most = 1;
    struct Found {
        std::vector<std::string> bookisms, tags;
    };
    std::vector<Found> found;
    for (const auto& chapter : chapters) {
        const std::string_view text = chapter.collapsed_text;
        Found f;
        each_match(dialogue_tag_re(), text, [&](const patterns::Match& match) {
            // The group is not optional in the pattern, so it is set whenever the pattern matches
            // and can be dereferenced.
            const auto word = slice(text, *match.group(1));
            if (bookisms.contains(std::string(word))) f.bookisms.emplace_back(word);
        });
        each_match(adverb_tag, text, [&](const patterns::Match& match) { f.tags.emplace_back(slice(text, match.whole())); });
        b_total += f.bookisms.size();
        a_total += f.tags.size();
        // The type is named because size() need not have the same type as uint64_t, and std::max
        // cannot deduce from two different ones.
        most = std::max<uint64_t>(most, f.bookisms.size() + f.tags.size());
        found.push_back(std::move(f));
    }
    const uint64_t all = b_total + a_total;
    const Tone overall = all == 0 ? Tone::success : all <= 5 ? Tone::warning : Tone::danger;
    // Keeps the first occurrence of each item in reading order. Only the chips are reduced this
    // way: three uses of the same verb count as three issues but show one chip.
    const auto distinct = [](const std::vector<std::string>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
        return out;
    };
    std::vector<BarRow> rows;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const auto& f = found[i];
        const uint64_t issues = f.bookisms.size() + f.tags.size();
        // The row's tone is judged per chapter, with up to 3 issues as a warning, while the total
        // card above allows up to 5 for the whole book.
        BarRow row = bar_count(chapters[i].title, issues,
                               issues == 0 ? Tone::success : issues <= 3 ? Tone::warning : Tone::danger,
                               double(issues) / double(most));
        row.key = chapters[i].id;
        ReportDetail detail;
        detail.title = localization::format("{title} — Details", {{"title", chapters[i].title}});
        if (!f.bookisms.empty()) detail.groups.push_back(ChipGroup{QB_TEXT("Said-bookisms found:"), distinct(f.bookisms), std::nullopt});
        if (!f.tags.empty()) detail.groups.push_back(ChipGroup{QB_TEXT("Adverb-tagged dialogue:"), distinct(f.tags), std::nullopt});
        // Each row gets a detail, even without finds, so a chapter with no issues says so when it
        // is opened.
        if (issues == 0) detail.empty = QB_TEXT("No issues in this chapter.");
        row.detail = std::move(detail);
        rows.push_back(std::move(row));
    }
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({stat_count(QB_TEXT("Total issues"), all, std::nullopt, overall),
                                  stat_count(QB_TEXT("Said-bookisms"), b_total, std::nullopt, Tone::warning),
                                  stat_count(QB_TEXT("Adverb tags"), a_total, std::nullopt, Tone::warning)}));
    blocks.push_back(all > 0 ? note_block(std::nullopt,
                                          QB_TEXT("Prefer \"said\" and \"asked\" — readers skip them invisibly. "
                                                  "Replace bookisms with action beats for variety."),
                                          Tone::muted, NoteStyle::plain)
                             : note_block(std::nullopt, QB_TEXT("Clean dialogue tags — \"said\" dominates. Great work!"),
                                          Tone::success, NoteStyle::plain));
    // Put together by hand, but with the same title, group and rows that chapter_bars_block would
    // set.
    ReportBlock::bars bars;
    bars.title = QB_TEXT("Issues per chapter");
    bars.group = "chapter";
    bars.rows = std::move(rows);
    blocks.push_back(ReportBlock{std::move(bars)});
    return blocks;
}

}  // namespace quenbar::analysis::metrics
