// The story-bible screen over a real library: adding from a group opens the new
// entry, a field is stored after the pause, a custom field joins the other
// fields, a refused name stays pending with the core's message, deleting asks
// first and returns to the list, a mention opens its chapter, and an entry asked
// for by another screen opens, also while the screen already shows.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "bible/StoryBibleEntryView.h"
#include "bible/StoryBibleView.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "planning/PlanField.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

namespace {

// Sends real key events over the selected text, so the old value is replaced the way a user would
// do it. A failing QVERIFY here marks the test as failed but leaves only this helper; the calling
// test goes on.
void typeInto(PlanField* field, const QString& text) {
    auto* editor = qobject_cast<QPlainTextEdit*>(field->editor());
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

}  // namespace

// Each test works on a page built over its own library: the tests act through the widgets or the
// model and mostly check the outcome in the library file with sql() and stored(), so a view that
// merely looks right does not pass. The screen is looked up through page_ on each use, because a
// test may drop the page and build another.
class StoryBibleViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    std::unique_ptr<PlanningView> page_;

    LibraryModel& model() const { return *fixture_->model; }
    LibraryModel::Library& library() const { return fixture_->library(); }
    StoryBibleView* screen() const { return qobject_cast<StoryBibleView*>(page_->content()); }
    QString sql(const QString& statement) const { return runSql(fixture_->libraryPath(), statement); }
    // The column is pasted in as SQL, so it can also be an expression such as count(*) or
    // json_extract(data,'$.age').
    QString stored(const std::string& id, const QString& column) const {
        return sql("SELECT " + column + " FROM story_bible_entry WHERE id='" + QString::fromStdString(id) + "'");
    }
    // Writes past the screen; a list already showing needs page_->reload() before its rows include
    // the entry.
    std::string addCharacter(const std::string& name) {
        const std::string id = library().bibleCreateEntry(fixture_->bookId(), quenbar::EntryType::character).id;
        library().bibleRenameEntry(id, name);
        return id;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        page_ = fixture_->page("story-bible:");
        // A failure in init() makes Qt Test skip the test function, so the tests can use screen()
        // without checking it for null.
        QVERIFY(screen());
    }
    void cleanup() {
        // The page stands on the fixture's model and has to go first.
        page_.reset();
        fixture_.reset();
    }

    void plusOpensTheNewEntryAndFieldsAreStored() {
        StoryBibleView* view = screen();
        QVERIFY(view->list()->isVisibleTo(view));
        StyledButton* add = view->addButton(quenbar::EntryType::character);
        QVERIFY(add);
        QCOMPARE(add->accessibleName(), QStringLiteral("Add Characters"));
        add->click();
        QVERIFY(view->selected());
        StoryBibleEntryView* entry = view->entryView();
        QVERIFY(entry->isVisibleTo(view));
        QCOMPARE(entry->nameField()->value(), std::string("New Character"));
        const std::string id = *view->selected();

        PlanField* age = entry->field("age");
        QVERIFY(age);
        typeInto(age, "34");
        // Nothing commits the age here. The field stores it by itself after a pause, hence the
        // polling for up to 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(stored(id, "json_extract(data,'$.age')"), QStringLiteral("34"), 5000);
        // The same widget must survive the save; a rebuilt field would take the focus and the
        // cursor away from someone still typing.
        QCOMPARE(entry->field("age"), age);

        entry->customGroup()->setExpanded(true);
        entry->customKey()->setText("   ");
        // A key of blanks alone counts as empty.
        QVERIFY(!entry->addFieldButton()->isEnabled());
        entry->customKey()->setText("role");
        entry->customValue()->setText("Keeper");
        entry->addFieldButton()->click();
        QVERIFY(entry->customKey()->text().isEmpty());
        QVERIFY(entry->customValue()->text().isEmpty());
        QVERIFY(entry->field("role"));
        QCOMPARE(entry->entry()->otherFields.at(0).info.label, std::string("role"));
        // Checked without waiting: unlike typing in a field, adding a custom one stores it at
        // once.
        QCOMPARE(stored(id, "json_extract(data,'$.role')"), QStringLiteral("Keeper"));
    }

    void refusedNameIsNotSentAgain() {
        const std::string id = addCharacter("Mara");
        screen()->select(id);
        PlanField* name = screen()->entryView()->nameField();
        typeInto(name, "__x");
        // Commits right away instead of waiting for the pause, so the refusal is there for the
        // next line.
        name->commit();
        QCOMPARE(model().alert(), std::optional<std::string>("Choose a name that doesn't begin with two underscores."));
        // Cleared so that a second alert for the same name could not go unnoticed.
        model().setAlert(std::nullopt);
        // The refusal was shown once; leaving the book is not held up by it.
        name->commit();
        // The refused text must not count as unsaved work: the flush succeeds, no new alert comes
        // up, and the library keeps "Mara".
        QVERIFY(model().flushPendingSave());
        QVERIFY(!model().alert());
        QCOMPARE(stored(id, "name"), QStringLiteral("Mara"));
    }

    void deleteAsksAndReturnsToTheList() {
        const std::string id = addCharacter("Mara");
        screen()->select(id);
        // Sets the answer to the coming question before the click that asks it. Button 1 leaves
        // the entry alone, and button 0, further down, deletes it.
        fixture_->presenter->next = {1, {}};
        screen()->entryView()->deleteButton()->click();
        QCOMPARE(fixture_->presenter->alerts.back().title, QStringLiteral("Delete this entry? This cannot be undone."));
        QCOMPARE(stored(id, "count(*)"), QStringLiteral("1"));
        QVERIFY(screen()->entryView()->isVisibleTo(screen()));

        fixture_->presenter->next = {0, {}};
        screen()->entryView()->deleteButton()->click();
        QCOMPARE(sql("SELECT count(*) FROM story_bible_entry"), QStringLiteral("0"));
        QVERIFY(!screen()->selected());
        QVERIFY(screen()->list()->isVisibleTo(screen()));
        QVERIFY(screen()->rowButtons(quenbar::EntryType::character).empty());
    }

    void mentionOpensItsChapter() {
        const std::string chapter = *model().openChapterID();
        library().librarySaveText(chapter, "Mara climbed the stairs.");
        const std::string id = addCharacter("Mara");
        // The text and the entry were both written past the page, which lists Mara only after
        // reloading.
        page_->reload();
        QCOMPARE(screen()->rowButtons(quenbar::EntryType::character).size(), size_t(1));
        screen()->rowButtons(quenbar::EntryType::character)[0]->click();
        StoryBibleEntryView* entry = screen()->entryView();
        QCOMPARE(entry->mentionsLabel()->text(), QStringLiteral("Appears in 1 chapter"));
        QCOMPARE(entry->mentionButtons().size(), size_t(1));
        // Puts the model on this screen first, so that "write:" afterwards can only come from the
        // click.
        model().showScreen("story-bible:");
        entry->mentionButtons()[0]->click();
        QCOMPARE(model().screenId(), std::string("write:"));
        QCOMPARE(model().selectedChapterID(), std::optional<std::string>(chapter));
        Q_UNUSED(id);
    }

    void searchAndRequestedEntries() {
        const std::string mara = addCharacter("Mara");
        const std::string ansel = addCharacter("Ansel");
        page_->reload();
        // Lower-case "ans" has to find "Ansel", so case does not matter to the search.
        screen()->search()->setText("ans");
        QCOMPARE(screen()->rowButtons(quenbar::EntryType::character).size(), size_t(1));

        // Asked for while the screen shows: taken at once and cleared.
        model().setPlanningEntry(mara);
        // The search still says "ans", which hides Mara's row; an entry asked for opens regardless
        // of the filter.
        QCOMPARE(screen()->selected(), std::optional<std::string>(mara));
        QVERIFY(!model().planningEntry());
        QCOMPARE(screen()->entryView()->nameField()->value(), std::string("Mara"));

        // Asked for before the screen comes up.
        page_.reset();
        // No page exists at this point, so the request waits in the model until the new page takes
        // it and clears it.
        model().setPlanningEntry(ansel);
        page_ = fixture_->page("story-bible:");
        QCOMPARE(screen()->selected(), std::optional<std::string>(ansel));
        QVERIFY(!model().planningEntry());
    }
};

QTEST_MAIN(StoryBibleViewTest)
#include "story_bible_view_test.moc"
