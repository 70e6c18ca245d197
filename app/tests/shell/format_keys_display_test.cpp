// The Format menu's keys in the main window on a real X display: a word selected in the
// editor and a key pressed is stored in the library with the command's markup, and
// nothing of the key is typed over the selection.
#include <QtTest>

#include "ProseEditor.h"
#include "ProseTextView.h"
#include "library/AccountWorkspace.h"
#include "draft/ChapterEditor.h"
#include "draft/DraftLayout.h"
#include "library/LibraryModel.h"
#include "shell/ContentView.h"
#include "shell/MainWindow.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "workspace/BookView.h"
#include "workspace/ScreenContent.h"

// Drives a real MainWindow over a new library: a book is made, text is put into its editor, one
// word is selected and one key press is sent. A case gets its own fixture and model from init,
// textView digs the text widget out of the window once the book is open, and the data rows pair a
// key with the HTML it should leave. That HTML is read from the library file, after the pending
// save is flushed, and not from the editor.
class FormatKeysDisplayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<AccountWorkspace> account_;
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }
    QString libraryPath() const { return fixture_->dir.filePath("library.sqlite"); }
    // Walks from window to book, draft screen and editor, and gives null as soon as a step finds
    // another widget or none, so the case can poll it until the editor appears.
    static quenbar::editor::ProseTextView* textView(MainWindow& window) {
        auto* book = qobject_cast<BookView*>(window.content()->mainContent());
        auto* draft = book ? qobject_cast<DraftLayout*>(book->content()->current()) : nullptr;
        auto* editor = draft ? draft->editor()->findChild<quenbar::editor::ProseEditor*>() : nullptr;
        return editor ? editor->textView() : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY2(QGuiApplication::platformName() == "xcb", "run under a virtual X display"); }
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            libraryPath().toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr));
        // An empty library starts on the first run; these books are made past it.
        model().setNeedsFirstRun(false);
    }
    void cleanup() {
        // The model works on the fixture's preferences and on a file in its directory, so it goes
        // first.
        account_.reset();
        fixture_.reset();
    }

    void aKeyOverASelectedWordIsStored_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("stored");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << "<p>The <strong>lamp</strong> turned.</p>";
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << "<p>The <em>lamp</em> turned.</p>";
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << "<p>The <u>lamp</u> turned.</p>";
        // The heading and the list act on the whole paragraph, so "The" and "turned." are taken in
        // although only "lamp" is selected.
        QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << int(ctrl | Qt::AltModifier) << "<h1>The lamp turned.</h1>";
        QTest::newRow("Ctrl+Shift+8") << int(Qt::Key_8) << int(ctrl | Qt::ShiftModifier)
                                      << "<ul><li><p>The lamp turned.</p></li></ul>";
    }
    void aKeyOverASelectedWordIsStored() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, stored);
        MainWindow window(*account_, fixture_->theme, presenter_);
        window.show();
        window.activateWindow();
        // Menu keys go to the active window, so the key must not be pressed before.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        model().createBook("The Lighthouse", "en");
        QTRY_VERIFY(textView(window));
        auto* view = textView(window);
        const QString chapter = QString::fromStdString(*model().openChapterID());
        view->setFocus();
        view->insertText(QStringLiteral("The lamp turned."));
        QTextCursor word(view->document());
        // Positions count from 0: "The " fills 0 to 3, so 4 to 8 is "lamp".
        word.setPosition(4);
        word.setPosition(8, QTextCursor::KeepAnchor);
        view->setTextCursor(word);

        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Typing only leaves a save pending; without the flush the query could read the chapter as
        // it was before.
        QVERIFY(model().flushPendingSave());
        QCOMPARE(runSql(libraryPath(), "SELECT content_html FROM chapter WHERE id = '" + chapter + "'"), stored);
        QCOMPARE(view->textCursor().selectedText(), QStringLiteral("lamp"));
    }
};

QTEST_MAIN(FormatKeysDisplayTest)
#include "format_keys_display_test.moc"
