/*
 * Feeds the text before the cursor and the newly typed text to the input rules, and checks the
 * single effect that results: a block change, a text replacement, a mark, or nothing. Small
 * builders wrap each effect so that the table stays short. The offsets in the effects count UTF-16
 * units, and the last test checks the conversion from byte offsets by itself.
 */
#include "text/input_rules.h"

#include <gtest/gtest.h>

namespace quenbar::input_rules {
namespace {

// The third field is false in contexts built here. The first table row sets it to true and gets no
// effect, although its text completes a bold pair.
InputContext typed(std::string before, std::string typed_text, std::optional<WrapperBefore> wrapper = std::nullopt) {
    return InputContext{std::move(before), std::move(typed_text), false, std::move(wrapper)};
}

std::optional<InputRuleEffect> change(BlockChange c, bool join) {
    return InputRuleEffect{InputRuleEffect::changeBlock{std::move(c), join}};
}
std::optional<InputRuleEffect> replace(uint32_t start, std::string insert) {
    return InputRuleEffect{InputRuleEffect::replaceText{start, std::move(insert)}};
}
// For "hello **world*" plus "*", the opening stars span 6 to 8 and the closing pair starts at 13.
// The last star is the one being typed, so it is not yet in the text before the cursor.
std::optional<InputRuleEffect> mark(Mark m, uint32_t open_start, uint32_t open_end, uint32_t close_start) {
    return InputRuleEffect{InputRuleEffect::markText{std::move(m), open_start, open_end, close_start}};
}

// A new item joins the list or quote before it when the kinds match. A numbered item must also
// continue the count: with 3 and 1 stored, "4." joins because 3 + 1 = 4, while "7." starts a
// separate list.
const WrapperBefore kBulletList{WrapperKind::bullet, 2, 1};
const WrapperBefore kQuote{WrapperKind::quote, 1, 1};
const WrapperBefore kNumbered{WrapperKind::ordered, 3, 1};

TEST(InputRulesTest, Effects) {
    struct Case {
        InputContext context;
        bool typography;
        std::optional<InputRuleEffect> expected;
    };
    const Case cases[] = {
        {InputContext{"**bold*", "*", true, std::nullopt}, true, std::nullopt},
        {typed("#", " "), true, change(BlockChange{BlockChange::heading{1}}, false)},
        {typed("###", " "), true, change(BlockChange{BlockChange::heading{3}}, false)},
        {typed("####", " "), true, std::nullopt},
        {typed(" #", " "), true, std::nullopt},
        {typed("-", " ", kBulletList), true, change(BlockChange{BlockChange::bulletList{}}, true)},
        {typed("-", " ", kQuote), true, change(BlockChange{BlockChange::bulletList{}}, false)},
        {typed("  *", " "), true, change(BlockChange{BlockChange::bulletList{}}, false)},
        {typed(">", "\u00a0", kQuote), true, change(BlockChange{BlockChange::blockquote{}}, true)},
        {typed("4.", " ", kNumbered), true, change(BlockChange{BlockChange::orderedList{4}}, true)},
        {typed("7.", " ", kNumbered), true, change(BlockChange{BlockChange::orderedList{7}}, false)},
        {typed("007.", " "), true, change(BlockChange{BlockChange::orderedList{7}}, false)},
        {typed("0.", " "), true, change(BlockChange{BlockChange::orderedList{0}}, false)},
        {typed("4294967295.", " ", WrapperBefore{WrapperKind::ordered, 4294967295u, 0}), true,
         change(BlockChange{BlockChange::orderedList{4294967295u}}, true)},
        {typed("1.", " ", WrapperBefore{WrapperKind::ordered, 1, 4294967295u}), true,
         change(BlockChange{BlockChange::orderedList{1}}, false)},  // the sum must not wrap around
        {typed("99999999999.", " "), true, std::nullopt},
        {typed(" 1.", " "), true, std::nullopt},
        {typed("```xyz", " "), true, change(BlockChange{BlockChange::codeBlock{"xyz"}}, false)},
        {typed("~~~", " "), true, change(BlockChange{BlockChange::codeBlock{std::nullopt}}, false)},
        {typed("```Xyz", " "), true, std::nullopt},
        {typed("--", "-"), false, change(BlockChange{BlockChange::horizontalRule{}}, false)},
        {typed("-", "-"), true, replace(0, "\u2014")},
        {typed("\u2014", "-"), true, change(BlockChange{BlockChange::horizontalRule{}}, false)},
        {typed("***", " "), true, change(BlockChange{BlockChange::horizontalRule{}}, false)},
        {typed("---", " "), true, std::nullopt},
        {typed("hello **world*", "*"), true, mark(Mark{Mark::bold{}}, 6, 8, 13)},
        {typed("a __b_", "_"), true, mark(Mark{Mark::bold{}}, 2, 4, 5)},
        {typed("an *it", "*"), true, mark(Mark{Mark::italic{}}, 3, 4, 6)},
        {typed("\U0001F600 ~~x~", "~"), true, mark(Mark{Mark::strike{}}, 3, 5, 6)},
        {typed("x ==hi=", "="), true, mark(Mark{Mark::highlight{std::nullopt}}, 2, 4, 6)},
        {typed("** *", "*"), true, std::nullopt},
        {typed("` ", "`"), true, mark(Mark{Mark::code{}}, 0, 1, 2)},
        {typed("word", "*"), true, std::nullopt},
        {typed("say ", "\""), true, replace(4, "\u201c")},
        {typed("say", "\""), true, replace(3, "\u201d")},
        {typed("3 x ", "4"), true, replace(2, "\u00d7 4")},
        {typed("1/2", " "), true, replace(0, "\u00bd ")},
        {typed("so 1/2", " "), true, replace(3, "\u00bd ")},
        {typed("11/2", " "), true, std::nullopt},
        {typed("\U0001F600-", "-"), true, replace(2, "\u2014")},
        {typed("(c", ")"), true, replace(0, "\u00a9")},
        {typed("(c", ")"), false, std::nullopt},
        {typed("", ""), true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apply(c.context, c.typography), c.expected) << c.context.textBefore << "|" << c.context.typed;
        // Calling apply without the second argument must behave as if typography were on.
        if (c.typography) EXPECT_EQ(apply(c.context), c.expected) << c.context.textBefore << "|" << c.context.typed;
    }
}

TEST(InputRulesTest, Utf16Offsets) {
    std::string text = "a\u00e9\U0001F600b";
    EXPECT_EQ(utf16_offset(text, 0), 0u);
    EXPECT_EQ(utf16_offset(text, 1), 1u);
    EXPECT_EQ(utf16_offset(text, 2), 1u);  // inside the two-byte letter
    EXPECT_EQ(utf16_offset(text, 3), 2u);
    EXPECT_EQ(utf16_offset(text, 7), 4u);
    EXPECT_EQ(utf16_offset(text, text.size()), 5u);
    EXPECT_EQ(utf16_offset("", 3), 0u);
}

}  // namespace
}  // namespace quenbar::input_rules
