#include "shared/pattern_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace quenbar::pattern_tables {
namespace {

std::size_t chars(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The first typography rule that matches, as its 1-based number, or 0.
int typography_rule(std::string_view text) {
    for (std::size_t i = 0; i < typography().size(); ++i) {
        if (typography()[i].pattern.matches(text)) return static_cast<int>(i) + 1;
    }
    return 0;
}

TEST(PatternTablesTest, TypographyRulesFireOnTheirExamples) {
    struct Case {
        const char* text;
        int rule;
    };
    const Case cases[] = {
        {"--", 1},           {"wait...", 2},      {"(c)", 9},        {"(C)", 0},   {"(tm)", 10},
        {"(\"", 3},          {"said \"", 3},      {"\"", 3},         {"word\"", 4}, {"\u201c\"", 3},
        {"it'", 6},          {" '", 5},           {"3x4", 18},       {"x4", 0},    {"2 x 3", 18},
        {"1/2 ", 13},        {"11/2 ", 0},        {"a 3/4\t", 22},   {"^2", 19},   {"<<", 16},
        {"a -> b ->", 8},    {"!=", 15},          {"+/-", 14},       {"1/4 ", 21}, {"no", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(typography_rule(c.text), c.rule) << c.text;
    EXPECT_EQ(typography()[17].pattern.find("3x4")->group(1), (patterns::Span{1, 2}));
}

TEST(PatternTablesTest, TypingAndPasteMarks) {
    auto typed = typing_marks()[0].find("make **bold**");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->group(1), (patterns::Span{5, 13}));
    EXPECT_EQ(typed->group(2), (patterns::Span{7, 11}));
    EXPECT_FALSE(typing_marks()[0].matches("make**bold**"));
    EXPECT_TRUE(typing_marks()[5].matches("a`x`"));  // code may follow a letter

    auto pasted = paste_marks()[0].find("some **bold** text");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->group(1), (patterns::Span{7, 11}));
    EXPECT_FALSE(paste_marks()[0].matches("some ** bold** text"));
    EXPECT_FALSE(paste_marks()[2].matches("*across\nlines*"));
    EXPECT_TRUE(paste_marks()[5].matches("run `ls` now"));
    EXPECT_EQ(paste_marks()[2].find("*a* and *b*")->group(1), (patterns::Span{1, 2}));  // lazy
}

TEST(PatternTablesTest, BackupFileNames) {
    const auto& p = backup_file_name();
    EXPECT_EQ(p.source().size(), 123u);
    EXPECT_FALSE(p.find("Quenbar backup 2024-05-01 10-20-30.sqlite")->group(1));
    auto manual = p.find("Quenbar backup 2024-05-01 10-20-30 2 (manual).sqlite");
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->group(1), (patterns::Span{38, 44}));
    EXPECT_TRUE(p.matches("Quenbar backup 2024-05-01 10-20-30 (before restore).sqlite"));
    EXPECT_FALSE(p.matches("Quenbar backup 2024-5-1 10-20-30.sqlite"));
    EXPECT_FALSE(p.matches("Quenbar backup 2024-05-01 10-20-30.sqlite\n"));
}

TEST(PatternTablesTest, SceneBreaks) {
    for (const char* line : {"***", "* * *", "# # #", "~~~", "\u2022 \u2022 \u2022", "\u2014\u2013-", "<>", " <> "}) {
        EXPECT_TRUE(scene_break().matches(line)) << line;
    }
    for (const char* line : {"**", "***a", "", "<><>"}) EXPECT_FALSE(scene_break().matches(line)) << line;
}

TEST(PatternTablesTest, ChapterHeadings) {
    const auto& t = chapter_headings();
    EXPECT_EQ(chars(t.headings[0].source()), 312u);
    EXPECT_EQ(t.headings[1].source().size(), 298u);
    EXPECT_EQ(chars(t.headings[5].source()), 339u);
    auto heading = [&](std::string_view text) {
        for (const auto& p : t.headings) {
            if (p.matches(text)) return true;
        }
        return false;
    };
    for (const char* text : {"Chapter Twenty-One: The End", "CH. 4", "Cap\u00edtulo 3", "\u7b2c\u5341\u4e8c\u7ae0",
                             "\uc81c3\uc7a5", "Prologue", "Book II \u2014 Return", "chapter iv", "\u0413\u043b\u0430\u0432\u0430 5"}) {
        EXPECT_TRUE(heading(text)) << text;
    }
    for (const char* text : {"Chapters of my life", "Prologues", "Bookkeeping 2"}) {
        EXPECT_FALSE(heading(text)) << text;
    }
    auto roman = t.roman_with_title.find("IV. The Return");
    ASSERT_TRUE(roman);
    EXPECT_TRUE(t.well_formed_roman.matches("IV"));
    auto bad = t.roman_with_title.find("IIII. x");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(t.well_formed_roman.matches("IIII"));
    EXPECT_EQ(t.bare_number.find("12.")->group(1), (patterns::Span{0, 2}));
    EXPECT_FALSE(t.bare_number.matches("12345"));
    EXPECT_TRUE(t.bare_roman.matches("xii."));
    EXPECT_EQ(t.whitespace_run.find("a \u00a0\tb")->whole(), (patterns::Span{1, 5}));
}

TEST(PatternTablesTest, ScriptsTodoMarkersAndQuotes) {
    EXPECT_TRUE(no_word_space_script().matches("\u6f22"));
    EXPECT_TRUE(no_word_space_script().matches("\u0e01"));
    EXPECT_FALSE(no_word_space_script().matches("abc \u00e9"));

    for (const char* text : {"what??", "[TODO] later", "Fix Me now", "\u00e9fix me"}) {
        EXPECT_TRUE(todo_marker().matches(text)) << text;
    }
    for (const char* text : {"what?", "suffix me", "fix meal", "[to do]"}) {
        EXPECT_FALSE(todo_marker().matches(text)) << text;
    }
    EXPECT_TRUE(quoted_passage().matches("He said \u201chello\u201d."));
    EXPECT_TRUE(quoted_passage().matches("\"abc\""));
    EXPECT_FALSE(quoted_passage().matches("\"ab\""));
}

}  // namespace
}  // namespace quenbar::pattern_tables
