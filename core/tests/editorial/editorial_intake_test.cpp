/*
 * Checks how a manuscript is taken in, how its settings change and how it is deleted. Dates,
 * chapter preparation and HTML conversion are tested on their own, and the project calls run
 * against an EditorialLibrary whose tables are then read through lib.sql. That returns plain text
 * with a bar between columns and a newline after each row, which is why expected values end in a
 * newline. Refusals are compared by their message through testing::failure.
 */
#include <gtest/gtest.h>

#include "editorial/manuscript.h"
#include "store/connection.h"
#include "support/editorial_library.h"
#include "support/failure.h"

namespace quenbar::editorial::manuscript {
namespace {

using testing::EditorialLibrary;
using testing::consented_intake;
using testing::paragraphs_chapters;

TEST(EditorialIntakeTest, StoresTheBookItsProjectAndTheFirstVersion) {
    EditorialLibrary lib;
    ManuscriptIntake intake = consented_intake("  The Client Book ");
    intake.manuscriptLanguage = "en";
    // The first chapter has two words in each paragraph, 4 in all. The second has a blank title,
    // so it is named from its position, 1 + 1, as "Chapter 2".
    const std::string id = lib.take_in(intake.title, paragraphs_chapters({{"One", {"Rain fell.", "Ça va."}}, {" ", {"More words"}}}));
    EXPECT_EQ(lib.sql("SELECT title,phase,ai_output_language IS NULL FROM project WHERE id='" + id + "'"),
              "The Client Book|finished|1\n");
    EXPECT_EQ(lib.sql("SELECT status,revision,service,version_label,consent_note,consent_at=created_at,lock_version "
                      "FROM editorial_project"),
              "intake|1|Continuity review|Version 1|Editor confirmed permission to upload this manuscript for "
              "review.|1|0\n");
    EXPECT_EQ(lib.sql("SELECT title,position,word_count FROM chapter ORDER BY position"), "One|0|4\nChapter 2|1|2\n");
    EXPECT_EQ(lib.sql("SELECT ordinal,label,delta FROM editorial_revision"), "1|Version 1|[]\n");

    // The stored hash is Python's SHA-256 of the sorted, compact JSON of the triples.
    const std::string python =
        "python3 -c 'import json,hashlib,sqlite3,sys; db=sqlite3.connect(sys.argv[1]); "
        "rows=db.execute(\"SELECT id,title,content_html FROM chapter ORDER BY position,id\").fetchall(); "
        "text=json.dumps([list(r) for r in rows],sort_keys=True,separators=(\",\",\":\"),ensure_ascii=False); "
        "print(hashlib.sha256(text.encode()).hexdigest())' " + lib.path;
    // With ensure_ascii off, letters outside ASCII are hashed as UTF-8 bytes and not as escapes. A
    // change to the separators, the row order or the escaping would change the hash.
    EXPECT_EQ(testing::run(python), lib.sql("SELECT content_hash FROM editorial_revision"));
    // The chapters JSON lists its members by name.
    EXPECT_EQ(testing::run("python3 -c 'import json,sqlite3,sys; db=sqlite3.connect(sys.argv[1]); "
                           "print(list(json.loads(db.execute(\"SELECT chapters FROM editorial_revision\")"
                           ".fetchone()[0])[0]))' " + lib.path),
              "['content', 'id', 'title', 'wordCount']\n");
}

TEST(EditorialIntakeTest, LanguageUndecidedLeavesTheConfirmationEmpty) {
    EditorialLibrary lib;
    lib.take_in("Undecided", paragraphs_chapters({{"One", {"word"}}}));
    auto intake = consented_intake("Chosen");
    intake.manuscriptLanguage = "de";
    create_project(*lib.library, intake, paragraphs_chapters({{"One", {"Wort"}}}));
    // Without a choice the language is stored as "und" and the confirmation time stays null;
    // choosing one fills both. Sorting by title puts "Chosen" first.
    EXPECT_EQ(lib.sql("SELECT title,manuscript_language,language_confirmed_at IS NULL FROM project ORDER BY title"),
              "Chosen|de|0\nUndecided|und|1\n");
}

TEST(EditorialIntakeTest, RefusesInTheOrderOfItsChecksAndStoresNothing) {
    EditorialLibrary lib;
    const auto one = paragraphs_chapters({{"One", {"word"}}});
    struct Case {
        std::function<void(ManuscriptIntake&)> change;
        std::string message;
    };
    // The first two cases break two rules at once and so fix the order: title before consent,
    // consent before language. The length cases go one character over their limits of 250, 100 and
    // 2000. "EN" is refused because language codes are case-sensitive.
    const std::vector<Case> cases{
        {[](auto& i) { i.title = " "; i.consent = false; }, "A manuscript title is required."},
        {[](auto& i) { i.manuscriptLanguage = "xx"; i.consent = false; },
         "Confirm that you have permission to process this manuscript."},
        {[](auto& i) { i.title = std::string(251, 'a'); }, "Text must be no longer than 250 characters."},
        {[](auto& i) { i.manuscriptLanguage = "EN"; }, "Choose a valid language."},
        {[](auto& i) { i.service = std::string(101, 's'); }, "Text must be no longer than 100 characters."},
        {[](auto& i) { i.deadline = "2025-02-30"; }, "Invalid date."},
        {[](auto& i) { i.consentNote = std::string(2001, 'n'); }, "Text must be no longer than 2000 characters."},
    };
    for (const auto& c : cases) {
        auto intake = consented_intake("Book");
        c.change(intake);
        EXPECT_EQ(testing::failure([&] { create_project(*lib.library, intake, one); }), c.message);
    }
    // All the refusals ran against this one library, so a project left behind by any of them would
    // show here.
    EXPECT_EQ(lib.sql("SELECT COUNT(*) FROM project"), "0\n");
}

TEST(EditorialDatesTest, OnlyCanonicalCalendarDatesPass) {
    // Surrounding whitespace is trimmed, and a blank text means no date instead of an invalid one.
    // 2024 is a leap year, so its 29 February passes.
    const std::vector<std::pair<std::string, std::optional<std::string>>> valid{
        {"2024-02-29", "2024-02-29"}, {" 2025-12-31\t", "2025-12-31"}, {"", std::nullopt}, {"  ", std::nullopt}};
    for (const auto& [text, date] : valid) EXPECT_EQ(validate_date(text), date) << text;
    // "+202-01-01" has the right length and its dashes in the right places, so only a check that
    // each remaining character is a digit refuses it.
    for (const std::string bad : {"2025-02-30", "2023-02-29", "2025-2-01", "2025-02-1", "20250201", "01/02/2025",
                                  "31-12-2025", "2025-13-01", "2025-00-10", "2025-01-00", "+202-01-01"})
        EXPECT_EQ(testing::failure([&] { validate_date(bad); }), "Invalid date.") << bad;
}

TEST(EditorialChaptersTest, PreparationLimitsAndCounts) {
    // This is one character outside the basic plane: two UTF-16 units and four bytes in UTF-8.
    // Titles are measured in UTF-16 units, so 100 of them make exactly 200 and pass, while 101
    // make 202 and are refused.
    const std::string astral = "\U0001F600";
    std::string hundred_astral, hundred_one_astral;
    for (int i = 0; i < 100; ++i) hundred_astral += astral;
    hundred_one_astral = hundred_astral + astral;
    struct Case {
        std::vector<ManuscriptChapterInput> chapters;
        std::string message;
    };
    const std::string two_million(2'000'000, 'a');
    // The size case adds up two chapters of 2,000,000 letters each. In the last case the entities
    // decode to spaces and the other chapter has only punctuation, and neither counts as text.
    const std::vector<Case> cases{
        {{}, "Import between 1 and 400 chapters."},
        {std::vector<ManuscriptChapterInput>(401, {"t", "<p>w</p>"}), "Import between 1 and 400 chapters."},
        {{{std::string(201, 't'), "<p>w</p>"}}, "Text must be no longer than 200 characters."},
        {{{hundred_one_astral, "<p>w</p>"}}, "Text must be no longer than 200 characters."},
        {{{"a", "<p>" + two_million + "</p>"}, {"b", "<p>" + two_million + "</p>"}}, "Manuscript is too large."},
        {{{"a", "<p><b></b></p><p>&#32;&nbsp;</p>"}, {"b", "<p>… — !</p>"}}, "The manuscript has no text."},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::failure([&] { prepare_chapters(c.chapters); }), c.message);
    // Both titles sit exactly on the limit. A chapter with only a question mark is accepted here
    // because another one has a word: the need for text applies to the manuscript as a whole.
    const auto prepared = prepare_chapters({{std::string(200, 't'), "<p>?</p>"}, {hundred_astral, "<p>one</p>"}});
    EXPECT_EQ(prepared[1].word_count, 1u);
}

TEST(EditorialChaptersTest, PlainTextOfHtml) {
    // The line break goes between paragraphs, with none after the last one.
    EXPECT_EQ(html_to_text("<p>One</p><p>Two &amp; three</p>"), "One\nTwo & three");
    // Tag names match in any case, and a tag may run over a line break.
    EXPECT_EQ(html_to_text("a<BR/>b<span\nclass=\"x\">c</span>"), "a\nbc");
}

TEST(EditorialSettingsTest, ChangesMergeAndCountAsChanges) {
    EditorialLibrary lib;
    auto intake = consented_intake("Book");
    intake.deadline = "2030-01-02";
    const std::string id = create_project(*lib.library, intake, paragraphs_chapters({{"One", {"word"}}}));
    // Members that aren't set leave the stored value alone, so the deadline survives this update.
    ManuscriptChanges only_ai;
    only_ai.aiAllowed = true;
    auto s = update_project(*lib.library, id, only_ai);
    EXPECT_TRUE(s.aiAllowed);
    EXPECT_EQ(s.deadline, "2030-01-02");
    ManuscriptChanges clear;
    // An empty text is a change of its own: it clears the deadline, unlike a member left unset.
    clear.deadline = "";
    // A title of 300 characters doesn't make the update fail, whereas create_project refuses 251.
    clear.title = std::string(300, 'T');
    clear.status = ManuscriptStatus::complete;
    s = update_project(*lib.library, id, clear);
    EXPECT_EQ(s.deadline, std::nullopt);
    // The lock version starts at 0 and each of the two updates raised it by one. The AI permission
    // from the first is still there after the second.
    EXPECT_EQ(lib.sql("SELECT status,deadline IS NULL,lock_version,ai_allowed FROM editorial_project"),
              "complete|1|2|1\n");
    ManuscriptChanges empty_title;
    empty_title.title = " ";
    EXPECT_EQ(testing::failure([&] { update_project(*lib.library, id, empty_title); }), "Enter a manuscript title.");
    EXPECT_EQ(testing::failure([&] { update_project(*lib.library, "nope", {}); }), "Manuscript not found.");
}

TEST(EditorialSettingsTest, DeleteNeedsTheExactTitleAndTakesTheBookSettings) {
    EditorialLibrary lib;
    const std::string id = lib.take_in("Exact Title", paragraphs_chapters({{"One", {"word"}}}));
    {
        auto lock = lib.library->lock();
        // This row names the book only inside its key, so the deletion has to find it by that
        // text.
        store::execute(lock.connection(), "INSERT INTO app_setting(key,value) VALUES(?1,'x')",
                       {"editorial_reading:" + id});
    }
    // The confirmation is compared as typed: different case or a trailing space is enough to
    // refuse it.
    for (const std::string wrong : {"exact title", "Exact Title "})
        EXPECT_EQ(testing::failure([&] { delete_project(*lib.library, id, wrong); }), "Confirm the project you want to delete.");
    delete_project(*lib.library, id, "Exact Title");
    // Counts can't be negative, so a sum of 0 proves that all four are 0.
    EXPECT_EQ(lib.sql("SELECT (SELECT COUNT(*) FROM project)+(SELECT COUNT(*) FROM chapter)+(SELECT COUNT(*) FROM "
                      "editorial_revision)+(SELECT COUNT(*) FROM app_setting WHERE key LIKE 'editorial_reading:%')"),
              "0\n");
}

TEST(EditorialSettingsTest, BrandNameIsStoredTrimmedAndMayBeEmpty) {
    EditorialLibrary lib;
    // A name never set and a name set to blank stay distinct: the first reads as no value, the
    // second as an empty text.
    EXPECT_EQ(get_brand_name(*lib.library), std::nullopt);
    EXPECT_EQ(set_brand_name(*lib.library, "   "), "");
    EXPECT_EQ(get_brand_name(*lib.library), "");
    EXPECT_EQ(testing::failure([&] { set_brand_name(*lib.library, std::string(151, 'b')); }),
              "Text must be no longer than 150 characters.");
    // Status names are case-sensitive, and an unknown one falls back to intake without an error.
    EXPECT_EQ(parse_status("Complete"), ManuscriptStatus::intake);
    EXPECT_EQ(parse_status("awaiting_client"), ManuscriptStatus::awaitingClient);
}

}  // namespace
}  // namespace quenbar::editorial::manuscript
