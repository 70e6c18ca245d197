// Counts and templates rendered through the shipped dictionaries: each language takes its
// own plural forms and digits, and no translation loses a value.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "help/first_run.h"
#include "localization/localization.h"

namespace quenbar::localization {
namespace {

class RenderedTextsTest : public ::testing::Test {
protected:
    void TearDown() override { set_language("en"); }

    // Sets only the daily goal and leaves the other answers at their defaults. The goal is the
    // fourth row of the step, so reordering the rows breaks this index. The text follows the
    // current language, which must be set first.
    static std::string goal_row(uint32_t goal) {
        FirstRunAnswers answers;
        answers.dailyGoal = goal;
        return first_run::ready_step(answers).rows[3].value;
    }
};

TEST_F(RenderedTextsTest, ReadyStepGoalTakesEachLanguagesForms) {
    struct Case {
        const char* language;
        uint32_t goal;
        const char* expected;
    };
    const Case cases[] = {
        // ru: one, few, many, and one again for 21.
        {"ru", 1, "1 слово"},
        {"ru", 2, "2 слова"},
        {"ru", 5, "5 слов"},
        {"ru", 21, "21 слово"},
        // pl: 22 is few, 25 is many.
        {"pl", 22, "22 słowa"},
        {"pl", 25, "25 słów"},
        // fr: zero is singular.
        {"fr", 0, "0 mot"},
        {"fr", 2, "2 mots"},
    };
    for (const Case& c : cases) {
        set_language(c.language);
        EXPECT_EQ(goal_row(c.goal), c.expected) << c.language << " " << c.goal;
    }
}

TEST_F(RenderedTextsTest, ArabicTakesSixFormsInArabicIndicDigits) {
    set_language("ar");
    std::set<std::string> forms;
    // One goal for each Arabic category, in order: zero, one, two, few, many and other.
    for (uint32_t goal : {0u, 1u, 2u, 3u, 11u, 100u}) {
        const std::string row = goal_row(goal);
        forms.insert(row);
        // Looking at single bytes is enough: in UTF-8, an ASCII digit is never part of a longer
        // character.
        for (char c : row) EXPECT_FALSE(c >= '0' && c <= '9') << row;
    }
    EXPECT_EQ(forms.size(), 6u);
    EXPECT_NE(goal_row(11).find("\u0661\u0661"), std::string::npos);
    EXPECT_NE(goal_row(100).find("\u0661\u0660\u0660"), std::string::npos);
}

TEST_F(RenderedTextsTest, EveryTranslationKeepsTheValuesOfItsTemplate) {
    struct Case {
        const char* key;
        std::vector<TemplateValue> values;
    };
    // Markers such as "<written>" would not turn up in a translation by themselves, so finding one
    // proves that the value was inserted.
    const Case cases[] = {
        {"Quenbar {version} \u00b7 {status}", {{"version", "9.8.7", false}, {"status", "<status>", false}}},
        {"{written} of {target} words \u2014 {percent}% \u00b7 {remaining} to go",
         {{"written", "<written>", false}, {"target", "4321", false}, {"percent", "<percent>", false},
          {"remaining", "<remaining>", false}}},
    };
    for (const InterfaceLanguage& language : interface_languages()) {
        for (const Case& c : cases) {
            // The language is passed explicitly, so the current one stays untouched. For English,
            // lookup returns the key itself.
            const std::string rendered = format_in(lookup(c.key, language.code), c.values, language.code);
            for (const TemplateValue& value : c.values)
                EXPECT_NE(rendered.find(value.text), std::string::npos) << language.code << ": " << rendered;
            // Unfilled placeholders and plural blocks that cannot be read are left as written, so
            // a remaining brace reveals either.
            EXPECT_EQ(rendered.find('{'), std::string::npos) << language.code << ": " << rendered;
        }
    }
}

}  // namespace
}  // namespace quenbar::localization
