#include "shared/patterns.h"

#include <gtest/gtest.h>

#include <string>

namespace quenbar::patterns {
namespace {

bool matches(std::string_view pattern, std::string_view subject) { return Pattern(pattern).matches(subject); }

TEST(PatternsTest, UnicodeClassesFollowTheDialect) {
    struct Case {
        const char* pattern;
        const char* subject;
        bool expected;
    };
    const Case cases[] = {
        {R"(^\s$)", "\u0085", true},  // next line is white space; PCRE2's own \s misses it
        {R"(^\s$)", "\u00A0", true},
        {R"(^\s$)", "\u3000", true},
        {R"(^\s$)", "\u200B", false},  // zero width space is not White_Space
        {R"(^[\sx]$)", "\u0085", true},
        {R"(^\S$)", "\u0085", false},
        {R"(^\w+$)", "caf\u00e9", true},
        {R"(^\w+$)", "e\u0301", true},  // a combining mark is a word character
        {R"(^\w$)", "\u00bd", false},   // a vulgar fraction is No, not Nd
        {R"(^\d$)", "\u0663", true},    // Arabic-Indic digit three
        {R"(^(?-u:\d)$)", "\u0663", false},
        {R"(^(?-u:\w)$)", "\u00e9", false},
        {R"(^(?-u:\s)$)", "\u00A0", false},
        {R"(\bcaf\u{e9}\b)", "un caf\u00e9 noir", true},
        {R"(\bcaf\b)", "un caf\u00e9 noir", false},
        {R"((?-u:\bcaf\b))", "un caf\u00e9 noir", true},  // é is no ASCII word character
        {R"(\Bfix)", "suffix", true},
        {R"(^\u{FEFF}x$)", "\uFEFFx", true},
        {R"(^\u00e9$)", "\u00e9", true},
        {R"(^\x60$)", "`", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches(c.pattern, c.subject), c.expected) << c.pattern << " on " << c.subject;
    }
}

TEST(PatternsTest, DollarIsTheEndOfTheTextOnly) {
    EXPECT_FALSE(matches("b$", "ab\n"));
    EXPECT_TRUE(matches("b$", "ab"));
    EXPECT_TRUE(matches("(?m)b$", "ab\nc"));
}

TEST(PatternsTest, AsciiGroupsFoldOnlyAsciiCase) {
    // The Kelvin sign folds to k under Unicode rules but not under ASCII rules.
    EXPECT_TRUE(matches("^(?i)k$", "\u212A"));
    EXPECT_FALSE(matches("^(?i-u:k)$", "\u212A"));
    EXPECT_TRUE(matches("^(?i-u:k)$", "K"));
    EXPECT_FALSE(matches("^(?i)(?-u:k)$", "\u212A"));
    EXPECT_TRUE(matches("^(?i)(?-u:k)$", "K"));
    EXPECT_TRUE(matches("^(?i)(?-u:[a-c]x)$", "BX"));
    EXPECT_TRUE(matches("^(?i)(?-u:x)\u00e9$", "X\u00c9"));  // Unicode folding resumes after the group
    EXPECT_TRUE(matches("^(?i-u:(?P<word>ab)(?<other>c))$", "ABC"));
}

TEST(PatternsTest, FindReportsGroupsAsByteOffsets) {
    Pattern pattern(R"((a)|(b)c)");
    auto match = pattern.find("\u00e9bc", 0);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->whole(), (Span{2, 4}));
    EXPECT_FALSE(match->group(1));
    EXPECT_EQ(match->group(2), (Span{2, 3}));
    EXPECT_EQ(pattern.group_count(), 2u);
    EXPECT_FALSE(pattern.find("\u00e9bc", 3));
}

TEST(PatternsTest, EngineFailuresAreReportedNotHidden) {
    Pattern runaway(R"((a+)+$)");
    std::string subject(40, 'a');
    subject += 'b';
    EXPECT_THROW(runaway.find(subject), MatchError);
    EXPECT_THROW(Pattern("a").find("\xff"), MatchError);
}

TEST(PatternsTest, UnsupportedConstructsAreRefusedAtCompileTime) {
    for (const char* pattern : {R"([a&&b])", R"([[a]])", R"((?x)a)", R"((a)", R"(a\)", R"([^\W])", "(?R)a"}) {
        EXPECT_THROW(Pattern{pattern}, std::invalid_argument) << pattern;
    }
}

}  // namespace
}  // namespace quenbar::patterns
