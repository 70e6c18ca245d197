// The write screen over a real library: the empty and failed states, the
// empty-chapter hint, typing that reaches the library, and the status bar.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <atomic>

#include <quenbar/bindings.h>

#include "draft/ChapterEditor.h"
#include "draft/ChapterTitle.h"
#include "theme/Icons.h"
#include "library/LibraryModel.h"
#include "ProseEditor.h"
#include "draft/StatusBar.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

using SaveState = LibraryModel::SaveState;

namespace {

// Joining an empty list gives an empty string, so words(0) turns into an empty paragraph when
// wrapped in p tags, while words(3) is "word word word" with no trailing space.
QString words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QStringLiteral("word");
    return list.join(' ');
}

// textCursor() hands back a copy, so moving it does nothing until setTextCursor puts it back. The
// text then goes in as an edit of the view, which is what starts the word count and the save that
// tests wait for.
void typeAtEnd(ChapterEditor& screen, const QString& text) {
    auto* view = screen.proseEditor()->textView();
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    view->insertText(text);
}

// findChild searches the whole subtree. A missing label comes back as a text that names it, so the
// comparison fails with a readable message instead of dereferencing null.
QString labelText(QWidget& parent, const char* name) {
    auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

}  // namespace

// Each test makes its own model over the fixture's library file, then puts a screen or a bare
// status bar on top of it. The model is declared first, so the widget built on it is destroyed
// before it. Many checks follow a model call directly, without running the event loop: there the
// screen has to react within the call. Where a wait appears, the change is expected to arrive
// later.
class ChapterEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // While set, opening a chapter fails as a chapter that cannot be read.
    std::shared_ptr<std::atomic<bool>> unreadable_;

    // The opener passed as the last argument captures its own shared pointer to the flag. A test
    // can therefore flip the flag after the model is built, and the next chapter opened sees the
    // new value.
    std::unique_ptr<LibraryModel> makeModel() {
        auto unreadable = unreadable_;
        return std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [unreadable](LibraryModel::Library& library, const std::string& id) {
                // The flag is read on each open, so one model can fail first and succeed later.
                // With the flag clear, the opener reads the real document from the library.
                if (*unreadable) throw quenbar::CoreError(quenbar::CoreError::Kind::NotFound, "That chapter is gone.");
                return library.libraryChapterDocument(id);
            });
    }

    // The screen has to be shown, because isVisible() is false for a child of a hidden window. The
    // size matters as well: the column test works out its expected position from the 960 pixels.
    static std::unique_ptr<ChapterEditor> showScreen(LibraryModel& model, Theme& theme) {
        auto screen = std::make_unique<ChapterEditor>(model, theme);
        screen->resize(960, 640);
        screen->show();
        return screen;
    }

    // The token is tested before it is dereferenced, since a chapter that failed to open has none.
    // Comparing loadedId with the token rather than with the chapter's id means that an editor
    // still holding an earlier opening of the same chapter does not pass.
    static bool editorShows(ChapterEditor& screen, LibraryModel& model) {
        return screen.proseEditor()->isVisible() && model.openToken() &&
               screen.proseEditor()->loadedId() == QString::fromStdString(*model.openToken());
    }

    // Returns null when no widget in the subtree has that object name.
    static QWidget* child(ChapterEditor& screen, const char* name) {
        return screen.findChild<QWidget*>(QString::fromLatin1(name));
    }

    // Stores the text as the open chapter's and opens it again, as a change made outside the editor.
    static void storeText(LibraryModel& model, const QString& html) {
        // This needs an open chapter. The id is copied out first because the selection is cleared
        // below. Saving goes straight to the library, past the model's own editing path, so the
        // chapter is deselected and selected again to have the new text read under a new token.
        const std::string id = *model.openChapterID();
        model.library()->librarySaveDocument(id, quenbar::bindings::documentFromHtml(html.toStdString()));
        model.chapterList().reload();
        model.selectChapter(std::nullopt);
        model.selectChapter(id);
    }

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        // Each test's theme is the app's: the previous one goes first.
        fixture_.reset();
        // Qt Test calls init before each test function, and for a data-driven test before each
        // row, so every row of the word count table also starts with a fixture of its own.
        fixture_ = std::make_unique<ThemeFixture>();
        // The flag must exist before makeModel is called, because the model's opener copies this
        // pointer. It starts as false, so chapters open normally unless a test says otherwise.
        unreadable_ = std::make_shared<std::atomic<bool>>(false);
    }

    void aBookWithoutChaptersOffersTheFirstOne() {
        auto model = makeModel();
        model->createBook("Book", "en");
        const std::optional<std::string> book = model->selectedBookID();
        // The core never leaves a book without chapters itself; a library file can still hold one.
        model->selectBook(std::nullopt);
        QCOMPARE(runSql(fixture_->dir.filePath("library.sqlite"), "DELETE FROM chapter;"), QString());
        // Selecting the book again makes the model read its chapters anew, which is how the rows
        // deleted behind its back show up as an empty list.
        model->selectBook(book);
        QVERIFY(model->chapters().empty());
        QVERIFY(!model->selectedChapter());
        // The screen is built when the book is already empty, so this covers the first display.
        // The click on the button further down covers the change from empty to open.
        auto screen = showScreen(*model, fixture_->theme);

        QWidget* empty = child(*screen, "chapter-empty-state");
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(labelText(*screen, "empty-title"), QStringLiteral("This book has no chapters"));
        QVERIFY(!screen->statusBar()->isVisible());

        auto* add = screen->findChild<QAbstractButton*>("new-chapter");
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("New chapter"));
        add->click();
        QVERIFY(model->selectedChapter());
        QCOMPARE(model->chapters().size(), size_t(1));
        // The same pointer is still used here: the empty state is hidden, not destroyed, when a
        // chapter appears.
        QVERIFY(!empty->isVisible());
        QVERIFY(editorShows(*screen, *model));
        QCOMPARE(screen->proseEditor()->objectName(), QStringLiteral("quenbar-tour-editor-surface"));
        QVERIFY(screen->statusBar()->isVisible());
    }

    void aChapterThatDidNotOpenShowsTheFailedState() {
        *unreadable_ = true;
        // The flag is already set at this point because createBook also opens the book's first
        // chapter. Setting it afterwards would leave that chapter open and readable.
        auto model = makeModel();
        model->createBook("Book", "en");
        QVERIFY(model->selectedChapter());
        // A selected chapter without an open token is what separates the failed state from the
        // empty one, where nothing is selected.
        QCOMPARE(model->openToken(), std::nullopt);
        auto screen = showScreen(*model, fixture_->theme);

        QWidget* failed = child(*screen, "chapter-failed");
        QVERIFY(failed && failed->isVisible());
        QVERIFY(!screen->proseEditor()->isVisible());
        // Nothing offers to work on a text that is not there.
        QWidget* toolbar = child(*screen, "quenbar-tour-editor-toolbar");
        QVERIFY(toolbar && !toolbar->isEnabled());
        QVERIFY(!child(*screen, "empty-chapter-hint")->isVisible());
        QVERIFY(!child(*screen, "editor-scroll-bar")->isVisible());
        // The labels are collected in child order, so the expected list fixes their sequence as
        // well as their wording, and an extra label would fail the comparison.
        const QStringList texts = [&] {
            QStringList all;
            for (auto* label : failed->findChildren<QLabel*>()) all << label->text();
            return all;
        }();
        QCOMPARE(texts, (QStringList{"This chapter couldn't be opened.", "Click it in the list to try again."}));

        // Clicking the chapter again opens it once it can be read.
        *unreadable_ = false;
        // The chapter is already selected, yet selecting it once more has to try the opening again
        // as long as the earlier attempt left no token.
        model->selectChapter(*model->selectedChapterID());
        QVERIFY(model->openToken());
        QVERIFY(!failed->isVisible());
        QVERIFY(editorShows(*screen, *model));
        QVERIFY(toolbar->isEnabled());
        QVERIFY(child(*screen, "empty-chapter-hint")->isVisible());

        // A chapter opened again loads afresh under its new token.
        const std::optional<std::string> first = model->openToken();
        storeText(*model, "<p>Written elsewhere.</p>");
        QVERIFY(model->openToken() != first);
        QVERIFY(editorShows(*screen, *model));
        QCOMPARE(screen->proseEditor()->textView()->toPlainText(), QStringLiteral("Written elsewhere."));
    }

    void theEmptyChapterHintShowsOnlyForAnEmptyChapterOutsideFocusMode() {
        auto model = makeModel();
        model->createBook("Book", "en");
        auto screen = showScreen(*model, fixture_->theme);
        QWidget* hint = child(*screen, "empty-chapter-hint");
        QVERIFY(hint);
        const QStringList texts = [&] {
            QStringList all;
            for (auto* label : hint->findChildren<QLabel*>()) all << label->text();
            return all;
        }();
        // The expected words are looked up by CopyKey in the core's copy, so rewording them there
        // needs no change in this test.
        QCOMPARE(texts, (QStringList{QString::fromStdString(quenbar::bindings::copyText(quenbar::CopyKey::emptyChapterTitle)),
                                     QString::fromStdString(quenbar::bindings::copyText(quenbar::CopyKey::emptyChapterBody))}));

        QVERIFY(hint->isVisible());
        model->setFocusMode(true);
        QVERIFY(!hint->isVisible());
        model->setFocusMode(false);
        QVERIFY(hint->isVisible());

        typeAtEnd(*screen, "Fog");
        // The count follows the typing with a delay, so the event loop runs until it reaches 1,
        // for at most five seconds. Only then is the hint checked.
        QVERIFY(QTest::qWaitFor([&] { return model->wordCount() == 1; }, 5000));
        QVERIFY(!hint->isVisible());

        // Emptied again in focus mode, it stays hidden until focus mode ends.
        model->setFocusMode(true);
        // The text is removed by an edit in the view, not by storing an empty document, so the
        // hint has to follow the live count back to 0 without the chapter being opened again.
        screen->proseEditor()->textView()->selectAll();
        screen->proseEditor()->textView()->deleteBackward();
        QVERIFY(QTest::qWaitFor([&] { return model->wordCount() == 0; }, 5000));
        QVERIFY(!hint->isVisible());
        model->setFocusMode(false);
        QVERIFY(hint->isVisible());
    }

    void typingReachesTheLibraryAndTheTitleRenames() {
        auto model = makeModel();
        model->createBook("Book", "en");
        const std::string chapter = *model->openChapterID();
        auto screen = showScreen(*model, fixture_->theme);
        QCOMPARE(screen->proseEditor()->textView()->placeholder,
                 QStringLiteral("Set the scene, introduce a character, or start in the middle of the action…"));

        typeAtEnd(*screen, "The fog lay thick over the river.");
        // No event has been processed since the insert, so the edit is still waiting to be saved.
        // The wait below runs the event loop and lets the save happen.
        QCOMPARE(model->saveState(), SaveState::unsaved);
        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 5000));
        // Read back from the library by chapter id, not from the model or the view, so this shows
        // that the text was really stored.
        QCOMPARE(LibraryModel::plainText(model->library()->libraryChapterDocument(chapter)),
                 std::string("The fog lay thick over the river."));
        QCOMPARE(labelText(*screen->statusBar(), "status-word-count"), QStringLiteral("7 words"));

        auto* title = screen->findChild<ChapterTitle*>();
        QVERIFY(title);
        title->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return title->focused(); }, 2000));
        // Selecting the old title first makes the typed keys replace it instead of adding to it.
        title->selectAll();
        QTest::keyClicks(title, "The River");
        // There is no Enter key and no change of focus before this check: the title in the model
        // follows the keys as they are typed.
        QCOMPARE(model->selectedChapter()->title, std::string("The River"));
    }

    // The rows sit on the edges of rounding up at 250 words a minute: 0 words give 0 minutes, 1
    // word already gives 1, 250 still give 1, and 251 give 2.
    void theStatusBarCountsWordsAndReadingTime_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("wordText");
        QTest::addColumn<QString>("readingText");
        QTest::newRow("none") << 0 << "0 words" << "~0 min read";
        QTest::newRow("one") << 1 << "1 word" << "~1 min read";
        QTest::newRow("one minute") << 250 << "250 words" << "~1 min read";
        QTest::newRow("into the second") << 251 << "251 words" << "~2 min read";
    }

    void theStatusBarCountsWordsAndReadingTime() {
        QFETCH(int, count);
        QFETCH(QString, wordText);
        QFETCH(QString, readingText);
        auto model = makeModel();
        model->createBook("Book", "en");
        storeText(*model, "<p>" + words(count) + "</p>");
        QCOMPARE(model->wordCount(), uint64_t(count));
        // The bar is created after the text is stored, so it must show the right numbers from the
        // start. The next test creates the bar first and checks that it follows a change.
        StatusBar bar(*model);
        QCOMPARE(labelText(bar, "status-word-count"), wordText);
        QCOMPARE(labelText(bar, "status-reading-time"), readingText);
    }

    void theStatusBarFollowsTheCountAndShowsTheSuggestionActivity() {
        auto model = makeModel();
        model->createBook("Book", "en");
        StatusBar bar(*model);
        bar.resize(600, 38);
        bar.show();
        // A widget's resize is held within its minimum and maximum size, so this passes only if
        // the bar's contents fit into 38 pixels.
        QCOMPARE(bar.height(), 38);
        storeText(*model, "<p>" + words(3) + "</p>");
        QCOMPARE(labelText(bar, "status-word-count"), QStringLiteral("3 words"));

        auto* activity = bar.findChild<QWidget*>("status-suggestion");
        QVERIFY(activity && !activity->isVisible());
        // A text shows the activity and std::nullopt hides it again; the widget itself stays, so
        // the pointer found above remains good.
        bar.setSuggesting(QStringLiteral("Asking your model…"));
        QVERIFY(activity->isVisible());
        auto* text = activity->findChild<QLabel*>();
        QCOMPARE(text->text(), QStringLiteral("Asking your model…"));
        QCOMPARE(text->toolTip(), QStringLiteral("Type to cancel a suggestion. A local model can take a moment."));
        bar.setSuggesting(std::nullopt);
        QVERIFY(!activity->isVisible());
    }

    void theColumnKeepsItsWidthAndTheTextFollowsTheTheme() {
        auto model = makeModel();
        model->createBook("Book", "en");
        model->renameChapter(*model->selectedChapter(), "The Lamp in the Window");
        storeText(*model,
                  "<p>The fog came up from the river before dusk, thick enough to hide the far bank and the "
                  "lamps along it.</p><p>Mara waited at the window with her coat still on. Somewhere below, a "
                  "boat knocked against the pier, patient as a clock.</p><p>When the knock came at the door, "
                  "she did not move at once.</p>");
        auto screen = showScreen(*model, fixture_->theme);
        screen->statusBar()->setSuggesting(QStringLiteral("Asking your model…"));
        // Layout is done through events, so they are processed before a geometry is read.
        QApplication::processEvents();
        // The column keeps to its width, centred; a narrower screen gets it all.
        QWidget* column = child(*screen, "editor-column");
        // The column is 720 wide in a 960 wide screen, so its left edge is at (960 - 720) / 2 =
        // 120. The height is compared with itself and so is left open.
        QCOMPARE(column->geometry(), QRect(120, 0, 720, column->height()));
        fixture_->theme.setChoice(ThemeChoice::dark);
        QApplication::processEvents();
        QCOMPARE(screen->proseEditor()->textView()->theme().name, QStringLiteral("dark"));
        fixture_->theme.setChoice(ThemeChoice::sepia);
        QCOMPARE(screen->proseEditor()->textView()->theme().name, QStringLiteral("sepia"));

        screen->resize(500, 640);
        QApplication::processEvents();
        auto* bar = screen->findChild<QScrollBar*>(QStringLiteral("editor-scroll-bar"));
        QVERIFY(bar);
        QCOMPARE(column->geometry().x(), 0);
        // At 500 pixels the column can no longer have its 720. It starts at the left edge and ends
        // where the scroll bar begins, so the bar does not cover the text.
        QCOMPARE(column->width(), 500 - bar->width());
    }

    // The text's scroll bar runs down the pane's right edge from the top bar to the rows
    // below, not inside the column under the title, and scrolls the text it stands for.
    void theScrollBarSpansThePaneAtItsRightEdge() {
        auto model = makeModel();
        model->createBook("Book", "en");
        QString paragraphs;
        // Eighty paragraphs are far more than fit in a window 640 pixels high, so there is
        // something to scroll.
        for (int i = 0; i < 80; ++i) paragraphs += QStringLiteral("<p>Line %1 of a long chapter.</p>").arg(i);
        storeText(*model, paragraphs);
        auto screen = showScreen(*model, fixture_->theme);
        QApplication::processEvents();
        QWidget* column = child(*screen, "editor-column");
        auto* bar = screen->findChild<QScrollBar*>(QStringLiteral("editor-scroll-bar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        QWidget* pane = bar->parentWidget();
        // The bar and the column share a parent, so their geometries are in the same coordinates
        // and the bar can be compared with the pane's size directly.
        QCOMPARE(pane, column->parentWidget());
        QCOMPARE(bar->geometry(), QRect(pane->width() - bar->width(), 0, bar->width(), pane->height()));
        // The bar's right edge is mapped into the screen's coordinates, which also shows that the
        // pane itself reaches the screen's right edge.
        QCOMPARE(bar->mapTo(screen.get(), QPoint(bar->width(), 0)).x(), screen->width());
        // The view's own bar is hidden but still holds the real range and position. The visible
        // bar mirrors it, and the checks below move each of them in turn to see the other follow.
        QScrollBar* own = screen->proseEditor()->textView()->verticalScrollBar();
        QVERIFY(!own->isVisible());
        QCOMPARE(bar->maximum(), own->maximum());
        QTRY_COMPARE(bar->pageStep(), own->pageStep());
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(own->value(), bar->maximum() / 2);
        own->setValue(0);
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(ChapterEditorTest)
#include "chapter_editor_test.moc"
