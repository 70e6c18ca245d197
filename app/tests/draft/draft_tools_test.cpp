// The writing toolbar over a real library: which commands get a button, focus mode,
// a command reaching the editor, a comment on the selection stored in the chapter's
// HTML and listed by the library, the typewriter switch, and links that only the
// web and mail schemes get past.

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

#include <quenbar/bindings.h>

#include "CommentSheet.h"
#include "ProseEditor.h"
#include "controls/ButtonStyles.h"
#include "draft/ChapterEditor.h"
#include "draft/DraftTools.h"
#include "draft/WritingAidSettings.h"
#include "library/LibraryModel.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "theme/Icons.h"

namespace {

// Stands in for the desktop's URL handler.
class RecordingHandler : public QObject {
    Q_OBJECT
public:
    // In order of arrival. The test compares the whole list, so a link opened twice fails it as
    // well.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this by the name given as a string and calls it through the
    // meta-object, so it must stay a slot that takes one QUrl, and a rename has to reach the
    // setUrlHandler call too.
    void open(const QUrl& url) { opened << url; }
};

// Asks whether a button would show if the window did, so one hidden by itself or by a parent
// inside the window is left out. The names keep the order of findChildren, and the tests compare
// the list whole, so order counts as much as presence.
QStringList shownButtons(ChapterEditor& screen) {
    QStringList names;
    for (QToolButton* button : screen.findChild<DraftTools*>()->findChildren<QToolButton*>())
        if (button->isVisibleTo(screen.window())) names << button->accessibleName();
    return names;
}

// Ignores visibility, unlike shownButtons, and returns the first match. The callers use the result
// unchecked, so the name must be the exact accessible name of an existing button.
QToolButton* button(ChapterEditor& screen, const QString& name) {
    for (QToolButton* button : screen.findChild<DraftTools*>()->findChildren<QToolButton*>())
        if (button->accessibleName() == name) return button;
    return nullptr;
}

// The tests get no pointer to the sheet when it opens, so it is looked up among the application's
// top-level widgets. Hidden sheets are passed over; null means that none is showing.
quenbar::editor::CommentSheet* openSheet() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<quenbar::editor::CommentSheet*>(top); sheet && sheet->isVisible()) return sheet;
    return nullptr;
}

// Accessible names in the order the toolbar yields them. "Comment" and "Writing aids" are added by
// the test, since "Writing aids" also stays in focus mode, where these commands go away.
const QStringList toolbarCommands{"Bold",        "Italic",     "Underline",     "Highlight",  "Chapter title",
                                  "Section heading", "Sub-heading", "Epigraph / block quote", "Scene break",
                                  "Undo",        "Redo",       "Find & replace", "History", "Focus mode", "Search"};

}  // namespace

// Each test makes its model first and its screen second, as locals, so the screen is destroyed
// before the model it was built on. The fixture outlives both and is replaced in init.
class DraftToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;

    // The model and runSql open the same file, which lets a test check what was really stored and
    // not just what the editor shows.
    QString databasePath() const { return fixture_->dir.filePath("library.sqlite"); }

    std::unique_ptr<LibraryModel> makeModel() {
        return std::make_unique<LibraryModel>(databasePath().toStdString(), fixture_->prefs, std::nullopt, nullptr,
                                              [](LibraryModel::Library& library, const std::string& id) {
                                                  return library.libraryChapterDocument(id);
                                              });
    }

    // A book whose open chapter holds this text, on an active window.
    std::unique_ptr<ChapterEditor> showChapter(LibraryModel& model, const std::string& html) {
        model.createBook("Book", "en");
        // Creating the book leaves a chapter open, and the tests work in that one; the dereference
        // relies on it.
        const std::string id = *model.openChapterID();
        // Goes straight to the library and past the model, so the model has to be made to look
        // again: the list is reloaded, then the selection is dropped and taken anew. Selecting the
        // same id without the gap could leave the earlier, empty text in place.
        model.library()->librarySaveDocument(id, quenbar::bindings::documentFromHtml(html));
        model.chapterList().reload();
        model.selectChapter(std::nullopt);
        model.selectChapter(id);
        auto screen = std::make_unique<ChapterEditor>(model, fixture_->theme);
        screen->resize(1100, 640);
        screen->show();
        screen->activateWindow();
        // QVERIFY returns without a value and so cannot be used in this function. Null hands the
        // failure to the caller, whose own QVERIFY(screen) then stops the test.
        if (!QTest::qWaitForWindowActive(screen.get())) return nullptr;
        return screen;
    }

    // Positions lie between characters: the first becomes the anchor and the second the caret, so
    // 0 to 6 covers the six letters of "Strong". The cursor is a separate object, and the view
    // shows no selection until setTextCursor hands it over.
    static void select(ChapterEditor& screen, int from, int to) {
        auto* view = screen.proseEditor()->textView();
        QTextCursor cursor(view->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        // Assigning alone would build the new fixture while the old one still lives; the reset
        // makes sure the old one is gone first.
        fixture_.reset();
        fixture_ = std::make_unique<ThemeFixture>();
    }

    void theToolbarOffersItsCommandsAndTheWayOutOfFocusMode() {
        auto model = makeModel();
        auto screen = showChapter(*model, "<p>Words.</p>");
        QVERIFY(screen);
        // Only the core's toolbar groups: no strikethrough or code block; no dictation here.
        QCOMPARE(shownButtons(*screen), toolbarCommands + QStringList({"Comment", "Writing aids"}));
        QCOMPARE(button(*screen, "Bold")->toolTip(), QStringLiteral("Bold (Ctrl+B)"));
        QCOMPARE(button(*screen, "Writing aids")->toolTip(), QStringLiteral("Writing aids and proofreading"));
        button(*screen, "History")->click();
        QCOMPARE(model->openPanel(), std::optional<quenbar::RailPanel>(quenbar::RailPanel::history));

        button(*screen, "Focus mode")->click();
        QVERIFY(model->focusMode());
        // Comparing the full list shows that the ordinary commands and "Comment" have gone, not
        // merely that the way out has appeared.
        QCOMPARE(shownButtons(*screen), (QStringList{"Leave focus mode", "Writing aids"}));
        button(*screen, "Leave focus mode")->click();
        QVERIFY(!model->focusMode());
        QCOMPARE(shownButtons(*screen), toolbarCommands + QStringList({"Comment", "Writing aids"}));
    }

    void aCommandButtonFormatsTheSelection() {
        auto model = makeModel();
        auto screen = showChapter(*model, "<p>Strong words</p>");
        QVERIFY(screen);
        select(*screen, 0, 6);
        button(*screen, "Bold")->click();
        // Pushes the edit into the database now, because the query below reads the file and not
        // the editor.
        QVERIFY(model->flushPendingSave());
        const QString html = runSql(databasePath(), QStringLiteral("SELECT content_html FROM chapter WHERE id = '%1';")
                                                        .arg(QString::fromStdString(*model->openChapterID())));
        QVERIFY2(html.contains("<strong>Strong</strong> words"), qPrintable(html));
    }

    void aCommentOnTheSelectionIsStoredAndListed() {
        auto model = makeModel();
        auto screen = showChapter(*model, "<p>The fog came up from the river.</p>");
        QVERIFY(screen);
        const QString chapterId = QString::fromStdString(*model->openChapterID());
        // "The " takes up positions 0 to 3, so 4 to 7 is exactly "fog", the quote expected below.
        select(*screen, 4, 7);
        button(*screen, "Comment")->click();
        // The click has returned with the sheet still up, so the test can type into it. A sheet
        // that ran its own event loop inside the click would block here.
        quenbar::editor::CommentSheet* sheet = openSheet();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->noteField(), QStringLiteral("Which river?"));
        sheet->addButton()->click();
        QVERIFY(model->flushPendingSave());

        // The comment is checked from two sides, as an item the library lists and as a mark in the
        // stored HTML; the item's id ties the two together.
        const quenbar::CommentList list = model->library()->commentList(*model->selectedBookID(), std::nullopt);
        QCOMPARE(list.items.size(), 1u);
        const quenbar::CommentItem& item = list.items.front();
        QCOMPARE(item.quote, std::string("fog"));
        QCOMPARE(item.note, std::string("Which river?"));
        QCOMPARE(QString::fromStdString(item.chapterId), chapterId);
        const QString html =
            runSql(databasePath(), QStringLiteral("SELECT content_html FROM chapter WHERE id = '%1';").arg(chapterId));
        // The writer adds its own look to the mark after the id and the note.
        const QRegularExpression mark(
            QStringLiteral("^<p>The <mark data-comment-id=\"%1\" data-comment=\"Which river\\?\"[^>]*>fog</mark> came up")
                .arg(QRegularExpression::escape(QString::fromStdString(item.id))));
        QVERIFY2(mark.match(html).hasMatch(), qPrintable(html));
    }

    void theTypewriterSwitchWritesThroughAndShowsWhatTheLibraryHolds() {
        auto model = makeModel();
        auto screen = showChapter(*model, "<p>Words.</p>");
        QVERIFY(screen);
        auto* tools = screen->findChild<DraftTools*>();
        button(*screen, "Writing aids")->click();
        QVERIFY(tools->aidsPopover() && tools->aidsPopover()->isVisible());
        auto* settings = tools->aidsPopover()->findChild<WritingAidSettings*>();
        QVERIFY(settings);
        // Typewriter mode, then proofreading with its fifteen checks and the overview markers,
        // then the way into the writing AI's settings.
        QCOMPARE(settings->findChildren<QCheckBox*>().size(), 18);
        QCOMPARE(settings->aiSettingsButton()->text(), QStringLiteral("Writing AI settings…"));
        QCOMPARE(settings->findChild<QLabel*>()->text(), QStringLiteral("Writing aids"));
        QCheckBox* typewriter = settings->typewriterSwitch();
        QCOMPARE(typewriter->text(), QStringLiteral("Typewriter mode"));
        QVERIFY(!typewriter->isChecked());

        typewriter->click();
        QVERIFY(model->typewriter());
        // One click has to reach three places: the model, the editor's text view and the stored
        // setting.
        QVERIFY(screen->proseEditor()->textView()->typewriterOn);
        const QString stored = QStringLiteral("SELECT value FROM app_setting WHERE key = 'writing.typewriter';");
        QCOMPARE(runSql(databasePath(), stored), QStringLiteral("1"));

        // A store that fails alerts and leaves the switch on, as the model still is.
        QCOMPARE(runSql(databasePath(), "CREATE TRIGGER refuse BEFORE UPDATE ON app_setting BEGIN "
                                        "SELECT RAISE(ABORT, 'refused'); END;"),
                 QString());
        // The trigger refuses updates alone, so it bites because the first click already left a
        // row for this key. A click flips a check box by itself, so finding it checked afterwards
        // means it was set back to what the model holds.
        typewriter->click();
        QVERIFY(model->alert());
        QVERIFY(model->typewriter());
        QVERIFY(typewriter->isChecked());
        QCOMPARE(runSql(databasePath(), stored), QStringLiteral("1"));

        QVERIFY(!model->showAISettings());
        settings->aiSettingsButton()->click();
        QVERIFY(model->showAISettings());
        model->setShowAISettings(false);

        // Closing the popover by any means lets the button open a new one.
        tools->aidsPopover()->close();
        // The popover may go away a turn of the event loop after the close, so this keeps
        // processing events until the pointer is clear instead of checking once.
        QTRY_VERIFY(!tools->aidsPopover());
        button(*screen, "Writing aids")->click();
        QVERIFY(tools->aidsPopover());
    }

    void onlyWebAndMailLinksReachTheDesktopHandler() {
        RecordingHandler handler;
        const QStringList schemes{"https", "javascript", "file"};
        // The two unwanted schemes are registered as well, so that a link which got through would
        // be recorded and fail the test, not go off to the desktop unseen.
        for (const QString& scheme : schemes) QDesktopServices::setUrlHandler(scheme, &handler, "open");
        auto model = makeModel();
        auto screen = showChapter(*model,
                                  "<p><a href=\"javascript:alert(1)\">one</a> <a href=\"file:///etc/passwd\">two</a> "
                                  "<a href=\"https://example.com/map\">three</a></p>");
        QVERIFY(screen);
        auto* view = screen->proseEditor()->textView();
        // The cursor's rectangle is the thin caret in front of the character, in viewport
        // coordinates; three pixels to the right puts the press on the character itself. The text
        // reads "one two three", so 1, 5 and 9 fall on the second letter of each link.
        const auto click = [view](int position) {
            QTextCursor cursor(view->document());
            cursor.setPosition(position);
            const QRect at = view->cursorRect(cursor);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at.center() + QPoint(3, 0));
        };
        click(1);
        click(5);
        // Checked before the third click, so the earlier two are judged by themselves.
        QVERIFY(handler.opened.isEmpty());
        click(9);
        QCOMPARE(handler.opened, QList<QUrl>{QUrl("https://example.com/map")});
        // The registration is global to the process while the handler is a local, so it is
        // withdrawn before the handler dies.
        for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
    }
};

QTEST_MAIN(DraftToolsTest)
#include "draft_tools_test.moc"
