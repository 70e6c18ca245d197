/*
 * Checks how a project's style sheet is read from its stored JSON, saved as a whole, and extended
 * by a rule made from a finding. Reading is lenient and gives an empty sheet for text it can't
 * use, whereas adding a rule to such text is refused so that the text isn't lost. The tests watch
 * the project's lock version to show that refused or repeated calls write nothing.
 */
#include <gtest/gtest.h>

#include "editorial/findings.h"
#include "store/connection.h"
#include "support/editorial_library.h"
#include "support/failure.h"

namespace quenbar::editorial::findings {
namespace {

struct StyleSheetTest : ::testing::Test {
    testing::EditorialLibrary lib;
    std::string book = lib.take_in("Sheet", testing::paragraphs_chapters({{"One", {"The colour grey."}}}));

    // Writes the column directly, past the checks in save_style_rules, so that tests can store
    // text that the saving code wouldn't produce.
    void set_rules(const std::string& text) {
        auto lock = lib.library->lock();
        store::execute(lock.connection(), "UPDATE editorial_project SET rules=?2 WHERE project_id=?1", {book, text});
    }
    // A null edit is stored as SQL NULL, meaning the finding proposes no change. The returned key
    // is also the finding's id.
    std::string finding(const std::string& key, const std::string& evidence, const char* edit) {
        auto lock = lib.library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                       "category,severity,evidence,suggestion,proposed_edit,created_at,updated_at) VALUES(?1,?2,?1,1,1,"
                       "'Spelling of grey','d','style','minor',?3,'Use the house form.',?4,1,1)",
                       {key, book, evidence, edit ? std::optional<std::string>(edit) : std::nullopt});
        return key;
    }
    // There is no project filter, so this is only useful for comparisons while the library holds a
    // single project.
    std::string lock_version() { return lib.sql("SELECT lock_version FROM editorial_project"); }
};

TEST_F(StyleSheetTest, ReadingStoredSheets) {
    EXPECT_TRUE(style_sheet(*lib.library, book).empty());
    // Each text is paired with the number of rules it should yield. A missing approved flag, a
    // numeric id, a repeated key or trailing text gives none, while an unknown key or a null
    // source is accepted. A rule may also be an array, in the order id, category, term, preferred,
    // note, approved, source finding.
    const std::vector<std::pair<std::string, std::size_t>> cases{
        {"[]", 0},
        {"not json", 0},
        {R"([{"id":"a","category":"c","term":"t","preferred":"p","note":"n"}])", 0},
        {R"([{"id":"a","category":"c","term":"t","preferred":"p","note":"n","approved":true,"extra":1}])", 1},
        {R"([{"id":"a","category":"c","term":"t","preferred":"p","note":"n","approved":true,"sourceFindingId":null}])", 1},
        {R"([["a","c","t","p","n",false,"f1"]])", 1},
        {R"([{"id":1,"category":"c","term":"t","preferred":"p","note":"n","approved":true}])", 0},
        {R"([{"id":"a","id":"b","category":"c","term":"t","preferred":"p","note":"n","approved":true}])", 0},
        {R"([] x)", 0},
    };
    for (const auto& [text, count] : cases) {
        set_rules(text);
        EXPECT_EQ(style_sheet(*lib.library, book).size(), count) << text;
    }
    EXPECT_EQ(style_sheet(*lib.library, book).size(), 0u);
    // The seventh array item has to arrive as the source finding.
    set_rules(R"([["a","c","t","p","n",false,"f1"]])");
    EXPECT_EQ(style_sheet(*lib.library, book)[0].sourceFindingId, "f1");
}

TEST_F(StyleSheetTest, SavingTrimsLimitsAndFillsIds) {
    // Exactly 200 rules is the most a sheet may hold, and rules alike in all but their ids are
    // accepted.
    std::vector<StyleRule> rules(200, StyleRule{"", "House", "  grey ", "grey", "", true, std::nullopt});
    rules[1].id = "   ";
    // 250 characters is the longest term allowed; the refusal further down uses 251.
    rules[2].term = std::string(250, 't');
    const auto stored = save_style_rules(*lib.library, book, rules);
    EXPECT_EQ(stored[0].id.size(), 36u);
    // Only an empty id is replaced by a new one. Blanks count as an id and are kept as they are,
    // although the term is trimmed.
    EXPECT_EQ(stored[1].id, "   ");
    EXPECT_EQ(stored[0].term, "grey");
    EXPECT_EQ(lib.sql("SELECT json_extract(rules,'$[0]') FROM editorial_project"),
              R"({"approved":true,"category":"House","id":")" + stored[0].id +
                  R"(","note":"","preferred":"grey","sourceFindingId":null,"term":"grey"})" "\n");
    const std::string version = lock_version();
    // The 201st rule breaks the limit.
    rules.push_back(rules[0]);
    EXPECT_EQ(testing::failure([&] { save_style_rules(*lib.library, book, rules); }),
              "The style sheet is limited to 200 rules.");
    // Cutting the list to one rule makes sure the next refusal comes from the long term and not
    // from the number of rules.
    rules.resize(1);
    rules[0].term = std::string(251, 't');
    EXPECT_EQ(testing::failure([&] { save_style_rules(*lib.library, book, rules); }),
              "Text must be no longer than 250 characters.");
    // Neither refusal changed the version, and the sheet saved first still has its 200 rules.
    EXPECT_EQ(lock_version(), version);
    EXPECT_EQ(style_sheet(*lib.library, book).size(), 200u);
    EXPECT_EQ(testing::failure([&] { save_style_rules(*lib.library, "none", {}); }), "Manuscript not found.");
}

TEST_F(StyleSheetTest, RulesFromFindings) {
    const std::string chapter = lib.sql("SELECT id FROM chapter").substr(0, 36);
    const std::string with_edit =
        finding("f1", R"([{"chapterId":")" + chapter + R"(","chapterTitle":"One","occurrence":null,"quote":"grey"}])",
                R"({"after":"gray","before":"grey","evidenceIndex":0})");
    const std::string bare = finding("f2", "[]", nullptr);
    // The edit supplies the rule: its "before" becomes the term and its "after" the preferred
    // form, with the finding's suggestion as the note. The rule starts out unapproved.
    auto sheet = add_style_rule(*lib.library, book, with_edit);
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet[0].category, "House style");
    EXPECT_EQ(sheet[0].term, "grey");
    EXPECT_EQ(sheet[0].preferred, "gray");
    EXPECT_EQ(sheet[0].note, "Use the house form.");
    EXPECT_FALSE(sheet[0].approved);
    const std::string version = lock_version();
    // Adding the same finding again returns the sheet as it is and writes nothing, so the version
    // stays put.
    EXPECT_EQ(add_style_rule(*lib.library, book, with_edit).size(), 1u);
    EXPECT_EQ(lock_version(), version);
    sheet = add_style_rule(*lib.library, book, bare);
    // Without an edit the finding's title has to serve as the term, and the preferred form stays
    // empty.
    EXPECT_EQ(sheet[1].term, "Spelling of grey");
    EXPECT_EQ(sheet[1].preferred, "");

    const std::string other = lib.take_in("Other", testing::paragraphs_chapters({{"One", {"x"}}}));
    // The finding exists, but in another project, and is reported as not found.
    EXPECT_EQ(testing::failure([&] { add_style_rule(*lib.library, other, with_edit); }), "Finding not found.");
    // A sheet that doesn't read is left alone rather than replaced by one rule.
    set_rules("{broken");
    EXPECT_EQ(testing::failure([&] { add_style_rule(*lib.library, book, bare); }),
              "The style sheet couldn't be read, so no rule was added.");
    // The library holds two projects by now, so the query has to name the one it means.
    EXPECT_EQ(lib.sql("SELECT rules FROM editorial_project WHERE project_id='" + book + "'"), "{broken\n");
}

}  // namespace
}  // namespace quenbar::editorial::findings
