// Readability, reading difficulty, sentence variety, vocabulary, the two chapter
// score charts and reading time.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "planning/count_table.h"
#include "localization/localization.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::analysis::metrics {

namespace {

using count::digits;
using count::each_match;
using count::fill;
using count::round_half;
using count::round_to;
using count::shortest;

// Only the bytes A to Z change, so the bytes of accented or Cyrillic UTF-8 letters pass through as
// they are. That is enough here, because readability_word_re matches nothing but ASCII letters and
// apostrophes.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Flesch reading ease, where higher means easier. 15 words per sentence and 1.5 syllables per word
// give 206.835 - 15.225 - 126.9 = 64.71. The result is not bounded, so callers clamp it to 0-100.
double ease(double words_per_sentence, double syllables_per_word) {
    return 206.835 - 1.015 * words_per_sentence - 84.6 * syllables_per_word;
}
// Flesch-Kincaid school grade. The same 15 and 1.5 give 5.85 + 17.7 - 15.59 = 7.96. Very simple
// text goes below zero, which is why readability_report raises the result to at least 0.
double grade(double words_per_sentence, double syllables_per_word) {
    return 0.39 * words_per_sentence + 11.8 * syllables_per_word - 15.59;
}

// One row of a score table. from is an inclusive lower bound, and rows must run from highest to
// lowest because the lookups return the first row whose bound is met. grade is filled only in the
// difficulty table.
struct Band {
    double from;
    const char* label;
    Tone tone;
    const char* grade;
};

// Scans from the top, so 65 fails 90, 80 and 70 and stops at 60, "Standard". The table is static,
// so callers may keep the returned reference.
const Band& readability_band(double value) {
    static const Band bands[] = {{90, QB_TEXT("Very Easy"), Tone::success, ""},      {80, QB_TEXT("Easy"), Tone::success, ""},
                                 {70, QB_TEXT("Fairly Easy"), Tone::success, ""},    {60, QB_TEXT("Standard"), Tone::warning, ""},
                                 {50, QB_TEXT("Fairly Difficult"), Tone::warning, ""}, {30, QB_TEXT("Difficult"), Tone::danger, ""},
                                 {-1e300, QB_TEXT("Very Difficult"), Tone::danger, ""}};
    for (const auto& band : bands)
        if (value >= band.from) return band;
    // The last bound is so low that ordinary numbers never get here, but a NaN fails each
    // comparison and does. The index must follow the last row if rows are added.
    return bands[6];
}

// Uses its own cut-offs, not those of readability_band: 75 is "Easy" here and "Fairly Easy" there.
// Changing one table does not change the other report.
const Band& difficulty_band(double value) {
    static const Band bands[] = {{80, QB_TEXT("Very Easy"), Tone::success, QB_TEXT("5th grade")},
                                 {70, QB_TEXT("Easy"), Tone::success, QB_TEXT("6th grade")},
                                 {60, QB_TEXT("Standard"), Tone::info, QB_TEXT("7-8th grade")},
                                 {50, QB_TEXT("Fairly Hard"), Tone::warning, QB_TEXT("High school")},
                                 {30, QB_TEXT("Hard"), Tone::warning, QB_TEXT("College")},
                                 {-1e300, QB_TEXT("Very Hard"), Tone::danger, QB_TEXT("Professional")}};
    for (const auto& band : bands)
        if (value >= band.from) return band;
    return bands[5];
}

// The (?-u:...) group makes the word boundaries ASCII, so an accented letter ends a word and
// "café" is counted as "caf". Inner apostrophes stay, so "don't" is one word.
const patterns::Pattern& readability_word_re() {
    static const patterns::Pattern pattern("(?-u:\\b[a-zA-Z']+\\b)");
    return pattern;
}
// A terminator counts only before whitespace or at the end of the text, so the point in "3.14"
// does not split a sentence.
const patterns::Pattern& readability_end_re() {
    static const patterns::Pattern pattern("[.!?]+(?:\\s|$)");
    return pattern;
}
// Splits at each run of terminators whatever follows, so "3.14" falls into two pieces. Both
// difficulty_report and the rhythm chart count sentences this way, and their figures can differ
// from those of the other reports.
const patterns::Pattern& sentence_break_re() {
    static const patterns::Pattern pattern("[.!?]+");
    return pattern;
}
// Endings that usually add no syllable. The consonant before "es" or "e" is part of the match and
// is removed with it, which does not alter the count of vowel groups. The l in the excluded set
// keeps the last syllable of words like "table".
const patterns::Pattern& silent_ending_re() {
    static const patterns::Pattern pattern("(?:[^laeiouy]es|ed|[^laeiouy]e)$");
    return pattern;
}
// A group holds at most two vowels, so a run of three counts as two: the "eau" in "beautiful"
// gives "ea" and "u".
const patterns::Pattern& vowel_group_re() {
    static const patterns::Pattern pattern("[aeiouy]{1,2}");
    return pattern;
}
// Like readability_end_re, but the match takes in all the whitespace after the terminator, so the
// next piece starts at its first visible character.
const patterns::Pattern& sentence_end_re() {
    static const patterns::Pattern pattern("[.!?]+\\s+|[.!?]+$");
    return pattern;
}
// Word characters of every script, so accented and Cyrillic words count whole.
const patterns::Pattern& word_token_re() {
    // Digits and underscores count as word characters, while an apostrophe does not, so "don't"
    // yields two tokens here.
    static const patterns::Pattern pattern("\\b\\w+\\b");
    return pattern;
}
const patterns::Pattern& content_word_re() {
    // Takes runs of two or more letters, combining marks or apostrophes, so "a", "I" and numbers
    // never reach the vocabulary figures, while "don't" stays whole.
    static const patterns::Pattern pattern("\\b[\\p{L}\\p{M}']{2,}\\b");
    return pattern;
}

}  // namespace

// Estimates syllables by counting vowel groups after dropping a silent ending. "makes" loses
// "kes", leaving "ma", so 1; "table" keeps its ending and gives "a" and "e", so 2. The result is
// at least 1, so a token without ASCII letters, such as a number, also adds one syllable.
uint64_t syllables(std::string_view word) {
    std::string letters;
    for (char c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') letters += c;
    }
    // Tested before the ending is cut, so short words such as "the" or "red" are never trimmed.
    if (letters.size() <= 3) return 1;
    if (const auto span = silent_ending_re().find_whole(letters)) letters.erase(span->start, span->end - span->start);
    // A leading y acts as a consonant. If it stayed, "yearly" would split into "ye", "a" and "y"
    // for 3; without it "ea" and "y" give 2.
    if (!letters.empty() && letters.front() == 'y') letters.erase(0, 1);
    uint64_t n = 0;
    each_match(vowel_group_re(), letters, [&](std::string_view) { ++n; });
    return n == 0 ? 1 : n;
}

// Counts words, sentences and syllables per chapter, rates each chapter that is long enough, then
// rates the book from the pooled totals. Long chapters therefore weigh more in the book's Flesch
// score and grade than short ones.
std::vector<ReportBlock> readability_report(const std::vector<AnalysisChapter>& chapters) {
    uint64_t total_words = 0, total_sentences = 0, total_syllables = 0;
    std::vector<BarRow> breakdown, vocabulary;
    std::vector<double> averages;
    for (const auto& chapter : chapters) {
        uint64_t w = 0, y = 0;
        std::unordered_set<std::string> distinct;
        // One pass feeds all three word figures. Words are lowered before they enter the set, so
        // "The" and "the" count as one distinct word.
        each_match(readability_word_re(), chapter.plain_text, [&](std::string_view word) {
            ++w;
            y += syllables(word);
            distinct.insert(ascii_lower(word));
        });
        uint64_t s = 0;
        // A piece counts as a sentence only if at least 6 UTF-16 units remain after trimming.
        // "No!" leaves "No" and is not counted, though its word is still in w, which lengthens the
        // average sentence slightly.
        for (auto piece : split(readability_end_re(), chapter.plain_text))
            if (text_helpers::utf16_length(text_helpers::trim_white_space(piece)) >= 6) ++s;
        // Text without a countable sentence is treated as one sentence, which keeps the division
        // by s defined.
        if (s == 0) s = 1;
        total_words += w;
        total_sentences += s;
        total_syllables += y;
        // Chapters under 50 words get a plain row without a score. The totals were already updated
        // above, so these words still count for the book score and reading time, but not for the
        // average sentence or the vocabulary bars.
        if (w < 50) {
            BarRow row = chapter_bar(chapter, QB_TEXT("Too short to analyze"), std::nullopt, {}, 0);
            row.fraction.reset();
            breakdown.push_back(std::move(row));
            continue;
        }
        const double wps = double(w) / double(s), spw = double(y) / double(w);
        // Rounded before the band is chosen, so the label agrees with the number shown: 69.6
        // becomes 70 and is "Fairly Easy".
        const double chapter_ease = std::clamp(round_half(ease(wps, spw)), 0.0, 100.0);
        const double chapter_grade = std::max(0.0, round_to(grade(wps, spw), 1));
        const double average = round_to(wps, 1);
        averages.push_back(average);
        const Band& band = readability_band(chapter_ease);
        BarRow row = chapter_bar(chapter, digits(w) + "w", std::string(band.label),
                                 {localization::format("FK: {score}", {{"score", shortest(chapter_ease)}}),
                                  localization::format("Grade: {grade}", {{"grade", shortest(chapter_grade)}}),
                                  localization::format("Avg sent: {words}w", {{"words", shortest(average)}})},
                                 chapter_ease / 100.0);
        row.tone = band.tone;
        breakdown.push_back(std::move(row));
        // Distinct words as a whole percentage of all words: 400 distinct out of 1000 gives 40%
        // and a bar filled to 0.4.
        const double share = round_half(double(distinct.size()) * 100.0 / double(w));
        vocabulary.push_back(chapter_bar(chapter, shortest(share) + "%", std::nullopt, {}, share / 100.0));
    }
    // Both ratios fall back to 0 when there are no chapters or no words. The grade formula then
    // gives -15.59, which is raised to 0 and shown as a dash.
    const double wps = total_sentences == 0 ? 0 : double(total_words) / double(total_sentences);
    const double spw = total_words == 0 ? 0 : double(total_syllables) / double(total_words);
    const double book_ease = std::clamp(round_half(ease(wps, spw)), 0.0, 100.0);
    const double book_grade = std::max(0.0, round_to(grade(wps, spw), 1));
    double mean = 0;
    for (double a : averages) mean += a;
    // The plain mean of the chapters' rounded averages, so each rated chapter weighs the same
    // whatever its length. It is not the pooled wps used for the score above. It stays 0, shown as
    // a dash, when no chapter reached 50 words.
    mean = averages.empty() ? 0 : round_to(mean / double(averages.size()), 1);
    // Integer division rounded up: 250 words give 499 / 250 = 1 minute, 251 give 500 / 250 = 2,
    // and 0 words give 0.
    const uint64_t minutes = (total_words + 249) / 250;
    const Band& band = readability_band(book_ease);

    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({
        stat_text(QB_TEXT("Flesch Score"), shortest(book_ease), std::string(band.label), band.tone),
        stat_text(QB_TEXT("Grade Level"), book_grade == 0 ? "—" : shortest(book_grade), QB_TEXT("FK formula"), Tone::ink),
        stat_text(QB_TEXT("Avg Sentence"), mean == 0 ? "—" : shortest(mean), QB_TEXT("words/sentence"), Tone::ink),
        stat_text(QB_TEXT("Reading Time"), digits(minutes), QB_TEXT("minutes @250wpm"), Tone::ink),
    }));
    blocks.push_back(bars_block(QB_TEXT("Per-Chapter Breakdown"), std::move(breakdown)));
    // Empty when each chapter was under 50 words; the block is then left out instead of being
    // shown without rows.
    if (!vocabulary.empty()) blocks.push_back(bars_block(QB_TEXT("Vocabulary Richness"), std::move(vocabulary)));
    return blocks;
}

// Applies the same ease formula as readability_report, but to collapsed_text, with tokens for
// words and any terminator run as a sentence end. The two reports can therefore give different
// scores for one chapter.
std::vector<ReportBlock> difficulty_report(const std::vector<AnalysisChapter>& chapters) {
    std::vector<ColumnBar> columns;
    std::vector<BarRow> rows;
    double sum = 0;
    for (const auto& chapter : chapters) {
        const auto words = tokens(chapter.collapsed_text);
        uint64_t s = 0;
        // Trimming drops the blank pieces that splitting leaves, such as the one after the final
        // full stop.
        for (auto piece : split(sentence_break_re(), chapter.collapsed_text))
            if (!text_helpers::trim_white_space(piece).empty()) ++s;
        uint64_t y = 0;
        for (auto word : words) y += syllables(word);
        // A chapter may have no sentences or no words; the ratio is then 0 instead of a division
        // by zero.
        const double wps = s == 0 ? 0 : double(words.size()) / double(s);
        const double spw = words.empty() ? 0 : double(y) / double(words.size());
        // The exact value goes into the sum and picks the band; rounding is applied only to the
        // figures that are displayed.
        const double e = std::clamp(ease(wps, spw), 0.0, 100.0);
        sum += e;
        const Band& band = difficulty_band(e);
        // The column height is at least 4%, so a chapter with an ease near 0 can still be seen: an
        // ease of 2 is drawn at 0.04, while the number given stays 2.
        columns.push_back(column_number(chapter.id, band.tone,
                                        fill("{}: {} ({})", {chapter.title, count_table::shown_figures(shortest(round_half(e))), localization::text(band.label)}),
                                        round_half(e), std::max(e, 4.0) / 100.0));
        BarRow row = bar(chapter.title, localization::format("avg {words}w/sent", {{"words", shortest(round_half(wps))}}), false, band.tone, 0);
        row.key = chapter.id;
        row.badge = band.label;
        rows.push_back(std::move(row));
    }
    // Each chapter counts equally here, whatever its length, unlike the pooled book score in
    // readability_report.
    const double average = sum / double(chapters.size());
    const Band& band = difficulty_band(average);
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({
        stat_text(QB_TEXT("Avg. ease (0-100)"), shortest(round_half(average)), std::nullopt, band.tone),
        stat(QB_TEXT("Overall level"), band.label, band.tone),
        stat(QB_TEXT("Grade equiv."), band.grade, Tone::ink),
    }));
    blocks.push_back(note_block(std::nullopt,
                                QB_TEXT("Higher ease = simpler reading. Literary fiction: 30-60. Genre fiction: 60-80. "
                                "Children's: 80+."),
                                Tone::muted, NoteStyle::footnote));
    ReportBlock::columns chart;
    chart.title = QB_TEXT("Ease score per chapter");
    chart.columns = std::move(columns);
    blocks.push_back(ReportBlock{std::move(chart)});
    blocks.push_back(bars_block(std::nullopt, std::move(rows)));
    // Five entries for six bands: "Fairly Hard" has no entry of its own because it shares its tone
    // with "Hard".
    blocks.push_back(legend_block({{QB_TEXT("Very Easy"), Tone::success},
                                   {QB_TEXT("Easy"), Tone::success},
                                   {QB_TEXT("Standard"), Tone::info},
                                   {QB_TEXT("Hard"), Tone::warning},
                                   {QB_TEXT("Very Hard"), Tone::danger}},
                                  false));
    return blocks;
}

namespace {

// A class of sentence lengths. most is the inclusive upper bound in words; range is only the text
// shown for it, so the two must be changed together.
struct Bucket {
    const char* label;
    uint64_t most;
    const char* range;
    Tone tone;
};
// Must stay in ascending order, since the search stops at the first bucket that can hold the
// length. The last bound is the largest uint64_t, which guarantees that the search ends inside the
// array.
constexpr Bucket buckets[] = {{QB_TEXT("Very short"), 4, QB_TEXT("1-4w"), Tone::chart3},
                              {QB_TEXT("Short"), 10, QB_TEXT("5-10w"), Tone::chart2},
                              {QB_TEXT("Medium"), 20, QB_TEXT("11-20w"), Tone::chart6},
                              {QB_TEXT("Long"), 35, QB_TEXT("21-35w"), Tone::chart1},
                              {QB_TEXT("Very long"), UINT64_MAX, QB_TEXT("36+w"), Tone::chart4}};

// Tally for one chapter or for the whole book. counts runs parallel to buckets, and its entries
// add up to sentences, since the three fields are updated together.
struct Spread {
    std::array<uint64_t, 5> counts{};
    uint64_t sentences = 0;
    uint64_t words = 0;
};

// Up to 50 points for not leaning on one bucket, plus 10 for each bucket in use. Counts of 2, 4,
// 3, 1, 0 give (1 - 4/10) * 50 + 40 = 70. One bucket alone scores 10, and an even split over all
// five scores 90, the highest possible. Callers must make sure that sentences is not 0.
uint64_t variety_score(const Spread& spread) {
    const uint64_t m = *std::max_element(spread.counts.begin(), spread.counts.end());
    const auto k = std::count_if(spread.counts.begin(), spread.counts.end(), [](uint64_t c) { return c != 0; });
    return static_cast<uint64_t>(
        round_half((1.0 - double(m) / double(spread.sentences)) * 50.0 + 10.0 * double(k)));
}

// Keeps one decimal by rounding at ten times the value: 47 words in 3 sentences is 15.67, then 157
// / 10 = 15.7.
double mean_length(const Spread& spread) {
    return spread.sentences == 0 ? 0 : round_half(double(spread.words) / double(spread.sentences) * 10.0) / 10.0;
}

std::pair<const char*, Tone> variety_rating(uint64_t score) {
    if (score >= 75) return {QB_TEXT("Excellent"), Tone::success};
    if (score >= 55) return {QB_TEXT("Good"), Tone::warning};
    if (score >= 35) return {QB_TEXT("Moderate"), Tone::warning};
    return {QB_TEXT("Low variety"), Tone::danger};
}

}  // namespace

// Sorts each sentence into a length bucket and scores how evenly the buckets are used, per chapter
// and for the book. The book score comes from its own pooled tally and is not an average of the
// chapter scores.
std::vector<ReportBlock> sentence_variety_report(const std::vector<AnalysisChapter>& chapters) {
    Spread book;
    std::vector<BarRow> rows;
    for (const auto& chapter : chapters) {
        Spread spread;
        for (auto piece : split(sentence_end_re(), chapter.collapsed_text)) {
            uint64_t n = 0;
            each_match(word_token_re(), piece, [&](std::string_view) { ++n; });
            // Skips empty pieces and those holding only punctuation, so they neither count as
            // sentences nor land in "Very short".
            if (n == 0) continue;
            // Moves up until the length fits: 12 words pass 4 and 10 and stop at 20, so b is 2,
            // "Medium".
            std::size_t b = 0;
            while (n > buckets[b].most) ++b;
            for (Spread* s : {&spread, &book}) {
                ++s->counts[b];
                ++s->sentences;
                s->words += n;
            }
        }
        const uint64_t score = spread.sentences ? variety_score(spread) : 0;
        // The same limits as variety_rating, as above 74 equals 75 or more for whole numbers.
        // Change both places together, or a chapter's tone will no longer match the book's for an
        // equal score.
        const Tone tone = spread.sentences == 0 || score < 35 ? Tone::danger : score > 74 ? Tone::success : Tone::warning;
        BarRow row = bar(chapter.title, localization::format("{score}/100 · avg {words}w/sentence",
                                              {{"score", digits(score)}, {"words", shortest(mean_length(spread))}}),
                         false, tone, 0);
        row.key = chapter.id;
        // Unused buckets get no segment. A nonzero count also means that sentences is nonzero, so
        // the division is defined, and the fractions of one row add up to 1.
        for (std::size_t b = 0; b < 5; ++b) {
            const uint64_t c = spread.counts[b];
            if (c == 0) continue;
            const double fraction = double(c) / double(spread.sentences);
            row.segments.push_back(BarSegment{std::min(fraction, 1.0), buckets[b].tone,
                                              fill("{}: {}%", {localization::text(buckets[b].label), shortest(round_half(fraction * 100))}),
                                              std::nullopt});
        }
        rows.push_back(std::move(row));
    }
    const uint64_t score = book.sentences ? variety_score(book) : 0;
    const auto [rating, tone] = book.sentences ? variety_rating(score) : std::pair{QB_TEXT("Low variety"), Tone::danger};
    std::vector<BarRow> distribution;
    std::vector<std::pair<std::string, Tone>> legend;
    for (std::size_t b = 0; b < 5; ++b) {
        const uint64_t c = book.counts[b];
        // Each share is rounded on its own, so the five need not add up to 100: three equal thirds
        // show as 33% each, 99 in all.
        const double share = book.sentences ? round_half(double(c) / double(book.sentences) * 100) : 0;
        BarRow row = bar(buckets[b].label, fill("{}% ({})", {shortest(share), digits(c)}), true, buckets[b].tone,
                         share / 100);
        row.badge = buckets[b].range;
        distribution.push_back(std::move(row));
        legend.emplace_back(localization::format("{label} ({range})", {{"label", localization::text(buckets[b].label)},
                                                                        {"range", localization::text(buckets[b].range)}}),
                            buckets[b].tone);
    }
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({
        stat_count(QB_TEXT("Variety score (0-100)"), score, std::nullopt, tone),
        stat(QB_TEXT("Rating"), rating, tone),
        stat_number(QB_TEXT("Avg sentence (words)"), std::nullopt, Tone::ink, mean_length(book)),
        stat_count(QB_TEXT("Total sentences"), book.sentences, std::nullopt, Tone::ink),
    }));
    blocks.push_back(bars_block(QB_TEXT("Overall sentence length distribution"), std::move(distribution)));
    blocks.push_back(bars_block(QB_TEXT("Variety score by chapter"), std::move(rows)));
    blocks.push_back(legend_block(legend, false));
    blocks.push_back(note_block(
        QB_TEXT("Guidance"),
        QB_TEXT("Ideal prose varies sentence length dramatically. Very short sentences create impact. Medium sentences carry "
        "the narrative. Long sentences allow complex thought to unfold. A variety score above 70 means your rhythm is "
        "likely engaging. Under 40 suggests repetitive cadence that may feel monotonous."),
        Tone::muted, NoteStyle::box));
    return blocks;
}

namespace {

// Running totals over content words only: words on the simple list are never added. length is the
// sum of their character lengths, and distinct holds lowercase words.
struct VocabularyCounts {
    uint64_t n = 0;
    uint64_t length = 0;
    uint64_t long_words = 0;
    std::unordered_set<std::string> distinct;
};

// What is shown and scored for a chapter or the book. unique and long_share are whole percentages.
// The zero defaults are the result for text without content words.
struct VocabularyFigures {
    uint64_t unique = 0;
    double average = 0;
    uint64_t long_share = 0;
    uint64_t score = 0;
};

// Blends three figures into a score of 0-100. With 200 words, 120 distinct, 1240 characters and 40
// long words, unique is 60, average 6.2 and long_share 20, so 24 + 21.7 + 5 = 50.7, rounded to 51.
// The score uses the already rounded figures, and an average above 10 characters earns nothing
// more.
VocabularyFigures figures(const VocabularyCounts& counts) {
    if (counts.n == 0) return {};
    VocabularyFigures f;
    const double n = double(counts.n);
    f.unique = static_cast<uint64_t>(round_half(double(counts.distinct.size()) / n * 100));
    f.average = round_half(double(counts.length) / n * 10) / 10;
    f.long_share = static_cast<uint64_t>(round_half(double(counts.long_words) / n * 100));
    f.score = static_cast<uint64_t>(round_half(double(f.unique) * 0.4 + std::min(f.average * 10, 100.0) * 0.35 +
                                               double(f.long_share) * 0.25));
    return f;
}

std::pair<const char*, Tone> vocabulary_level(uint64_t score) {
    if (score >= 70) return {QB_TEXT("Sophisticated"), Tone::ai};
    if (score >= 55) return {QB_TEXT("Varied"), Tone::info};
    if (score >= 40) return {QB_TEXT("Accessible"), Tone::success};
    if (score >= 25) return {QB_TEXT("Simple"), Tone::warning};
    return {QB_TEXT("Very simple"), Tone::warning};
}

}  // namespace

// Collects content words into a chapter tally and a book tally at once, then rates both with
// figures. Book uniqueness is measured across all chapters, so a word used in several of them is
// distinct only once.
std::vector<ReportBlock> vocabulary_report(const std::vector<AnalysisChapter>& chapters) {
    const auto& simple = word_set("HIGH_FREQ_SIMPLE");
    VocabularyCounts book;
    std::vector<std::pair<const AnalysisChapter*, VocabularyFigures>> per_chapter;
    for (const auto& chapter : chapters) {
        VocabularyCounts counts;
        // The text is lowered first so that case variants merge and can match the simple list.
        // Each match is only a view, so it is copied into a string before the sets store it.
        each_match(content_word_re(), text::to_lower(chapter.collapsed_text), [&](std::string_view match) {
            std::string word(match);
            if (simple.contains(word)) return;
            const auto length = count::char_length(word);
            for (VocabularyCounts* c : {&counts, &book}) {
                ++c->n;
                c->length += length;
                c->long_words += length >= 8 ? 1 : 0;
                c->distinct.insert(word);
            }
        });
        // Stores a pointer into the caller's vector, which must stay unchanged until the rows are
        // built below. Chapters without content words are kept, with zero figures.
        per_chapter.emplace_back(&chapter, figures(counts));
    }
    // Also taken when there are chapters but each of their words is on the simple list, so the
    // figures below rest on at least one word.
    if (chapters.empty() || book.n == 0) return {empty_block(QB_TEXT("Write some chapters to analyze vocabulary."))};
    const auto f = figures(book);
    const auto [level, tone] = vocabulary_level(f.score);
    // Starts at 1 so that the division for the chapter bars can't be by zero. Those bars are
    // relative to the best chapter: with scores of 51 and 34 they fill to 1.0 and about 0.67.
    uint64_t max = 1;
    for (const auto& entry : per_chapter) max = std::max(max, entry.second.score);

    auto hinted = [](std::string label, std::string value, double fraction, std::string hint) {
        BarRow row = bar(std::move(label), std::move(value), true, Tone::accent, fraction);
        row.stats.push_back(SubStat{std::move(hint), "", Tone::muted});
        return row;
    };
    // The two percentages fill their bars directly, while word length is measured against 10
    // characters, the same point at which the score stops rewarding it: 6.2 fills 0.62.
    std::vector<BarRow> metric_rows{
        hinted(QB_TEXT("Unique word ratio"), digits(f.unique) + "%", double(f.unique) / 100,
               QB_TEXT("Higher = more variety; >60% is excellent")),
        hinted(QB_TEXT("Avg content word length"), shortest(f.average) + " chars", f.average / 10,
               QB_TEXT("6-8 chars = balanced; <5 may be too simple")),
        hinted(QB_TEXT("Long words (8+ chars)"), digits(f.long_share) + "%", double(f.long_share) / 100,
               QB_TEXT("10-25% is typical literary prose")),
    };
    std::vector<BarRow> rows;
    for (const auto& [chapter, cf] : per_chapter) {
        BarRow row = bar(chapter->title,
                         localization::format("{score} · {unique}% uniq · {average}avg",
                                              {{"score", digits(cf.score)}, {"unique", digits(cf.unique)},
                                               {"average", shortest(cf.average)}}),
                         true, vocabulary_level(cf.score).second, double(cf.score) / double(max));
        row.key = chapter->id;
        rows.push_back(std::move(row));
    }
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block({
        stat_count(QB_TEXT("Sophistication score"), f.score, std::nullopt, tone),
        stat(QB_TEXT("Level"), level, tone),
        stat_text(QB_TEXT("Unique word ratio"), digits(f.unique) + "%", std::nullopt, Tone::ink),
        stat_number(QB_TEXT("Avg word length"), std::nullopt, Tone::ink, f.average),
    }));
    blocks.push_back(bars_block(QB_TEXT("Vocabulary metrics"), std::move(metric_rows)));
    blocks.push_back(bars_block(QB_TEXT("Sophistication by chapter"), std::move(rows)));
    blocks.push_back(note_block(
        QB_TEXT("About vocabulary sophistication"),
        QB_TEXT("Score blends unique-word ratio (40%), average content-word length (35%), and long-word frequency (25%). "
        "Common function words are excluded. Literary fiction scores 55-75; commercial thrillers often score 40-55; "
        "children's fiction scores under 30. There is no ideal score — match your genre and target reader."),
        Tone::muted, NoteStyle::box));
    return blocks;
}

// Builds one of two charts that share a 0-10 scale, three levels and one layout. Only the name
// "prose-rhythm" selects the rhythm chart; any other name gives the complexity chart.
std::vector<ReportBlock> score_chart_report(std::string_view name, const std::vector<AnalysisChapter>& chapters) {
    const bool rhythm = name == "prose-rhythm";
    struct Level {
        const char* label;
        Tone tone;
    };
    // Ordered from the highest scores to the lowest. The position is the level number assigned
    // after scoring, and it also indexes level_counts and the cards, so the order must not change
    // alone.
    const std::array<Level, 3> table = rhythm ? std::array<Level, 3>{{{QB_TEXT("Varied"), Tone::success},
                                                                       {QB_TEXT("Moderate"), Tone::warning},
                                                                       {QB_TEXT("Monotone"), Tone::danger}}}
                                              : std::array<Level, 3>{{{QB_TEXT("Literary"), Tone::ai},
                                                                       {QB_TEXT("Moderate"), Tone::info},
                                                                       {QB_TEXT("Accessible"), Tone::success}}};
    // Holds one chapter's result until the highest score is known, since column heights depend on
    // it. chapter points into the caller's vector and is not owned.
    struct Scored {
        const AnalysisChapter* chapter;
        double score;
        std::size_t level;
        std::vector<SubStat> figures;
    };
    std::vector<Scored> scored;
    std::array<uint64_t, 3> level_counts{};
    // Begins at 1 so that heights can be divided by it even when all chapters score 0.
    double max = 1;
    for (const auto& chapter : chapters) {
        Scored entry{&chapter, 0, 0, {}};
        if (rhythm) {
            std::vector<uint64_t> lengths;
            for (auto piece : split(sentence_break_re(), chapter.collapsed_text)) {
                const auto n = tokens(piece).size();
                if (n > 0) lengths.push_back(n);
            }
            double mean = 0, deviation = 0;
            if (!lengths.empty()) {
                for (auto n : lengths) mean += double(n);
                mean /= double(lengths.size());
                // Population standard deviation: the squared distances are divided by the number
                // of sentences, so a single sentence gives 0 and not a division by zero.
                for (auto n : lengths) deviation += (double(n) - mean) * (double(n) - mean);
                deviation = std::sqrt(deviation / double(lengths.size()));
                // A deviation of 8 words earns the full 10 points. Sentences of 4, 12 and 20 words
                // have a mean of 12 and a deviation of 6.53, giving 8.16, rounded to 8. Without
                // sentences the score stays 0.
                entry.score = std::min(10.0, round_half(deviation * 0.125 * 10));
            }
            const auto shorter = std::count_if(lengths.begin(), lengths.end(), [](uint64_t n) { return n < 8; });
            const auto longer = std::count_if(lengths.begin(), lengths.end(), [](uint64_t n) { return n > 30; });
            entry.figures = {SubStat{shortest(round_half(mean)), QB_TEXT("Avg words"), Tone::ink},
                             SubStat{digits(shorter), QB_TEXT("Short (<8)"), Tone::success},
                             SubStat{digits(longer), QB_TEXT("Long (>30)"), Tone::danger}};
        } else {
            const auto pieces = tokens(chapter.collapsed_text);
            std::unordered_set<std::string> distinct;
            uint64_t characters = 0;
            for (auto token : pieces) {
                // Length and distinctness are taken from what letters_only leaves of the token,
                // while the divisor below is still the full number of tokens. The length must be
                // read before the word is moved into the set.
                std::string word = count::letters_only(token, "");
                characters += count::char_length(word);
                distinct.insert(std::move(word));
            }
            const double n = double(pieces.size());
            const double average = pieces.empty() ? 0 : double(characters) / n;
            const double ratio = pieces.empty() ? 0 : double(distinct.size()) / n;
            // Word length gives 2 points for each character above an average of 3, and the share
            // of distinct words gives up to 2 more. An average of 5 with a ratio of 0.5 yields 4 +
            // 1 = 5, the middle level. Averages of 3 or less add nothing.
            entry.score = std::min(10.0, round_half(8 * std::max(0.0, (average - 3) * 0.25) + 2 * ratio));
            entry.figures = {SubStat{shortest(round_half(average * 10) / 10), QB_TEXT("Avg word length"), Tone::ink},
                             SubStat{shortest(round_half(ratio * 100)) + "%", QB_TEXT("Unique words"), Tone::info}};
        }
        // 7 and above is the first level, 4 to 6 the second and anything lower the third. Scores
        // are already whole numbers here.
        entry.level = entry.score >= 7 ? 0 : entry.score >= 4 ? 1 : 2;
        ++level_counts[entry.level];
        max = std::max(max, entry.score);
        scored.push_back(std::move(entry));
    }
    std::vector<ColumnBar> columns;
    std::vector<BarRow> rows;
    for (const auto& entry : scored) {
        ReportDetail detail;
        detail.stats = entry.figures;
        const auto& level = table[entry.level];
        // Smallest column height, so low scores remain visible. A rhythm score of 0 gets half the
        // usual minimum, which sets it apart from low scores above 0.
        const double least = rhythm && entry.score == 0 ? 0.04 : 0.08;
        const std::string tooltip = rhythm ? localization::format("{title}: rhythm {score}/10",
                                                                  {{"title", entry.chapter->title}, {"score", count_table::shown_figures(shortest(entry.score))}})
                                           : fill("{}: {}/10", {entry.chapter->title, count_table::shown_figures(shortest(entry.score))});
        ColumnBar column = column_number(entry.chapter->id, level.tone, tooltip, entry.score,
                                         std::max(entry.score / max, least));
        // The column takes a copy because the same detail is moved into the row below; the copy
        // has to come first.
        column.detail = detail;
        columns.push_back(std::move(column));
        BarRow row = bar_text(entry.chapter->title, level.label, level.tone);
        row.key = entry.chapter->id;
        row.detail = std::move(detail);
        rows.push_back(std::move(row));
    }
    std::vector<ReportStat> cards;
    for (std::size_t i = 0; i < 3; ++i)
        cards.push_back(stat_count(table[i].label, level_counts[i], std::nullopt, table[i].tone));
    std::vector<ReportBlock> blocks;
    blocks.push_back(stats_block(std::move(cards)));
    blocks.push_back(columns_block(rhythm ? QB_TEXT("Rhythm score per chapter (sentence length variance)")
                                          : QB_TEXT("Complexity score per chapter"),
                                   "chapter", std::move(columns)));
    ReportBlock::bars bars;
    // The same group name as the columns block above, and both sets of entries carry the chapter
    // id, so keep the two in step.
    bars.group = "chapter";
    bars.rows = std::move(rows);
    blocks.push_back(ReportBlock{std::move(bars)});
    blocks.push_back(note_block(std::nullopt,
                                rhythm ? QB_TEXT("Rhythm score is based on standard deviation of sentence lengths. Higher = "
                                         "more varied = better rhythm.")
                                       : QB_TEXT("Literary = long, diverse vocabulary. Accessible = shorter, repeated words. "
                                         "Neither is better — match your genre."),
                                Tone::muted, NoteStyle::footnote));
    return blocks;
}

// Rounds to whole minutes before choosing the form, so 59.6 becomes 60 and reads "1h", never "60
// min". 125 minutes read "2h 5min", and anything under one minute is not rounded but shown as "< 1
// min".
std::string reading_duration(double minutes) {
    if (minutes < 1) return localization::text("< 1 min");
    const auto m = static_cast<uint64_t>(round_half(minutes));
    if (m < 60) return localization::format("{minutes} min", {{"minutes", digits(m)}});
    const uint64_t h = m / 60, r = m % 60;
    return r == 0 ? localization::format("{hours}h", {{"hours", digits(h)}})
                  : localization::format("{hours}h {minutes}min", {{"hours", digits(h)}, {"minutes", digits(r)}});
}

std::vector<ReportBlock> reading_time_report(const std::vector<AnalysisChapter>& chapters, const Inputs& inputs) {
    // The "wpm" input wins over "preset", and 238 is used when neither is given.
    std::string preset = "238";
    if (const auto wpm = inputs.find("wpm"); wpm != inputs.end()) preset = wpm->second;
    else if (const auto old = inputs.find("preset"); old != inputs.end()) preset = old->second;
    const std::string custom = input_or(inputs, "custom", "");
    // A custom speed that parses takes precedence over the preset. If neither parses, 238 remains
    // in force.
    uint32_t speed = 238;
    const auto custom_speed = parse_leading_number(custom);
    if (custom_speed) speed = *custom_speed;
    else if (const auto preset_speed = parse_leading_number(preset)) speed = *preset_speed;

    uint64_t words = 0, largest = 0;
    for (const auto& chapter : chapters) {
        words += chapter.word_count;
        largest = std::max(largest, chapter.word_count);
    }
    // Bars are scaled to the longest chapter, but to no less than the words read in one minute. At
    // 238 wpm, a book whose longest chapter has 119 words shows that bar half full.
    const double top = double(std::max<uint64_t>(largest, speed));
    std::vector<BarRow> rows;
    for (const auto& chapter : chapters)
        rows.push_back(chapter_bar(chapter,
                                   localization::format("{time} · {words}w",
                                                        {{"time", reading_duration(double(chapter.word_count) / speed)},
                                                         {"words", localization::format_count(chapter.word_count)}}),
                                   std::nullopt, {}, double(chapter.word_count) / top));
    ReportStat total = stat_text(localization::format("Total reading time @ {speed} wpm", {{"speed", digits(speed)}}),
                                 reading_duration(double(words) / speed), std::nullopt, Tone::accent);
    total.wide = true;

    std::vector<ReportBlock> blocks;
    // With a custom speed in force the selection is empty, which matches none of the three
    // options, so no preset appears chosen.
    auto choice = choice_block("wpm", QB_TEXT("Reading speed"), custom_speed ? std::string() : preset,
                               {{"150", QB_TEXT("Slow (150 wpm) — Careful reader, dense prose")},
                                {"238", QB_TEXT("Average (238 wpm) — Typical adult reader")},
                                {"350", QB_TEXT("Fast (350 wpm) — Experienced, fast reader")}});
    std::get<ReportBlock::choice>(choice.value).style = ChoiceStyle::buttons;
    blocks.push_back(std::move(choice));
    auto field = field_block("custom", custom, "wpm", FieldKind::number);
    // A reference into field, so the prefix and suffix must be set before field is moved into
    // blocks.
    auto& f = std::get<ReportBlock::field>(field.value);
    f.prefix = QB_TEXT("Custom:");
    f.suffix = QB_TEXT("words per minute");
    blocks.push_back(std::move(field));
    blocks.push_back(stats_block({std::move(total),
                                  stat_text(QB_TEXT("Total words"), localization::format_count(words), std::nullopt, Tone::ink),
                                  stat_count(QB_TEXT("Chapters"), chapters.size(), std::nullopt, Tone::ink)}));
    // The factor 0.125 is one eighth, for the 8 sessions named in the text. 80,000 words at 250
    // wpm take 320 minutes, so 40 min per session, and make 320 pages of 250 words or 267 of 300.
    blocks.push_back(note_block(
        std::nullopt,
        localization::format("~{short} pages (250 words/page) · ~{long} pages (300 words/page) · ~{session} per reading "
                             "session (if 8 sessions)",
                             {{"short", shortest(round_half(double(words) / 250))},
                              {"long", shortest(round_half(double(words) / 300))},
                              {"session", reading_duration(double(words) / speed * 0.125)}}),
        Tone::muted, NoteStyle::plain));
    blocks.push_back(bars_block(QB_TEXT("Per-chapter reading time"), std::move(rows)));
    blocks.push_back(note_block(
        std::nullopt,
        QB_TEXT("Reading speed varies widely. Researchers estimate average adult silent reading at 200-300 wpm for fiction. "
        "Dense literary prose or complex world-building may read closer to 150-200 wpm. These estimates are useful for "
        "setting chapter length targets, not precise predictions."),
        Tone::muted, NoteStyle::footnote));
    return blocks;
}

}  // namespace quenbar::analysis::metrics
