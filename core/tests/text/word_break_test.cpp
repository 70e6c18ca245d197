/*
 * Checks word boundaries and word counts against Unicode's published cases, against a table of
 * hand-picked texts, and on random texts where separate routes to a count must agree. The first
 * test covers the boundary rules themselves, the table fixes which segments count as words, and
 * the random tests hold the UTF-8 and ASCII routes to the count taken from code points. Fixed
 * seeds make a failing text come back on the next run.
 */
#include "text/word_break.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "text/editor_text.h"
#include "shared/text_helpers.h"

namespace quenbar::word_break {
namespace {

// Unicode's own test cases, as Debian's unicode-data package ships them.
constexpr const char* kWordBreakTest = "/usr/share/unicode/auxiliary/WordBreakTest.txt";

TEST(WordBreakTest, EveryLineOfUnicodesWordBreakTestPasses) {
    std::ifstream file(kWordBreakTest);
    ASSERT_TRUE(file) << kWordBreakTest << " is missing (package unicode-data)";
    std::string line;
    int cases = 0;
    int line_number = 0;
    while (std::getline(file, line)) {
        ++line_number;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::u32string text;
        std::vector<std::size_t> expected;
        std::string field;
        while (fields >> field) {
            // A division sign marks a boundary and a multiplication sign forbids one, so a
            // boundary is the number of code points read so far. "÷ 0061 × 0308 ÷ 0020 ÷" gives
            // three code points and the boundaries 0, 2 and 3.
            if (field == "\u00f7") {
                expected.push_back(text.size());
            } else if (field != "\u00d7") {
                text += static_cast<char32_t>(std::stoul(field, nullptr, 16));
            }
        }
        if (text.empty()) continue;
        ++cases;
        EXPECT_EQ(boundaries(text), expected) << "line " << line_number;
    }
    // Without a floor, a file that yielded no cases would pass, since the loop would compare
    // nothing.
    EXPECT_GT(cases, 1000);
}

// A segment counts only if it holds a letter or a number, so punctuation, emoji and a lone "_" add
// nothing. Dots inside "U.S.A" join, while the hyphen splits "e-mail".
TEST(WordBreakTest, WordCountsOfTheWordRule) {
    struct Case {
        const char* text;
        uint64_t words;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"!?, ...", 0},
        {"Hello, world!", 2},
        {"don't stop", 2},
        {"don\u2019t stop", 2},
        {"e-mail", 2},
        {"U.S.A", 1},
        {"3.14 and 1,000", 3},
        {"\u2014", 0},
        {"\u4e2d\u6587", 2},
        {"\U0001F600", 0},
        {"\U0001F1E9\U0001F1EA", 0},
        {"caf\u00e9 na\u00efve", 2},
        {"e\u0301t\u00e9", 1},
        {"\u0663\u0664 \u00bd", 2},  // Arabic-Indic digits; a vulgar fraction is No
        {"\u30ab\u30bf\u30ab\u30ca \u3072\u3089", 3},  // katakana joins, each hiragana stands alone
        {"snake_case __init__ _", 2},
        {"line\r\nbreak", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(editor_text::count_text_words(c.text), c.words) << c.text;
}

TEST(WordBreakTest, AsciiFastPathAgreesWithTheGeneralRule) {
    // The alphabet covers every ASCII word-break class and a few of each twice.
    const std::string alphabet = "aZ09_.:,;'\" \t\r\n\x0b\x0c-!@#()/\\";
    std::mt19937_64 random(20240501);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
        // One char is one code point only while the alphabet stays ASCII; the bytes of a longer
        // UTF-8 sequence would each widen to a wrong value.
        std::u32string wide(text.begin(), text.end());
        ASSERT_EQ(editor_text::count_text_words(text), count_words(wide)) << text;
    }
}

TEST(WordBreakTest, Utf8CountAgreesWithTheCountOfItsCodePoints) {
    // Pieces of every class the rules treat apart, ASCII among them, and bytes that
    // are not UTF-8 (a lone continuation, a cut sequence, an overlong form).
    const std::vector<std::string> pieces{
        "a", "Z", "7", "_", ".", ":", ",", "'", "\"", " ", "\r", "\n", "\u2019", "\u201c", "\u2014", "\u00e9",
        "\u0301", "\u200d", "\u00ad", "\U0001F600", "\u2640", "\U0001F1E9", "\u05d0", "\u30ab", "\u3072",
        "\u0663", "\u00bd", "\u2028", "\u3000", "\x80", "\xe2\x80", "\xc0\xaf"};
    std::mt19937_64 random(20240502);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 16);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        std::u32string wide;
        // next_char moves pos itself. Pieces can join, as when the cut "\xe2\x80" meets the lone
        // "\x80" and becomes the valid U+2000, so decoding runs over the finished text and not
        // piece by piece.
        for (std::size_t pos = 0; pos < text.size();) wide += text_helpers::next_char(text, pos);
        ASSERT_EQ(count_words(std::string_view(text)), count_words(wide)) << text;
        ASSERT_EQ(editor_text::count_text_words(text), count_words(wide)) << text;
    }
}

}  // namespace
}  // namespace quenbar::word_break
