/*
 * Checks the view state a book keeps between visits: its stage, its open chapter and whether its
 * chapter list is folded. Each of the three is stored as a settings row whose key is a prefix plus
 * the book id, so the tests set a value through the library call and then look at the raw row, or
 * plant a raw row and look at what the call makes of it. The fixture gives each test a fresh
 * in-memory library with one book. Its helpers take the library lock for a single statement and
 * release it on return, before the next library call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "library/book_view.h"
#include "library/books.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::store {
namespace {

class BookViewTest : public ::testing::Test {
protected:
    // Must stay above the book id, whose initializer uses the library; members are built in the
    // order they are declared.
    std::shared_ptr<Library> library = open_library(":memory:");
    std::string book = create_project(*library, "Book").id;

    std::optional<std::string> setting(const std::string& key) {
        auto lock = library->lock();
        return get_setting(lock.connection(), key);
    }
    void run(const std::string& sql, const std::vector<Param>& params = {}) {
        auto lock = library->lock();
        execute(lock.connection(), sql, params);
    }
    // Relies on a new book already having a chapter, because front() on an empty list is
    // undefined.
    std::string first_chapter() {
        auto lock = library->lock();
        return chapter_ids(lock.connection(), book).front();
    }
    // An empty result means nothing was thrown, so comparing it with an expected error fails.
    static std::optional<CoreError> failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const CoreError& error) {
            return error;
        }
        return std::nullopt;
    }
};

TEST_F(BookViewTest, ANewBookOpensInTheDraftUnfolded) {
    EXPECT_EQ(book_view_state(*library, book), (BookViewState{std::nullopt, false}));
    EXPECT_EQ(project_stage(*library, book), Stage::draft);
}

TEST_F(BookViewTest, TheStageFallsBackToThePhase) {
    // A stored stage wins only when it matches exactly: "plan" beats the phase "finished", but
    // "Draft" and "planning" are ignored and the phase decides. The phase is matched by case too,
    // so "Finished" ends at the default, draft.
    const std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, Stage>> cases{
        {std::nullopt, "new", Stage::draft},       {std::nullopt, "draft", Stage::revise},
        {std::nullopt, "finished", Stage::prepare}, {std::nullopt, "Finished", Stage::draft},
        {"Draft", "draft", Stage::revise},           {"planning", "finished", Stage::prepare},
        {"plan", "finished", Stage::plan},           {"prepare", std::nullopt, Stage::prepare},
    };
    for (const auto& [stored, phase, expected] : cases) {
        // Without this, a case with no stored stage would read the one left by the case before it.
        run("DELETE FROM app_setting");
        if (stored) run("INSERT INTO app_setting (key, value) VALUES (?1, ?2)", {"stage:" + book, *stored});
        run("UPDATE project SET phase = ?2 WHERE id = ?1", {book, phase});
        EXPECT_EQ(project_stage(*library, book), expected) << stored.value_or("-") << " " << phase.value_or("-");
    }
    set_stage(*library, book, Stage::revise);
    EXPECT_EQ(setting("stage:" + book), "revise");
}

TEST_F(BookViewTest, TheOpenChapterIsReportedOnlyWhileItIsInTheBook) {
    const std::string chapter = first_chapter();
    set_open_chapter(*library, book, chapter);
    EXPECT_EQ(book_view_state(*library, book).openChapterId, chapter);

    const std::string other = create_project(*library, "Other").id;
    // Moves the chapter out of the book behind the setting's back, so the stored id now points at
    // a chapter of another book.
    run("UPDATE chapter SET project_id = ?2 WHERE id = ?1", {chapter, other});
    EXPECT_EQ(book_view_state(*library, book).openChapterId, std::nullopt);
    // Reading the state filters the stale id out but leaves the row as it was.
    EXPECT_EQ(setting("open_chapter:" + book), chapter);

    EXPECT_EQ(failure([&] { set_open_chapter(*library, book, chapter); }), CoreError::not_found(chapter_gone));
    EXPECT_EQ(setting("open_chapter:" + book), chapter);

    set_open_chapter(*library, book, std::nullopt);
    EXPECT_EQ(setting("open_chapter:" + book), std::nullopt);
    // Clearing a setting that is already gone must be harmless; an exception here would fail the
    // test.
    set_open_chapter(*library, book, std::nullopt);
}

TEST_F(BookViewTest, OnlyAStoredOneIsFolded) {
    set_chapters_folded(*library, book, true);
    EXPECT_EQ(setting("chapters_folded:" + book), "1");
    EXPECT_TRUE(book_view_state(*library, book).chaptersFolded);
    set_chapters_folded(*library, book, false);
    EXPECT_EQ(setting("chapters_folded:" + book), "0");
    // The row written by the unfold call above has to exist, since UPDATE adds none. Words that
    // merely sound true do not fold the list.
    for (const char* value : {"true", "yes", "0"}) {
        run("UPDATE app_setting SET value = ?2 WHERE key = ?1", {"chapters_folded:" + book, value});
        EXPECT_FALSE(book_view_state(*library, book).chaptersFolded) << value;
    }
}

TEST_F(BookViewTest, EveryOperationChecksTheBookFirst) {
    const auto gone = CoreError::not_found(book_gone);
    const std::vector<std::function<void()>> operations{
        [&] { book_view_state(*library, "missing"); },
        [&] { set_open_chapter(*library, "missing", std::nullopt); },
        [&] { set_chapters_folded(*library, "missing", true); },
        [&] { project_stage(*library, "missing"); },
        [&] { set_stage(*library, "missing", Stage::plan); },
    };
    for (const auto& operation : operations) EXPECT_EQ(failure(operation), gone);
    auto lock = library->lock();
    // Zero rows shows that the refused calls wrote nothing, and also that creating the fixture's
    // book stores no settings.
    EXPECT_EQ(*read_one(lock.connection(), "SELECT COUNT(*) FROM app_setting", {}, [](const Row& r) { return r.integer(0); }),
              0);
}

TEST_F(BookViewTest, DeletingTheBookRemovesItsViewState) {
    // All three rows are written first; otherwise finding them absent after the delete would prove
    // nothing.
    set_stage(*library, book, Stage::plan);
    set_open_chapter(*library, book, first_chapter());
    set_chapters_folded(*library, book, true);
    delete_project(*library, book);
    for (const char* prefix : {"stage:", "open_chapter:", "chapters_folded:"})
        EXPECT_EQ(setting(prefix + book), std::nullopt) << prefix;
}

}  // namespace
}  // namespace quenbar::store
