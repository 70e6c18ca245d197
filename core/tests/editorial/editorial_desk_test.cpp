/*
 * Checks the list of manuscripts and the header of a single manuscript against a library on disk.
 * Each test builds its own EditorialLibrary, takes books in through lib.take_in or create_project,
 * then writes statuses and findings straight into the tables with set_status and add_finding,
 * which reaches states without going through the calls that normally lead there. Expected counts
 * depend on the rows written so far, so the order of steps inside a test matters. The interface
 * language is not part of the library, so the test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "editorial/manuscript.h"
#include "localization/localization.h"
#include "store/connection.h"
#include "store/settings.h"
#include "support/editorial_library.h"

namespace quenbar::editorial::manuscript {
namespace {

using testing::EditorialLibrary;
using testing::paragraphs_chapters;

void set_status(store::Library& library, const std::string& id, const char* status) {
    auto lock = library.lock();
    store::execute(lock.connection(), "UPDATE editorial_project SET status=?2 WHERE project_id=?1", {id, status});
}

// The key doubles as the row id, because ?1 fills both columns. Both revision numbers are 1, which
// ties the finding to the first version. Evidence is stored as the raw text given, so a test can
// also store something that isn't JSON.
void add_finding(store::Library& library, const std::string& book, const std::string& key, const char* status,
                 bool approved, const std::string& evidence) {
    auto lock = library.lock();
    store::execute(lock.connection(),
                   "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                   "category,severity,evidence,status,approved,created_at,updated_at) VALUES(?1,?2,?1,1,1,'t','d',"
                   "'style','minor',?3,?4,?5,1,1)",
                   {key, book, evidence, status, approved});
}

// The numbers come in tab order: in progress, shared with client, archived. One open book and two
// complete ones therefore give {1, 0, 2}.
std::vector<uint32_t> counts(const Desk& desk) {
    std::vector<uint32_t> out;
    for (const auto& tab : desk.tabs) out.push_back(tab.count);
    return out;
}

TEST(EditorialDeskTest, EmptyLibrary) {
    EditorialLibrary lib;
    auto desk = list_manuscripts(*lib.library, "", std::nullopt);
    EXPECT_EQ(desk.subtitle, std::nullopt);
    EXPECT_EQ(counts(desk), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(desk.tabs[1].label, "Shared with client");
    // No tab was asked for, and with no books at all the desk settles on progress.
    EXPECT_EQ(desk.group, DeskGroup::progress);
    EXPECT_TRUE(desk.rows.empty());
    EXPECT_FALSE(desk.searchShown);
    EXPECT_TRUE(desk.showSteps);
    // The choice is kept in the library, so a later listing sees it although there are still no
    // books.
    set_steps_hidden(*lib.library);
    EXPECT_FALSE(list_manuscripts(*lib.library, "", std::nullopt).showSteps);
}

TEST(EditorialDeskTest, TabsSearchAndRows) {
    EditorialLibrary lib;
    auto intake = testing::consented_intake("Harbour Lights");
    intake.clientReference = "Maren Olsen";
    intake.deadline = "2031-05-06";
    const std::string a = create_project(*lib.library, intake, paragraphs_chapters({{"One", {"word"}}}));
    const std::string b = lib.take_in("Second", paragraphs_chapters({{"One", {"a b"}}, {"Two", {"c"}}}));
    set_status(*lib.library, a, "complete");
    set_status(*lib.library, b, "complete");
    auto desk = list_manuscripts(*lib.library, "", std::nullopt);
    // With nothing in progress and no tab asked for, the desk opens on the archived books instead
    // of an empty tab.
    EXPECT_EQ(desk.group, DeskGroup::archived);
    EXPECT_EQ(desk.subtitle, "0 reviews in progress");
    ASSERT_EQ(desk.rows.size(), 2u);

    // One new book in progress is enough to move the default back to progress. The steps are gone
    // too, although set_steps_hidden was never called on this library.
    const std::string c = lib.take_in("Third", paragraphs_chapters({{"One", {"x"}}}));
    desk = list_manuscripts(*lib.library, "", std::nullopt);
    EXPECT_EQ(desk.group, DeskGroup::progress);
    EXPECT_EQ(desk.subtitle, "1 review in progress");
    EXPECT_FALSE(desk.showSteps);
    ASSERT_EQ(desk.rows.size(), 1u);
    EXPECT_EQ(desk.rows[0].meta, "Continuity review · Version 1 · 1 word · 1 chapter");
    EXPECT_EQ(desk.rows[0].openLabel, "Open review");
    EXPECT_EQ(desk.rows[0].client, std::nullopt);

    // A search only narrows the rows of the tab shown.
    for (const std::string search : {"  maren OLSEN ", "harbour"}) {
        // The first search matches the client reference and the second the title, both ignoring
        // case, the first also with spaces around it. "Second" is archived as well but matches
        // neither, so one row remains while the tab still counts 2 and the total stays 3.
        desk = list_manuscripts(*lib.library, search, DeskGroup::archived);
        EXPECT_EQ(counts(desk), (std::vector<uint32_t>{1, 0, 2}));
        EXPECT_EQ(desk.total, 3u);
        ASSERT_EQ(desk.rows.size(), 1u) << search;
        EXPECT_EQ(desk.rows[0].client, "Maren Olsen");
        EXPECT_EQ(desk.rows[0].deadline, "2031-05-06");
        EXPECT_EQ(desk.rows[0].openLabel, "Continue reading");
    }
    // A tab asked for by name stays selected when it is empty; the fallback applies only when none
    // is given.
    EXPECT_TRUE(list_manuscripts(*lib.library, "", DeskGroup::shared).rows.empty());

    // Query and unreviewed findings need following up and the dismissed one doesn't, hence 2 of
    // the 3.
    add_finding(*lib.library, c, "k1", "query", false, "[]");
    add_finding(*lib.library, c, "k2", "unreviewed", false, "[]");
    add_finding(*lib.library, c, "k3", "dismissed", false, "[]");
    EXPECT_EQ(list_manuscripts(*lib.library, "", DeskGroup::progress).rows[0].followUp, "2 to follow up");
    // These bring the library to six books, enough for the search box that an empty library
    // doesn't show. The exact threshold isn't pinned here.
    for (int i = 0; i < 3; ++i) lib.take_in("More " + std::to_string(i), paragraphs_chapters({{"One", {"x"}}}));
    EXPECT_TRUE(list_manuscripts(*lib.library, "", std::nullopt).searchShown);
}

TEST(EditorialDeskTest, WordTotalsUseTheInterfaceGrouping) {
    EditorialLibrary lib;
    std::string words;
    // Each round adds one word, so the total is 1234 and needs a thousands separator.
    for (int i = 0; i < 1234; ++i) words += "w ";
    lib.take_in("Long", paragraphs_chapters({{"One", {words}}}));
    EXPECT_EQ(list_manuscripts(*lib.library, "", std::nullopt).rows[0].meta,
              "Continuity review · Version 1 · 1,234 words · 1 chapter");
}

TEST(EditorialDeskTest, CountsTakeTheInterfaceDigitsInArabic) {
    EditorialLibrary lib;
    std::vector<std::pair<std::string, std::vector<std::string>>> chapters;
    // Ten chapters give both a padded number, 01, and a natural two-digit one, 10.
    for (int i = 1; i <= 10; ++i) chapters.push_back({"C" + std::to_string(i), {"text"}});
    const std::string book = lib.take_in("Header", paragraphs_chapters(chapters));
    // Confirmed and query count as decided, giving 2 of 3. Query and unreviewed need following up,
    // giving 2. Only the first is approved for the handoff.
    add_finding(*lib.library, book, "approved", "confirmed", true, "[]");
    add_finding(*lib.library, book, "open", "query", false, "[]");
    add_finding(*lib.library, book, "unreviewed", "unreviewed", false, "[]");
    localization::set_language("ar");
    const auto desk = list_manuscripts(*lib.library, "", std::nullopt);
    const auto header = project_summary(*lib.library, book);
    // English comes back before the first ASSERT, since a failing ASSERT leaves the test at once
    // and would leave later tests running in Arabic.
    localization::set_language("en");
    ASSERT_EQ(desk.rows.size(), 1u);
    ASSERT_EQ(header.chapters.size(), 10u);
    // The words stay English; only the figures follow the interface.
    const std::pair<std::string, std::string> cases[] = {
        {desk.subtitle.value_or(""), "\u0661 review in progress"},
        {desk.rows[0].followUp.value_or(""), "\u0662 to follow up"},
        {header.decidedLabel, "\u0662 of \u0663 decided"},
        {header.handoffLabel, "Client handoff (\u0661)"},
        {header.chapters[0].numberLabel, "\u0660\u0661"},
        {header.chapters[9].numberLabel, "\u0661\u0660"},
    };
    for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
    // The next check leaves 1 out of its digit set because "Version 1" contains it; another
    // Western digit in the line would be a figure that missed the conversion.
    EXPECT_TRUE(desk.rows[0].meta.ends_with(" · \u0661\u0660 chapters")) << desk.rows[0].meta;
    // The stored version label is the writer's text and keeps its own digits.
    EXPECT_EQ(desk.rows[0].meta.find_first_of("023456789"), std::string::npos) << desk.rows[0].meta;
}

TEST(EditorialHeaderTest, CountsDecisionsAndUndecidedChapters) {
    EditorialLibrary lib;
    std::vector<std::pair<std::string, std::vector<std::string>>> chapters;
    for (int i = 1; i <= 10; ++i) chapters.push_back({"C" + std::to_string(i), {"text"}});
    const std::string book = lib.take_in("Header", paragraphs_chapters(chapters));
    // The ids come back one per line, 36 characters each, so the second starts at 37, after the
    // newline.
    const auto ids = testing::run("sqlite3 " + lib.path + " \"SELECT id FROM chapter ORDER BY position LIMIT 2\"");
    const std::string first = ids.substr(0, 36), second = ids.substr(37, 36);
    auto ev = [](const std::string& chapter) {
        return R"({"chapterId":")" + chapter + R"(","chapterTitle":"","occurrence":null,"quote":"text"})";
    };
    add_finding(*lib.library, book, "approved", "confirmed", true, "[]");
    // Approval alone isn't enough: this finding counts as decided, but the approved total stays at
    // 1 because it is dismissed.
    add_finding(*lib.library, book, "dismissed-approved", "dismissed", true, "[]");
    add_finding(*lib.library, book, "two-chapters", "unreviewed", false, "[" + ev(first) + "," + ev(second) + "]");
    add_finding(*lib.library, book, "twice-in-one", "recheck", false, "[" + ev(first) + "," + ev(first) + "]");
    add_finding(*lib.library, book, "unreadable", "unreviewed", false, "not json");
    const auto header = project_summary(*lib.library, book);
    EXPECT_EQ(header.findings, 5u);
    EXPECT_EQ(header.approved, 1u);
    EXPECT_EQ(header.decidedLabel, "2 of 5 decided");
    EXPECT_EQ(header.handoffLabel, "Client handoff (1)");
    EXPECT_EQ(header.subtitle, "Continuity review · Version 1 · No client");
    ASSERT_EQ(header.chapters.size(), 10u);
    EXPECT_EQ(header.chapters[0].numberLabel, "01");
    EXPECT_EQ(header.chapters[9].numberLabel, "10");
    // The first chapter has "two-chapters" and "twice-in-one", the latter counted once despite its
    // two passages. The finding with unreadable evidence belongs to no chapter, yet it is still
    // among the 5 findings.
    EXPECT_EQ(header.chapters[0].undecided, 2u);
    EXPECT_EQ(header.chapters[1].undecided, 1u);
    EXPECT_EQ(header.chapters[2].undecided, 0u);
    // The status is optional: an unknown id gives no value instead of an error.
    EXPECT_TRUE(project_status(*lib.library, book));
    EXPECT_FALSE(project_status(*lib.library, "unknown"));
}

}  // namespace
}  // namespace quenbar::editorial::manuscript
