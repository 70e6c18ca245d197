// Word frequency and repetition.

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <cmath>
#include <unordered_set>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "localization/localization.h"
#include "shared/text.h"

namespace quenbar::analysis::metrics {

namespace {

using count::each_match;
using count::fill;
using count::round_half;
using count::shortest;

// Runs of letters and marks of every script, so a French or Russian word stays whole.
const patterns::Pattern& frequency_token_re() {
    static const patterns::Pattern pattern("\\b[\\p{L}\\p{M}']{3,}\\b");
    return pattern;
}
const patterns::Pattern& repetition_token_re() {
    // Unlike the pattern above, this one needs four letters and has no apostrophe, so a
    // contraction breaks at it: "couldn't" yields "couldn", and "don't" yields nothing because
    // "don" has three letters.
    static const patterns::Pattern pattern("\\b[\\p{L}\\p{M}]{4,}\\b");
    return pattern;
}

const std::unordered_set<std::string>& repetition_stop_words() {
    // Lookups are exact, so entries must be lower case to match the lowered chapter text. This
    // list serves the repetition report only; the word frequency report reads the STOP_WORDS set
    // instead.
    static const std::unordered_set<std::string> words{
        "the", "a", "an", "and", "or", "but", "in", "on", "at", "to", "for", "of", "with", "by", "from",
        "up", "about", "into", "than", "then", "that", "this", "these", "those", "it", "its", "is", "was",
        "are", "were", "be", "been", "being", "have", "has", "had", "do", "does", "did", "will", "would",
        "could", "should", "may", "might", "must", "shall", "not", "no", "so", "as", "if", "when", "where",
        "who", "what", "which", "how", "all", "each", "every", "both", "some", "any", "few", "more", "most",
        "other", "same", "just", "he", "she", "they", "we", "you", "i", "me", "him", "her", "them", "us",
        "my", "his", "our", "your", "their", "said", "one", "two", "three", "four", "five", "first", "last",
        "new", "old", "great", "little", "good", "own", "right", "way"};
    return words;
}

// Scaling by 10000 before rounding and dividing by 100 afterwards keeps two decimals: 1 of 3
// becomes 3333, then 33.33. A zero total gives 0 instead of a division by zero.
double percent_share(uint64_t count, uint64_t total) {
    return total == 0 ? 0.0 : round_half(double(count) / double(total) * 10000.0) / 100.0;
}

}  // namespace

// Returns the words in text order with repeats kept, since the caller does the counting. The input
// must already be lower case, because the stop word lookup compares exactly.
std::vector<std::string> content_words(std::string_view lowered) {
    std::vector<std::string> out;
    const auto& stop = word_set("STOP_WORDS");
    each_match(frequency_token_re(), lowered, [&](std::string_view token) {
        // A token can start with an apostrophe when a digit stands right before it, as in "1'abc";
        // such a token is dropped whole.
        if (token.front() == '\'') return;
        std::string word(token);
        if (!stop.contains(word)) out.push_back(std::move(word));
    });
    return out;
}

// Expects the list in descending order of count, so the first rows that pass the filters are the
// most frequent ones. The total and largest values describe the unfiltered list, so searching
// changes which rows appear but not their percentages or bar lengths. The largest value must not
// be zero, as it is a divisor.
std::vector<BarRow> word_rows(const std::vector<std::pair<std::string, uint64_t>>& list, const std::string& search,
                              bool overused_only, std::size_t limit, uint64_t total, uint64_t largest) {
    const auto& cliches = word_set("CLICHEWORDS");
    std::vector<BarRow> rows;
    for (const auto& [word, times] : list) {
        // The limit applies to rows kept, not to positions in the list, so a search can still
        // reach words far below the top 25 or 50. An empty search matches every word.
        if (rows.size() >= limit) break;
        if (word.find(search) == std::string::npos) continue;
        const bool cliche = cliches.contains(word);
        if (overused_only && !cliche) continue;
        // For a word used 12 times in 400, where the top word has 48 uses, the share is 3 percent
        // and the bar fills 12/48, or 0.25.
        BarRow row = bar(word, fill("{} · {}%", {std::to_string(times), shortest(percent_share(times, total))}), true,
                         cliche ? Tone::warning : Tone::accent, double(times) / double(largest));
        if (cliche) {
            row.badge = "\u26A0";
            row.labelTone = Tone::warning;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ReportBlock> word_frequency_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs) {
    std::vector<std::string> all;
    for (const auto& chapter : chapters) {
        auto found = content_words(text::to_lower(chapter.plain_text));
        // Each chapter's words are moved, not copied, into one list, so the counts cover the whole
        // manuscript.
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    const auto list = count::word_frequencies(std::move(all));
    uint64_t total = 0;
    for (const auto& entry : list) total += entry.second;
    // The first entry is taken as the highest count. The fallback of 1 keeps the divisor non-zero
    // when no words were found.
    const uint64_t largest = list.empty() ? 1 : list.front().second;
    const auto& cliches = word_set("CLICHEWORDS");
    uint64_t flags = 0;
    // Counts distinct words, not uses, and only from five uses up. A listed word used four times
    // still gets the warning tone in its row but adds nothing here.
    for (const auto& [word, times] : list)
        if (times >= 5 && cliches.contains(word)) ++flags;

    const std::string search = input_or(inputs, "search", "");
    const bool overused = input_or(inputs, "overused", "") == "1";
    // Any value other than 25 or 100 becomes 50, so the std::stoul call further down only ever
    // sees one of three numbers and cannot throw on odd input.
    std::string top = input_or(inputs, "top", "50");
    if (top != "25" && top != "100") top = "50";

    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({
        stat_text(QB_TEXT("Content Words"), localization::format_count(total), std::nullopt, Tone::ink),
        stat_text(QB_TEXT("Unique Words"), localization::format_count(list.size()), std::nullopt, Tone::accent),
        stat_text(QB_TEXT("Overused Flags"), std::to_string(flags), std::nullopt, flags < 6 ? Tone::success : Tone::warning),
    }));
    if (flags > 0)
        blocks.push_back(note_block(std::nullopt,
                                    flags == 1
                                        ? localization::format("{count} commonly overused word flagged (orange). Consider "
                                                               "varying your word choice.",
                                                               {{"count", std::to_string(flags)}})
                                        : localization::format("{count} commonly overused words flagged (orange). Consider "
                                                               "varying your word choice.",
                                                               {{"count", std::to_string(flags)}}),
                                    Tone::warning, NoteStyle::alert));
    blocks.push_back(field_block("search", search, QB_TEXT("Search word…"), FieldKind::search));
    blocks.push_back(ReportBlock{ReportBlock::toggle{"overused", QB_TEXT("Overused only"), overused}});
    auto choice = choice_block("top", QB_TEXT("Top"), top, {{"25", QB_TEXT("Top 25")}, {"50", QB_TEXT("Top 50")}, {"100", QB_TEXT("Top 100")}});
    // The menu style is set on the finished block, so choice_block must return a block that holds
    // the choice alternative; std::get throws for any other.
    std::get<ReportBlock::choice>(choice.value).style = ChoiceStyle::menu;
    blocks.push_back(std::move(choice));
    // The search is lowered only for matching, because the listed words are lower case. The search
    // field above shows the text as it was entered.
    auto rows = word_rows(list, text::to_lower(search), overused, std::stoul(top), total, largest);
    if (rows.empty()) blocks.push_back(empty_block(QB_TEXT("No matching words.")));
    else blocks.push_back(bars_block(std::nullopt, std::move(rows)));
    blocks.push_back(note_block(std::nullopt,
                                QB_TEXT("Stop words (the, a, and, etc.) are excluded. Orange = common fiction clichés worth varying."),
                                Tone::muted, NoteStyle::footnote));
    return blocks;
}

// Gathers words and neighbouring pairs in one pass over the chapters, then builds either the
// phrase list or the word bars, depending on the "view" input. Both kinds are collected whichever
// view is chosen.
std::vector<ReportBlock> repetition_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs) {
    if (chapters.empty()) return {empty_block(QB_TEXT("Add chapters to detect repetition."))};
    const auto& stop = repetition_stop_words();
    // Includes stop words of four letters or more, since it is increased by the full token count
    // of each chapter. It is the base of the per-thousand rate below.
    uint64_t total = 0;
    std::vector<std::string> occurrences, phrases;
    std::unordered_map<std::string, uint64_t> chapter_counts;
    for (const auto& chapter : chapters) {
        // The tokens and the seen set hold views into this string, so it has to live until the
        // chapter's loop ends. Whatever outlasts the chapter is copied into std::string.
        const std::string lowered = text::to_lower(chapter.collapsed_text);
        std::vector<std::string_view> tokens;
        each_match(repetition_token_re(), lowered, [&](std::string_view token) { tokens.push_back(token); });
        total += tokens.size();
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string token(tokens[i]);
            const bool stopped = stop.contains(token);
            if (!stopped) {
                occurrences.push_back(token);
                // The set lets a word raise its chapter count once per chapter: five uses in one
                // chapter and two in another give 2.
                if (seen.insert(tokens[i]).second) ++chapter_counts[token];
            }
            // Neighbours are taken from the token list, not the raw text, so words under four
            // letters vanish between them: "dark red door" gives "dark door". A stop word of four
            // or more letters stays in the list and blocks the pair on both sides. Pairs never
            // cross a chapter boundary.
            if (i + 1 < tokens.size() && !stopped && !stop.contains(std::string(tokens[i + 1])))
                phrases.push_back(token + " " + std::string(tokens[i + 1]));
        }
    }

    const std::string view = input_or(inputs, "view", "words");
    std::size_t limit = 15;
    // The limit stays at 15 unless the whole value parses. "20" gives 20, "0" is raised to 1, "80"
    // is cut to 50, and "20x" or "-5" leaves 15. A number too large for 64 bits also gives 50.
    if (const auto found = inputs.find("count"); found != inputs.end()) {
        std::string_view text = found->second;
        // std::from_chars does not accept a leading plus sign, so one is removed first.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        uint64_t value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty())
            limit = std::clamp<uint64_t>(value, 1, 50);
        else if (result.ec == std::errc::result_out_of_range)
            limit = 50;
    }

    std::vector<ReportBlock> blocks;
    blocks.push_back(choice_block("view", QB_TEXT("Show"), view, {{"words", QB_TEXT("Words")}, {"phrases", QB_TEXT("Phrases")}}));
    blocks.push_back(note_block(
        std::nullopt,
        chapters.size() == 1
            ? localization::format("{count} total content words across {chapters} chapter. Frequency shows how often a "
                                   "word/phrase appears relative to manuscript length.",
                                   {{"count", localization::format_count(total)}, {"chapters", std::to_string(chapters.size())}})
            : localization::format("{count} total content words across {chapters} chapters. Frequency shows how often a "
                                   "word/phrase appears relative to manuscript length.",
                                   {{"count", localization::format_count(total)}, {"chapters", std::to_string(chapters.size())}}),
        Tone::muted, NoteStyle::plain));

    if (view == "phrases") {
        const auto list = count::word_frequencies(std::move(phrases));
        ReportBlock::list block;
        for (const auto& [phrase, times] : list) {
            // Stopping at the first phrase seen once relies on the list being in descending order.
            // At most 30 phrases are shown.
            if (block.rows.size() >= 30 || times < 2) break;
            block.rows.push_back(ReportListRow{"\"" + phrase + "\"", fill("{}×", {std::to_string(times)})});
        }
        if (block.rows.empty()) block.emptyText = QB_TEXT("No repeated two-word phrases found.");
        blocks.push_back(ReportBlock{std::move(block)});
        return blocks;
    }

    const auto list = count::word_frequencies(std::move(occurrences));
    std::vector<std::pair<std::string, uint64_t>> candidates;
    for (const auto& entry : list) {
        // Words need at least three uses to qualify. The loop can stop at the first rarer one
        // because counts only fall from there on, and 50 candidates match the highest limit
        // accepted above.
        if (entry.second < 3 || candidates.size() >= 50) break;
        candidates.push_back(entry);
    }
    ReportBlock::bars bars;
    for (std::size_t i = 0; i < candidates.size() && i < limit; ++i) {
        const auto& [word, times] = candidates[i];
        // The total cannot be zero here, since a candidate exists only if tokens were counted.
        // With 5000 tokens, 30 uses are 6 per thousand and get the warning tone, while 50 uses
        // reach 10 and get danger.
        const double per_thousand = double(times) / double(total) * 1000.0;
        const Tone tone = per_thousand >= 10 ? Tone::danger : per_thousand >= 5 ? Tone::warning : Tone::info;
        bars.rows.push_back(bar(word, localization::format("{times}× · {chapters}ch", {{"times", std::to_string(times)},
                                                                       {"chapters", std::to_string(chapter_counts[word])}}),
                                true, tone, double(times) / double(candidates.front().second)));
    }
    // With 40 candidates and a limit of 15, the button asks for 30 and reports 25 remaining. A
    // request above 50 is clamped when it comes back as the "count" input.
    if (candidates.size() > limit) {
        bars.more = ToolInput{"count", std::to_string(limit + 15)};
        bars.moreLabel =
            localization::format("Show more ({count} remaining)", {{"count", std::to_string(candidates.size() - limit)}});
    }
    blocks.push_back(ReportBlock{std::move(bars)});
    blocks.push_back(legend_block(
        {{QB_TEXT("High (10+/1k words)"), Tone::danger}, {QB_TEXT("Medium (5-10/1k)"), Tone::warning}, {QB_TEXT("Low (<5/1k)"), Tone::info}}, false));
    return blocks;
}

}  // namespace quenbar::analysis::metrics
