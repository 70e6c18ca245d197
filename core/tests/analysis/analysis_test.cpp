/*
 * Tests the manuscript reports, from the counting of words and sentences up to finished report
 * blocks and their translation. chapter() builds a book chapter from plain text by way of HTML and
 * the document model, a report function turns chapters and inputs into a list of blocks, and
 * block<T>() picks one by position and type. Positions are therefore part of what the tests fix: a
 * block added, dropped or moved breaks them. The display language is shared state, so the test
 * that changes it sets it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "analysis/count.h"
#include "analysis/metrics.h"
#include "analysis/mod.h"
#include "text/document.h"
#include "text/editor_text.h"
#include "text/html.h"
#include "localization/localization.h"
#include "analysis/proofread.h"

namespace quenbar::analysis {
namespace {

using metrics::Inputs;

// A chapter of one paragraph per line.
AnalysisChapter chapter(const std::string& text, std::string title = "One", std::string id = "c1",
                        std::optional<uint64_t> stored = std::nullopt) {
    std::string html;
    std::size_t start = 0;
    // The comparison includes the end of the text, so an empty text still gives one empty
    // paragraph, and so does a final line feed. Escaping keeps a line such as "<>" as text where
    // it would otherwise be read as markup.
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        html += "<p>" + html::escape_text(text.substr(start, end - start)) + "</p>";
        start = end + 1;
    }
    AnalysisChapter c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.document = document::from_html(html);
    c.plain_text = document::plain_text(c.document);
    c.collapsed_text = editor_text::collapse_whitespace(c.plain_text);
    // A stored count replaces the real one, which lets a test claim 80000 words for a chapter that
    // holds one. Without it the count comes from the collapsed text, so that must be filled in
    // first.
    c.word_count = stored.value_or(count::word_count(c.collapsed_text));
    return c;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Returns a reference into the list, so the list must outlive it. A wrong position or type throws,
// which fails the test at that point instead of reading another block.
template <typename T>
const T& block(const std::vector<ReportBlock>& blocks, std::size_t i) {
    return std::get<T>(blocks.at(i).value);
}

std::vector<std::string> strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

TEST(AnalysisUnits, WordsAndSentences) {
    // An apostrophe or a decimal point inside a word keeps it whole, a hyphen splits it, and
    // dashes or stars on their own give no word.
    EXPECT_EQ(strings(count::words("It's 3.5 well-known — * *")),
              (std::vector<std::string>{"It's", "3.5", "well", "known"}));
    EXPECT_TRUE(count::words("").empty());
    EXPECT_TRUE(count::sentences("").empty());
    // Sentences keep the white space after them, and a loose dash joins the sentence before it.
    // The pieces put together give the text back.
    EXPECT_EQ(strings(count::sentences("He ran. She sat! — ")), (std::vector<std::string>{"He ran. ", "She sat! — "}));
    EXPECT_EQ(strings(count::words("Café в Москве")), (std::vector<std::string>{"Café", "в", "Москве"}));
}

TEST(AnalysisUnits, PaceMixRatesAndNumbers) {
    struct Case {
        const char* text;
        uint64_t d, a, s;
    };
    for (const Case& c : std::vector<Case>{{"", 0, 0, 0},
                                           {"He ran. She sighed.", 0, 50, 50},
                                           {"She said, \u201CGo.\u201D He ran.", 100, 0, 0},
                                           {"Unsaid.", 100, 0, 0},
                                           {"Rant.", 0, 0, 100},
                                           {"Quiet. \u2014 No.", 0, 0, 100},
                                           {"\u2014No.", 100, 0, 0}}) {
        const auto mix = count::pace_mix(c.text);
        EXPECT_EQ((std::vector<uint64_t>{mix.dialogue, mix.action, mix.description}), (std::vector<uint64_t>{c.d, c.a, c.s}))
            << c.text;
    }
    // The rate is count / total * scale, to one decimal: 3 / 2000 * 1000 = 1.5. A whole result
    // drops its decimal, and a total of zero gives "0" where a division would fail.
    EXPECT_EQ(count::rate_text(3, 2000, 1000), "1.5");
    EXPECT_EQ(count::rate_text(2, 1000, 1000), "2");
    EXPECT_EQ(count::rate_text(1, 3, 1), "0.3");
    EXPECT_EQ(count::rate_text(5, 0, 1), "0");
    EXPECT_EQ(count::shortest(0.25), "0.25");
    EXPECT_EQ(count::shortest(12.0), "12");
    EXPECT_EQ(count::shortest(-0.0), "0");
    EXPECT_EQ(count::round_half(33.5), 34);
    // Words with equal counts keep the order of first appearance, so "b" comes before "a".
    const auto frequencies = count::word_frequencies({"b", "a", "b", "a", "c"});
    EXPECT_EQ(frequencies, (std::vector<std::pair<std::string, uint64_t>>{{"b", 2}, {"a", 2}, {"c", 1}}));
}

TEST(AnalysisUnits, ParagraphCountsSkipBreaksAndHeadings) {
    auto c = chapter("One two.\n* * *\n###\n• • •\n<>\n" + repeat("* ", 21) + "*\n   ");
    // chapter() makes paragraphs only, so the heading is added by hand. If it were counted, a
    // further 2 would appear. Of the lines without words, one stays in the result as 0 and the
    // others drop out.
    c.document.blocks.push_back(DocBlock{BlockType{BlockType::heading{1}}, {}, {TextRun{"A heading", {}}}});
    EXPECT_EQ(count::paragraph_word_counts(c.document), (std::vector<uint64_t>{2, 0}));
}

TEST(AnalysisUnits, FillerStep) {
    std::array<uint64_t, 19> totals{};
    // Text that must not count stands beside text that must: "adjust", "justice" and "Every"
    // contain list words, and "kind  of" has two spaces. Results come in the order of the word
    // list, not of the text, so "really" precedes "very".
    const std::string first = "Just JUST just. Every adjust justice. very really. kind  of kind of Sort of";
    count::FillerWalk walk{0, first, &totals};
    std::vector<std::pair<std::string, uint64_t>> found;
    while (auto pair = count::filler_word_step(walk)) found.push_back(*pair);
    EXPECT_EQ(found, (std::vector<std::pair<std::string, uint64_t>>{
                         {"just", 3}, {"really", 1}, {"very", 1}, {"kind of", 1}, {"sort of", 1}}));
    // A finished walk stays finished when it is stepped again.
    EXPECT_FALSE(count::filler_word_step(walk));
    const std::string second = "justé just";
    count::FillerWalk next{0, second, &totals};
    while (count::filler_word_step(next)) {
    }
    // The totals run on across walks: 3 from the first text and 2 from the second. "justé" counts
    // because the letter é does not continue a word for this search.
    EXPECT_EQ(totals[0], 5u);
}

TEST(AnalysisUnits, LeadingNumbersAndBuilders) {
    // Leading spaces, plus signs and trailing letters are tolerated, but the number must be
    // positive and fit the range, so "0" and eleven nines give nothing.
    EXPECT_EQ(metrics::parse_leading_number("  ++300wpm"), 300u);
    for (const char* text : {"wpm", "-300", "0", "99999999999", ""}) EXPECT_FALSE(metrics::parse_leading_number(text)) << text;
    // Fractions are held between 0 and 1, and a bar without a fill has no fraction at all, which
    // differs from a fraction of 0.
    EXPECT_EQ(metrics::bar("x", "v", true, Tone::ink, 1.7).fraction, 1.0);
    EXPECT_EQ(metrics::bar("x", "v", true, Tone::ink, -0.2).fraction, 0.0);
    EXPECT_FALSE(metrics::bar("x", "v", false, Tone::ink, 0.5).fraction);
    EXPECT_EQ(metrics::stat_number("l", std::nullopt, Tone::ink, 12.0).value, "12");
    EXPECT_EQ(metrics::stat_count("l", 1234567, std::nullopt, Tone::ink).value, "1234567");
    const auto row = metrics::chapter_bar(chapter("x"), "v", std::nullopt, {"a", "b"}, 0.5);
    ASSERT_TRUE(row.detail);
    EXPECT_EQ(row.detail->lines, (std::vector<ReportLine>{{"a", false}, {"b", false}}));
    // The builder keeps a selection that is not among its options. A report that wants a fallback
    // must choose it before the call.
    const auto choice = metrics::choice_block("top", "Top", "75", {{"50", "Top 50"}});
    EXPECT_EQ(block<ReportBlock::choice>({choice}, 0).selected, "75");
}

TEST(AnalysisWordLists, TablesAndMissingKeys) {
    EXPECT_EQ(metrics::telling_patterns().size(), 11u);
    EXPECT_EQ(metrics::telling_patterns().front().first, "felt [emotion]");
    EXPECT_FALSE(metrics::word_set("STOP_WORDS").contains("The"));
    EXPECT_TRUE(metrics::word_set("STOP_WORDS").contains("the"));
    // The lists are looked up by name and kind. Asking for a pattern table as a word set, or the
    // reverse, is a programming error and throws instead of giving an empty list.
    EXPECT_THROW(metrics::word_set("TELLING_PATTERNS"), std::logic_error);
    EXPECT_THROW(metrics::list_pattern("STOP_WORDS"), std::logic_error);
    const std::string text = "Like a storm and like a café";
    const auto& simile = metrics::list_pattern("SIMILE_RE");
    const auto first = simile.find_whole(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(text.substr(first->start, first->end - first->start), "Like a storm");
    // The second search starts where the first ended, yet its positions still count from the start
    // of the text, as the substr below relies on. The match ends before é, because that letter
    // does not count as part of a word in this pattern.
    const auto second = simile.find_whole(text, first->end);
    ASSERT_TRUE(second);
    EXPECT_EQ(text.substr(second->start, second->end - second->start), "like a caf");
}

TEST(AnalysisReadability, SyllablesAndShortChapters) {
    struct Case {
        const char* word;
        uint64_t syllables;
    };
    // The count follows spelling rules, not a dictionary: "beautiful" gives 4 and "stated" 1. A
    // word without vowels still gives 1, so a word never adds zero.
    for (const Case& c : std::vector<Case>{{"the", 1}, {"cat", 1}, {"reading", 2}, {"beautiful", 4}, {"yes", 1},
                                           {"stated", 1}, {"rhythm", 1}, {"xkcd", 1}})
        EXPECT_EQ(metrics::syllables(c.word), c.syllables) << c.word;

    // A report on no chapters still has its cards, with dashes where there is nothing to average,
    // but lacks the third block that a measured chapter brings.
    const auto empty = metrics::readability_report({});
    const auto& cards = block<ReportBlock::stats>(empty, 0).cards;
    EXPECT_EQ(cards[0].value, "100");
    EXPECT_EQ(cards[0].detail, "Very Easy");
    EXPECT_EQ(cards[1].value, "—");
    EXPECT_EQ(cards[2].value, "—");
    EXPECT_EQ(cards[3].value, "0");
    EXPECT_EQ(empty.size(), 2u);

    // The first chapter has 49 words and is too short to score; the second has 251. The short one
    // still counts towards the 300 words in all, and 300 / 250 = 1.2 minutes is rounded up to 2.
    // It is left out of the bars in the third block.
    const auto report = metrics::readability_report(
        {chapter(repeat("word ", 48) + "end.", "Short", "s"), chapter(repeat("word ", 250) + "end.", "Long", "l")});
    const auto& rows = block<ReportBlock::bars>(report, 1).rows;
    EXPECT_EQ(rows[0].value, "Too short to analyze");
    EXPECT_EQ(rows[1].value, "251w");
    EXPECT_EQ(block<ReportBlock::stats>(report, 0).cards[3].value, "2");  // 300 words at 250 a minute
    EXPECT_EQ(block<ReportBlock::bars>(report, 2).rows.size(), 1u);
}

TEST(AnalysisReadability, DifficultyColumnsKeepTheirFloor) {
    const auto blocks = metrics::difficulty_report({chapter(repeat("incomprehensibility ", 40))});
    const auto& column = block<ReportBlock::columns>(blocks, 2).columns.at(0);
    EXPECT_EQ(column.value, "0");
    // The score is 0, but the column is drawn at 0.04 so that it does not vanish.
    EXPECT_DOUBLE_EQ(column.fraction, 0.04);
    EXPECT_EQ(block<ReportBlock::legend>(blocks, 4).items.size(), 5u);
}

TEST(AnalysisPacing, BandsAndTooltips) {
    // The text has no words although three are stored, so the report must cope with a chapter
    // where nothing can be classed. All three segments remain, at 0% and without labels, and with
    // a single chapter both ends of the axis name it.
    const auto blocks = metrics::pacing_report({chapter("...", "Dots", "d", 3)});
    const auto& row = block<ReportBlock::bars>(blocks, 2).rows.at(0);
    EXPECT_EQ(row.badge, "Slow");
    ASSERT_EQ(row.segments.size(), 3u);
    EXPECT_EQ(row.segments[0].tooltip, "Dialogue: 0%");
    EXPECT_FALSE(row.segments[0].label);
    const auto& flow = block<ReportBlock::columns>(blocks, 4);
    EXPECT_EQ(flow.axisStart, "Ch 1");
    EXPECT_EQ(flow.axisEnd, "Ch 1");
    EXPECT_DOUBLE_EQ(flow.columns[0].fraction, 0.25);
    EXPECT_EQ(flow.columns[0].value, "");
}

TEST(AnalysisDialogue, QuotationScan) {
    struct Case {
        const char* text;
        uint64_t dialogue, prose;
    };
    // The quotation is one string of 2001 letters, too long to be taken as speech, so it falls to
    // prose as one word and "b" makes two. The string is a named local because the table below
    // stores only a pointer to its characters.
    const std::string too_long = "\"" + repeat("a", 2001) + "\" b";
    // Words are split at spaces here, so the empty pair of quotes counts as a fourth prose word in
    // the second case. Curly and straight marks may close each other, as in the fourth, and
    // quotations that touch are still read as two.
    for (const Case& c : std::vector<Case>{{"No quotes here.", 0, 3},
                                           {"He said \"\" twice", 0, 4},
                                           {"Word,\u201CHi there\u201D he said.", 2, 3},
                                           {"\u201COne\" and \"two\u201D", 2, 1},
                                           {"\"A\"\"B\"", 2, 0},
                                           {too_long.c_str(), 0, 2}}) {
        const auto words = metrics::quotation_scan(c.text);
        EXPECT_EQ(words.dialogue, c.dialogue) << c.text;
        EXPECT_EQ(words.prose, c.prose) << c.text;
    }
    const auto blocks = metrics::dialogue_report({chapter("\"Hi\" he said.")});
    EXPECT_EQ(block<ReportBlock::bars>(blocks, 3).rows[0].segments[0].tooltip, "Dialogue: 1 word");
}

TEST(AnalysisSentences, BucketsAndScores) {
    const auto blocks = metrics::sentence_variety_report({chapter("Wait... what?")});
    EXPECT_EQ(block<ReportBlock::stats>(blocks, 0).cards[3].value, "2");
    // Five sentences of 1, 5, 11, 21 and 36 words, which is varied enough for a score of 90. The
    // first sample shows that an ellipsis ends one sentence, not three.
    const auto varied = metrics::sentence_variety_report(
        {chapter("A. " + repeat("b ", 5) + ". " + repeat("c ", 11) + ". " + repeat("d ", 21) + ". " + repeat("e ", 36) + ".")});
    EXPECT_EQ(block<ReportBlock::stats>(varied, 0).cards[0].value, "90");
    EXPECT_EQ(block<ReportBlock::stats>(varied, 0).cards[1].value, "Excellent");
    const auto cafe = metrics::sentence_variety_report({chapter("Café crème brûlée.")});
    EXPECT_EQ(block<ReportBlock::bars>(cafe, 1).rows[0].value, "100% (1)");  // three words, not six
}

TEST(AnalysisFlags, PassiveVoiceSpans) {
    struct Case {
        const char* text;
        std::size_t spans;
    };
    // "was finished" reads as a state and is not flagged, even with "off" after it. The helper
    // verb may be in capitals or have "had" before it, and each match gives its own span.
    for (const Case& c : std::vector<Case>{{"The door was taken.", 1}, {"It had been handed over.", 1},
                                           {"She was finished.", 0}, {"She was finished off.", 0},
                                           {"It WAS TAKEN and was stolen.", 2}, {"", 0}})
        EXPECT_EQ(proofread::passive_voice_spans(c.text).size(), c.spans) << c.text;
    const auto blocks = metrics::flag_density_report({chapter("It was taken. " + repeat("word ", 7), "P", "p", 3)},
                                                     metrics::FlagMode::passive);
    EXPECT_EQ(block<ReportBlock::bars>(blocks, 1).rows[0].value, "100% (1 found)");
}

TEST(AnalysisFlags, TellingChipsAndMore) {
    // 31 matches, one more than the chips a group shows, so the last is folded into "+1 more".
    const auto blocks = metrics::flag_density_report({chapter(repeat("She felt sad. ", 31), "T", "t", 2000)},
                                                     metrics::FlagMode::telling);
    const auto& row = block<ReportBlock::bars>(blocks, 2).rows.at(0);
    ASSERT_TRUE(row.detail);
    EXPECT_EQ(row.detail->groups[0].chips.size(), 30u);
    EXPECT_EQ(row.detail->groups[0].more, "+1 more");
    EXPECT_EQ(block<ReportBlock::bars>(blocks, 1).title, "Most common telling patterns");
}

TEST(AnalysisSensory, UnderusedSensesAndScripts) {
    // Sight takes 90 of 100 hits and hearing 10. The other three senses have none and are named in
    // the note.
    const auto blocks = metrics::sensory_report({chapter(repeat("saw ", 90) + repeat("heard ", 10))});
    EXPECT_EQ(block<ReportBlock::note>(blocks, 2).text,
              "Consider adding more smell, taste, touch details to create a richer, more immersive world.");
    const auto none = metrics::sensory_report({chapter("Nothing here at all, café.")});
    // Without hits the note is left out and the blocks after it move up, so position 2 now holds
    // the bars.
    EXPECT_EQ(none.size(), 4u);
    EXPECT_EQ(block<ReportBlock::bars>(none, 2).rows[0].value, "0 sensory hits");
}

TEST(AnalysisReadingTime, DurationsAndInputs) {
    struct Duration {
        double minutes;
        const char* text;
    };
    // The test for less than a minute comes before rounding: 0.99 would otherwise round to 1.
    // Longer times round first and are then split, so 59.5 becomes 60 and reads "1h" rather than
    // "60 min". Zero minutes are not written.
    for (const Duration& d : std::vector<Duration>{
             {0.99, "< 1 min"}, {1.49, "1 min"}, {59.5, "1h"}, {90, "1h 30min"}, {120, "2h"}, {61, "1h 1min"}})
        EXPECT_EQ(metrics::reading_duration(d.minutes), d.text) << d.minutes;
    struct Case {
        Inputs inputs;
        const char* label;
        const char* selected;
    };
    const auto book = std::vector<AnalysisChapter>{chapter("words", "Long", "l", 80000)};
    // A usable custom speed wins over the chosen one and leaves no option selected. A custom value
    // that is not a positive number is passed over. "fast" is no speed, so 238 is used, yet it is
    // still reported as the selection. "preset" works like "wpm".
    for (const Case& c : std::vector<Case>{{{}, "Total reading time @ 238 wpm", "238"},
                                           {{{"custom", "300"}, {"wpm", "150"}}, "Total reading time @ 300 wpm", ""},
                                           {{{"custom", "abc"}, {"wpm", "350"}}, "Total reading time @ 350 wpm", "350"},
                                           {{{"custom", "0"}, {"wpm", "350"}}, "Total reading time @ 350 wpm", "350"},
                                           {{{"wpm", "fast"}}, "Total reading time @ 238 wpm", "fast"},
                                           {{{"preset", "150"}}, "Total reading time @ 150 wpm", "150"}}) {
        const auto blocks = metrics::reading_time_report(book, c.inputs);
        EXPECT_EQ(block<ReportBlock::stats>(blocks, 2).cards[0].label, c.label);
        EXPECT_EQ(block<ReportBlock::choice>(blocks, 0).selected, c.selected);
    }
    // 80000 / 238 = 336.1 minutes, or 5h 36min. The pages are 80000 / 250 = 320 and 80000 / 300 =
    // 266.7, rounded to 267, and 336.1 / 8 gives the 42 minutes of a session.
    const auto blocks = metrics::reading_time_report(book, {});
    EXPECT_EQ(block<ReportBlock::stats>(blocks, 2).cards[0].value, "5h 36min");
    EXPECT_EQ(block<ReportBlock::note>(blocks, 3).text,
              "~320 pages (250 words/page) · ~267 pages (300 words/page) · ~42 min per reading session (if 8 sessions)");
    const auto small = metrics::reading_time_report({chapter("w", "S", "s", 100)}, {});
    // 100 words take 0.42 of a minute. Although this is the only chapter and so the longest, its
    // bar is measured against a whole minute and does not fill the row.
    EXPECT_DOUBLE_EQ(*block<ReportBlock::bars>(small, 4).rows[0].fraction, 100.0 / 238.0);
}

TEST(AnalysisLines, PickedLines) {
    // 130 letters without an end mark force a cut. The opening keeps the first 120 and the closing
    // the last 120, each with an ellipsis on the cut side; first_line allows 130 and adds none.
    // Exactly 120 letters are not cut.
    const std::string unmarked = repeat("abcdefghij", 13);
    EXPECT_EQ(metrics::first_line(unmarked), unmarked.substr(0, 130));
    EXPECT_EQ(metrics::opening_line(unmarked), unmarked.substr(0, 120) + "\u2026");
    EXPECT_EQ(metrics::closing_line(unmarked), "\u2026" + unmarked.substr(10));
    EXPECT_EQ(metrics::opening_line(unmarked.substr(0, 120)), unmarked.substr(0, 120));
    // A very short sentence is not enough by itself: the opening runs on into the next one, and
    // the closing passes over "Go!" to the sentence before. Words after the last end mark are
    // ignored.
    EXPECT_EQ(metrics::opening_line("Go. Then the long part came."), "Go. Then the long part came.");
    EXPECT_EQ(metrics::closing_line("The long sentence ends here. Go!"), "The long sentence ends here.");
    EXPECT_EQ(metrics::closing_line("A whole sentence. trailing words"), "A whole sentence.");
    // The two functions differ on an ellipsis: first_line stops at the first mark, while
    // opening_line takes the run of marks.
    EXPECT_EQ(metrics::first_line("Welcome... then."), "Welcome.");
    EXPECT_EQ(metrics::opening_line("Welcome... then."), "Welcome...");
    EXPECT_EQ(metrics::first_line("!x"), "!");

    // Nine words and a last one make 10, which still counts as short. The "long" filter therefore
    // leaves nothing, but the choice stays in front of the empty block so that another filter can
    // be picked.
    const auto blocks = metrics::lines_report("opening-lines", {chapter(repeat("w ", 9) + "w.")}, {{"filter", "long"}});
    EXPECT_EQ(block<ReportBlock::empty>(blocks, 1).text, "No lines match this filter.");
    EXPECT_EQ(block<ReportBlock::choice>(blocks, 0).options[1].label, "Short ≤10w (1)");
    const auto lines = metrics::lines_report("lines", {chapter("Hello there, friend.")}, {{"view", "Closing"}});
    EXPECT_EQ(block<ReportBlock::choice>(lines, 0).selected, "Closing");
    EXPECT_EQ(block<ReportBlock::quotes>(lines, 2).cards[0].number, "01");
}

TEST(AnalysisDialogueTags, BookismsAndAdverbTags) {
    // "Exclaimed" with a capital and no comma before it is not among the four tags counted, while
    // "SAID QUICKLY" in capitals does count as an adverb tag. The chips list each verb once,
    // however often it is used.
    const auto blocks = metrics::dialogue_tags_report(
        {chapter("\"No,\" exclaimed Ann. \"Yes,\" said Bo. \"Go\" Exclaimed. \"Hi,\" whispered softly. "
                 "\"Go,\" exclaimed Ann. \"Go,\" exclaimed Ann. SAID QUICKLY."),
         chapter("", "Empty", "e", 0)});
    const auto& cards = block<ReportBlock::stats>(blocks, 0).cards;
    EXPECT_EQ(cards[1].value, "4");  // three exclaimed and one whispered
    EXPECT_EQ(cards[2].value, "2");  // whispered softly, SAID QUICKLY
    EXPECT_EQ(cards[0].tone, Tone::danger);
    const auto& rows = block<ReportBlock::bars>(blocks, 2).rows;
    EXPECT_EQ(rows[0].detail->groups[0].chips, (std::vector<std::string>{"exclaimed", "whispered"}));
    EXPECT_EQ(rows[1].detail->empty, "No issues in this chapter.");
}

TEST(AnalysisVocabulary, EveryScriptCounts) {
    const auto blocks = metrics::vocabulary_report({chapter("café café thé")});
    // Two different words out of three give 67%. The average length is (4 + 4 + 3) / 3 = 3.7 in
    // characters; bytes would give 4.7.
    EXPECT_EQ(block<ReportBlock::stats>(blocks, 0).cards[2].value, "67%");
    EXPECT_EQ(block<ReportBlock::stats>(blocks, 0).cards[3].value, "3.7");  // "café" is four characters
    // A text made up of common words from the stop list leaves nothing to measure and gives the
    // same message as an empty book.
    const auto only_listed = metrics::vocabulary_report({chapter("the was a")});
    EXPECT_EQ(block<ReportBlock::empty>(only_listed, 0).text, "Write some chapters to analyze vocabulary.");
    const auto complexity = metrics::score_chart_report("vocab-complexity", {chapter("абв где жзи")});
    EXPECT_EQ(block<ReportBlock::columns>(complexity, 1).columns[0].value, "2");
    // Both sentences have two words, so there is no variation and the column rests at its floor.
    const auto rhythm = metrics::score_chart_report("prose-rhythm", {chapter("a b. c d.")});
    EXPECT_DOUBLE_EQ(block<ReportBlock::columns>(rhythm, 1).columns[0].fraction, 0.04);
}

TEST(AnalysisNarrative, DistanceClassesAndDevices) {
    struct Case {
        std::string text;
        const char* label;
    };
    // Four close signs out of six are 67% and still mixed, while five out of seven, 71%, are
    // close. A text with no signs is called mixed and not distant.
    for (const Case& c : std::vector<Case>{{repeat("She felt. ", 4) + repeat("It was. ", 2), "Mixed"},
                                           {repeat("She felt. ", 5) + repeat("It was. ", 2), "Close"},
                                           {"It was.", "Distant"},
                                           {"Nothing.", "Mixed"}}) {
        const auto blocks = metrics::narrative_distance_report({chapter(c.text)}, {});
        EXPECT_EQ(block<ReportBlock::bars>(blocks, 2).rows[0].value, c.label) << c.text;
    }
    EXPECT_EQ(metrics::rhetorical_finds("She felt like running.").similes, 0u);
    // Holds near misses beside the matches. Commas break up "big, bold, brave", and words that
    // share a vowel do not alliterate. "Life is a journey" is not reported as a metaphor, while
    // the one in capitals is.
    const auto finds = metrics::rhetorical_finds(
        "She ran away fast. She hid in the barn. Big bold bears. big, bold, brave. apple ant arrow. "
        "Time is a river. Life is a journey. LOVE IS A BATTLE.");
    EXPECT_EQ(finds.anaphora, (std::vector<std::string>{"\"She \u2026\" repeated"}));
    EXPECT_EQ(finds.alliterations, (std::vector<std::string>{"Big bold bears"}));
    EXPECT_EQ(finds.metaphors, (std::vector<std::string>{"Time is a river", "LOVE IS A BATTLE"}));
    // The same opening word is not enough when the sentences are this short, although two longer
    // ones above did count.
    EXPECT_TRUE(metrics::rhetorical_finds("She ran. She hid. She wept.").anaphora.empty());
    EXPECT_TRUE(metrics::rhetorical_finds("Go now, please. Go now, right away.").anaphora.empty());
    // Six sentences alliterate, and the list stops at five.
    EXPECT_EQ(metrics::rhetorical_finds("ba be bi. ca ce ci. da de di. fa fe fi. ga ge gi. ha he hi.").alliterations.size(),
              5u);

    const auto blocks = metrics::rhetorical_report(
        {chapter("x", "A", "a"), chapter("like a storm.", "B", "b"), chapter(repeat("like a storm. ", 20), "C", "c")},
        {{"device", "similes"}});
    const auto& columns = block<ReportBlock::columns>(blocks, 1).columns;
    // The chapters have 0, 1 and 20 similes. One in 20 would be 0.05 and is raised to 0.08 to
    // remain visible, but a true zero stays at 0, so an empty chapter cannot be mistaken for one
    // with a few.
    EXPECT_DOUBLE_EQ(columns[0].fraction, 0);
    EXPECT_DOUBLE_EQ(columns[1].fraction, 0.08);
    EXPECT_DOUBLE_EQ(columns[2].fraction, 1);
    EXPECT_EQ(columns[0].detail->lines[0].text, "0 similes detected");
    EXPECT_EQ(columns[0].detail->empty, "None detected in this chapter.");
    EXPECT_TRUE(block<ReportBlock::stats>(blocks, 0).cards[0].selected);
}

TEST(AnalysisFrequency, WordsAndRepetition) {
    const Inputs none;
    const auto blocks = metrics::word_frequency_report(
        {chapter("It's o'clock. 'tis the way. suddenly suddenly suddenly suddenly. café café")}, {{"top", "75"}});
    const auto& choice = block<ReportBlock::choice>(blocks, 3);
    // 75 is not an offered size, so the report falls back to 50 before it builds the choice.
    EXPECT_EQ(choice.selected, "50");
    const auto& rows = block<ReportBlock::bars>(blocks, 4).rows;
    std::vector<std::string> words;
    for (const auto& row : rows) words.push_back(row.label);
    // "the" is on the stop list and drops out. An apostrophe inside a word stays, but the leading
    // one of "'tis" goes. Words used once keep the order of the text.
    EXPECT_EQ(words, (std::vector<std::string>{"suddenly", "café", "it's", "o'clock", "tis", "way"}));
    EXPECT_EQ(rows[0].badge, "\u26A0");
    EXPECT_EQ(block<ReportBlock::stats>(blocks, 0).cards[2].value, "0");  // four uses are not yet a flag

    std::string sixty;
    // Makes 60 different words, each used three times. Two letters tell them apart, because i % 26
    // alone repeats after 26 words.
    for (int i = 0; i < 60; ++i) sixty += repeat("word" + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26)) + " ", 3);
    const auto repetition = metrics::repetition_report({chapter(sixty)}, none);
    const auto& bars = block<ReportBlock::bars>(repetition, 2);
    // The list is cut to 50 words before it is paged: 15 are shown and 35 remain, not 45. The
    // button asks for 30, one more page of 15.
    EXPECT_EQ(bars.rows.size(), 15u);
    EXPECT_EQ(bars.moreLabel, "Show more (35 remaining)");
    EXPECT_EQ(bars.more->value, "30");
    struct Count {
        const char* value;
        std::size_t rows;
    };
    // A number is held between 1 and 50, so "0" gives 1 and "999" gives 50. "12ab" is not a number
    // here and gives the default of 15, unlike the leading number that the reading speed accepts.
    for (const Count& c : std::vector<Count>{{"+20", 20}, {"0", 1}, {"999", 50}, {"12ab", 15}})
        EXPECT_EQ(block<ReportBlock::bars>(metrics::repetition_report({chapter(sixty)}, {{"count", c.value}}), 2).rows.size(),
                  c.rows)
            << c.value;
    const auto phrases =
        metrics::repetition_report({chapter("the old castle gate. walked into the dark forest. castle gate dark forest")},
                                   {{"view", "phrases"}});
    const auto& list = block<ReportBlock::list>(phrases, 2);
    // Each of these pairs occurs twice. Pairs that occur once, such as "gate dark", are left out.
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].text, "\"castle gate\"");
    EXPECT_EQ(list.rows[1].text, "\"dark forest\"");
}

TEST(AnalysisCounting, TablesAndEmptyBooks) {
    // A tool that is not a counting report gives no value, which differs from a counting report on
    // an empty book: that one gives a block with a message.
    EXPECT_FALSE(count::count_report("readability", "T", {}));
    const auto empty = count::count_report("word-cloud", "T", {});
    EXPECT_EQ(std::get<ReportBlock::empty>(empty->value).text, "Add chapters to generate a word cloud.");
    // A chapter of zero words gets no row, so a book of such chapters reads like an empty one.
    const auto velocity = count::count_report("velocity", "Writing Velocity", {chapter("", "E", "e", 0)});
    const auto& table = std::get<ReportBlock::table>(velocity->value).table;
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(table.summary, "No chapters to measure yet.");
    const auto cloud = count::count_report(
        "word-cloud", "Cloud",
        {chapter("Le café était près de la fenêtre. Don't don\u2019t café."), chapter("Москва большая. Москва.")});
    const auto& rows = std::get<ReportBlock::table>(cloud->value).table.rows;
    ASSERT_GE(rows.size(), 3u);
    // "café" is 2 of 10 counted words: the 13 in both chapters less "Le", "de" and "la". "москва"
    // also occurs twice but appears later. Words are put in lower case in each script.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"café", "2", "20%"}));
    EXPECT_EQ(rows[1][0], "москва");
    std::vector<std::string> words;
    for (const auto& row : rows) words.push_back(row[0]);
    // A straight apostrophe stays in the word while a curly one is removed, so the two spellings
    // are counted apart.
    EXPECT_NE(std::find(words.begin(), words.end(), "don't"), words.end());
    EXPECT_NE(std::find(words.begin(), words.end(), "dont"), words.end());
    const auto starters = count::count_report("sentence-starters", "S",
                                              {chapter("She ran! she hid! SHE wept! Then a. Then b. Then c. Then d. "
                                                       "Then e. Then f. Then g.")});
    EXPECT_EQ(std::get<ReportBlock::table>(starters->value).table.rows[0][4], "2");
}

TEST(AnalysisTranslation, PacingSubtitleAndEnglish) {
    ToolReport report{"analysis:pacing", "Pacing Visualizer", "Dialogue", metrics::pacing_report({chapter("He ran.")})};
    const auto translated = translate_report(report);
    EXPECT_EQ(translated, report);  // English leaves everything alone
    // The expected title is a std::string so that the characters are compared and not two
    // pointers. The second lookup shows that a tool is found under its own group only.
    EXPECT_EQ(catalogue_title("publishing:word-cloud"), std::string("Manuscript Word Cloud"));
    EXPECT_EQ(catalogue_title("analysis:word-cloud"), nullptr);
}

TEST(AnalysisTranslation, ArabicFiguresTakeArabicDigitsAndTheTableExportKeepsLatin) {
    const std::vector<AnalysisChapter> chapters{chapter("\"Run,\" she said. He ran and jumped. It was a long quiet night.",
                                                        "Night 12")};
    const ToolReport pacing{"analysis:pacing", "Pacing Visualizer", "Book", metrics::pacing_report(chapters)};
    // Builds and translates the table anew at each call, so the same steps can run once in English
    // and once in Arabic.
    const auto speed = [&] {
        return translate_report({"analysis:velocity", std::nullopt, std::nullopt,
                                 {*count::count_report("velocity", "Writing Velocity", chapters)}});
    };
    const auto english = speed();
    // The language is global, so whatever needs Arabic is computed between the two calls and
    // checked after English is back. The English table had to be made before this point.
    localization::set_language("ar");
    const auto arabic_pacing = translate_report(pacing);
    const auto arabic_speed = speed();
    const auto devices = metrics::metrics_report("rhetorical", chapters, {});
    const auto arabic_note = translate_report(
        {"analysis:words", std::nullopt, std::nullopt,
         {ReportBlock{ReportBlock::note{std::nullopt, "43 words", std::nullopt, Tone::muted, NoteStyle::box}}}});
    localization::set_language("en");
    // This report was built in Arabic but never passed to translate_report, so its count gets
    // Arabic digits while it is built. The 12 belongs to the writer's title and stays.
    EXPECT_EQ(block<ReportBlock::columns>(devices, 1).columns.at(0).tooltip, "Night 12: \u0660");

    const auto latin = [](const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; };
    const auto& row = block<ReportBlock::bars>(arabic_pacing.blocks, 2).rows.at(0);
    EXPECT_EQ(row.label, "Night 12");  // the writer's title
    EXPECT_FALSE(latin(row.value)) << row.value;
    for (const auto& segment : row.segments) {
        EXPECT_FALSE(latin(segment.tooltip)) << segment.tooltip;
        if (segment.label) EXPECT_FALSE(latin(*segment.label)) << *segment.label;
    }
    const auto& flow = block<ReportBlock::columns>(arabic_pacing.blocks, 4);
    // An absent axis label passes as an empty text. The message after << is evaluated only on
    // failure, and then the label exists.
    EXPECT_FALSE(latin(flow.axisStart.value_or(""))) << *flow.axisStart;
    EXPECT_FALSE(latin(flow.axisEnd.value_or(""))) << *flow.axisEnd;
    EXPECT_FALSE(latin(block<ReportBlock::note>(arabic_note.blocks, 0).text)) << block<ReportBlock::note>(arabic_note.blocks, 0).text;
    for (const auto& card : block<ReportBlock::stats>(arabic_pacing.blocks, 1).cards)
        EXPECT_FALSE(latin(card.value)) << card.value;

    const auto& table = std::get<ReportBlock::table>(arabic_speed.blocks.at(0).value).table;
    const auto& table_en = std::get<ReportBlock::table>(english.blocks.at(0).value).table;
    EXPECT_EQ(table.rows[0][0], "\u0661. Night 12");
    // Starts at the third column, since the first holds the title with its own 12.
    for (std::size_t i = 2; i < table.rows[0].size(); ++i) EXPECT_FALSE(latin(table.rows[0][i])) << table.rows[0][i];
    // The exported forms must not change with the language, so that other programs can still read
    // the numbers.
    EXPECT_EQ(table.csv, table_en.csv);
    EXPECT_EQ(table.text, table_en.text);
}

}  // namespace
}  // namespace quenbar::analysis
