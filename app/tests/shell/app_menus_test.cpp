// The menu bar of the main window: its menus and items with their keys, states that
// follow the library model, the theme items, saving, and quitting through the window.
#include <QMenuBar>
#include <QtTest>

#include "FormatCommands.h"
#include "ProseEditor.h"
#include "ProseTextView.h"
#include "library/AccountWorkspace.h"
#include "account/QuenbarAccountView.h"
#include "draft/ChapterEditor.h"
#include "draft/DraftLayout.h"
#include "library/LibraryModel.h"
#include "settings/DesktopHelp.h"
#include "settings/SettingsView.h"
#include "shell/AppMenus.h"
#include "shell/ContentView.h"
#include "draft/FormatMenu.h"
#include "shell/MainWindow.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "workspace/BookView.h"
#include "workspace/ScreenContent.h"

namespace {

// Each item as the menu shows it: the label, a tab and the key; "-" for a separator,
// a submenu's title followed by " >".
QStringList shown(const QMenu* menu) {
    // Separators are tested first and submenus next, so that neither is taken for a plain item
    // without a key. NativeText writes keys the way the platform shows them, which is the form the
    // expected lists use.
    QStringList items;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) items << "-";
        else if (item->menu()) items << item->text() + " >";
        else if (item->shortcut().isEmpty()) items << item->text();
        else items << item->text() + "\t" + item->shortcut().toString(QKeySequence::NativeText);
    }
    return items;
}

}  // namespace

// Each case drives a real main window over an account workspace whose active library lies in the
// fixture's directory. Actions are triggered directly or through key presses sent to the window,
// and the outcome is read from the library model, the theme, the preferences or the database. In
// the other direction, cases change the model or theme and check that the menu items follow.
class AppMenusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<AccountWorkspace> account_;
    RecordingPresenter presenter_;
    // The window refers to the account, the theme and the presenter, so it is declared last and is
    // the first to be destroyed.
    std::unique_ptr<MainWindow> window_;

    // The library is asked of the account at each use rather than kept, so a case works on
    // whichever one is active at that moment.
    LibraryModel& model() { return account_->activeLibrary(); }
    AppMenus& menus() { return *window_->findChild<AppMenus*>(); }
    QString libraryPath() const { return fixture_->dir.filePath("library.sqlite"); }
    // The label must match exactly, including the "…" character and any doubled ampersand. A label
    // that is not in this menu gives nullptr; submenus are not searched.
    QAction* item(QMenu* menu, const QString& label) {
        for (QAction* action : menu->actions())
            if (action->text() == label) return action;
        return nullptr;
    }
    std::vector<QAction*> formatItems() {
        std::vector<QAction*> items;
        for (QAction* action : menus().formatMenu()->actions()) items.push_back(action);
        return items;
    }
    // Its negation is the useful form: it is true only if every item of the Format menu is off, so
    // one item left on makes such a check fail.
    bool anyFormatItemEnabled() {
        for (QAction* action : formatItems())
            if (action->isEnabled()) return true;
        return false;
    }
    void showWindow() {
        window_->show();
        window_->activateWindow();
        // Shortcuts belong to the active window, so key presses sent before activation could go
        // unanswered. A check for "nothing happened" would then pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Walks from the window to the writing area and gives nullptr as soon as a step is missing: no
    // book open, another screen than the draft, or no editor in it yet. Tests therefore poll it
    // after createBook to learn that the draft is ready for typing.
    quenbar::editor::ProseTextView* textView() {
        auto* book = qobject_cast<BookView*>(window_->content()->mainContent());
        auto* draft = book ? qobject_cast<DraftLayout*>(book->content()->current()) : nullptr;
        auto* editor = draft ? draft->editor()->findChild<quenbar::editor::ProseEditor*>() : nullptr;
        return editor ? editor->textView() : nullptr;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        // The workspace takes ownership of the model, so later access goes through model().
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            libraryPath().toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr));
        presenter_.alerts.clear();
        // An empty library starts on the first run; these cases begin past it.
        QVERIFY(model().needsFirstRun());
        // This comes before the window is built, so the window opens on the library home rather
        // than on the first run.
        model().setNeedsFirstRun(false);
        window_ = std::make_unique<MainWindow>(*account_, fixture_->theme, presenter_);
    }
    void cleanup() {
        // The window goes first because it refers to the account and theme, and the fixture last
        // because its directory holds the open database.
        window_.reset();
        account_.reset();
        fixture_.reset();
    }

    void theMenusAndTheirItems() {
        QStringList titles;
        for (QAction* menu : window_->menuBar()->actions()) titles << menu->text();
        QCOMPARE(titles, (QStringList{"Quenbar", "File", "View", "Format", "Help"}));
        QCOMPARE(shown(menus().appMenu()), (QStringList{"About Quenbar", "Quenbar Account…", "Writing AI Settings…", "Settings…\tCtrl+,",
                                                        "-", "Quit\tCtrl+Q"}));
        QCOMPARE(shown(menus().fileMenu()),
                 (QStringList{"New Book…\tCtrl+N", "New Chapter\tCtrl+Shift+N", "-", "Restore from a Backup…",
                              "Import Manuscript…\tCtrl+O",
                              "Save\tCtrl+S", "Export…\tCtrl+Shift+E"}));
        QCOMPARE(shown(menus().helpMenu()),
                 (QStringList{"How-to guides", "Quick tour", "Tour this screen", "Getting around", "Feature guide", "Keyboard shortcuts", "Send feedback",
                              "Contact support", "Report a bug", "What's new", "-", "Quenbar Community"}));
        QCOMPARE(shown(menus().viewMenu()), (QStringList{"Your Library\tCtrl+Shift+L", "Theme >"}));
        // Position 1 is the "Theme" item checked just above; its actions belong to the submenu and
        // not to the View menu itself.
        QMenu* themes = menus().viewMenu()->actions().at(1)->menu();
        QCOMPARE(shown(themes), (QStringList{"System", "Light", "Sepia", "Dark"}));
        // The core's order; dictation is not offered. The doubled
        // ampersand shows as one.
        QCOMPARE(shown(menus().formatMenu()),
                 (QStringList{"Bold\tCtrl+B", "Italic\tCtrl+I", "Underline\tCtrl+U", "Highlight\tCtrl+Shift+H",
                              "Chapter title\tCtrl+Alt+1", "Section heading\tCtrl+Alt+2", "Sub-heading\tCtrl+Alt+3",
                              "Epigraph / block quote\tCtrl+Shift+B", "Scene break", "Undo\tCtrl+Z",
                              "Redo\tCtrl+Shift+Z", "Find && replace\tCtrl+Shift+F", "History", "Focus mode", "Search",
                              "Strikethrough\tCtrl+Shift+S", "Code\tCtrl+E",
                              "Paragraph\tCtrl+Alt+0", "Bulleted list\tCtrl+Shift+8", "Numbered list\tCtrl+Shift+7",
                              "Code block\tCtrl+Alt+C", "Line break\tShift+Return"}));
        // The menus are complete before the window is shown; only the visibility of the bar needs
        // it on screen.
        showWindow();
        QVERIFY(window_->menuBar()->isVisible());
    }

    void statesFollowTheBookTheScreenAndFirstRun() {
        showWindow();
        // The same action objects are watched through the whole case, so each check shows the
        // state following the model without the menu being opened.
        QAction* newBook = menus().fileMenu()->actions().at(0);
        QAction* newChapter = menus().fileMenu()->actions().at(1);
        QAction* library = menus().viewMenu()->actions().at(0);

        // The library home: nothing of a book, and no Format item.
        QVERIFY(newBook->isEnabled());
        QVERIFY(!newChapter->isEnabled());
        QVERIFY(!library->isEnabled());
        QVERIFY(!anyFormatItemEnabled());
        // A disabled action must also ignore its key. With no book open, Ctrl+Shift+N leaves the
        // chapter list empty.
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(model().chapters().empty());

        model().setNeedsFirstRun(true);
        QVERIFY(!newBook->isEnabled());
        QVERIFY(!item(menus().fileMenu(), "Import Manuscript…")->isEnabled());
        QVERIFY(!item(menus().fileMenu(), "Restore from a Backup…")->isEnabled());
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(model().bookForm(), std::nullopt);
        QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(!model().showImporter());
        model().setNeedsFirstRun(false);
        // The same key that did nothing during the first run now opens the form, which shows that
        // the state held it back and not the delivery of the key.
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(model().bookForm(), std::optional(LibraryModel::BookForm::newBook()));
        // The form is closed again before a book is created directly through the model.
        model().setBookForm(std::nullopt);

        // A book on its draft with a chapter: everything is on, and the keys act.
        model().createBook("The Lighthouse", "en");
        QTRY_VERIFY(textView());
        QVERIFY(newChapter->isEnabled() && library->isEnabled());
        for (QAction* format : formatItems()) QVERIFY2(format->isEnabled(), qPrintable(format->text()));
        // The new book already has one chapter, so one press brings the count to 2.
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(model().chapters().size(), size_t(2));

        // Any screen that is not for writing turns the Format menu off.
        model().showScreen("outline:board");
        QVERIFY(!anyFormatItemEnabled());
        model().showScreen(LibraryModel::draftScreenId);
        QVERIFY(anyFormatItemEnabled());
        // The draft screen alone is not enough: without a selected chapter the Format items are
        // off even there.
        model().selectChapter(std::nullopt);
        QVERIFY(!anyFormatItemEnabled());

        // Going back to the library clears the selected book, and with it both the library item
        // and the Format menu turn off.
        QTest::keyClick(window_.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(model().selectedBookID(), std::nullopt);
        QVERIFY(!library->isEnabled() && !anyFormatItemEnabled());
    }

    void settingsAndHelpOpenTheirWindows() {
        showWindow();
        item(menus().appMenu(), "Settings…")->trigger();
        auto* settings = window_->findChild<SettingsView*>();
        QVERIFY(settings && settings->isVisible());
        // A second time raises the same window.
        QCOMPARE(menus().showSettings(), settings);
        // Triggering an item from code does not open its menu, so the signal that opening would
        // send is sent by hand first.
        emit menus().helpMenu()->aboutToShow();
        item(menus().helpMenu(), "Keyboard shortcuts")->trigger();
        QTRY_VERIFY(window_->findChild<DesktopHelp*>());
        QVERIFY(window_->findChild<DesktopHelp*>()->isVisible());
        // Settings and help windows closing leave the app running.
        settings->close();
        window_->findChild<DesktopHelp*>()->reject();
        QVERIFY(window_->isVisible());
    }

    void theAccountItemOpensTheAccountSheet() {
        showWindow();
        item(menus().appMenu(), "Quenbar Account…")->trigger();
        // The item first sets a request on the account. The window answers it by making the sheet,
        // which is why the sheet is awaited while the request is checked at once.
        QVERIFY(account_->showingAccount());
        QTRY_VERIFY(window_->findChild<QuenbarAccountView*>());
        auto* view = window_->findChild<QuenbarAccountView*>();
        QVERIFY(view->isSheet() && view->isVisible());
        // "Done" closes the sheet and clears the request.
        emit view->dismiss();
        QVERIFY(!account_->showingAccount());
        QTRY_VERIFY(!window_->findChild<QuenbarAccountView*>());
    }

    void focusModeFromTheFormatMenu() {
        showWindow();
        model().createBook("The Lighthouse", "en");
        QTRY_VERIFY(textView());
        // Items are looked up by command here, so the case does not depend on their labels. The
        // same item switches focus mode on and then off.
        menus().formatMenu()->item(quenbar::FormatCommand::focusMode)->trigger();
        QVERIFY(model().focusMode());
        menus().formatMenu()->item(quenbar::FormatCommand::focusMode)->trigger();
        QVERIFY(!model().focusMode());
        menus().formatMenu()->item(quenbar::FormatCommand::history)->trigger();
        QCOMPARE(model().openPanel(), std::optional<quenbar::RailPanel>(quenbar::RailPanel::history));
    }

    void themeItemsStoreAndShowTheChoice() {
        QMenu* themes = menus().viewMenu()->actions().at(1)->menu();
        // The fixture starts on the light theme, so choosing "Dark" is a real change that must
        // move the check mark.
        QVERIFY(item(themes, "Light")->isChecked());
        item(themes, "Dark")->trigger();
        QCOMPARE(fixture_->theme.choice(), ThemeChoice::dark);
        // The choice is stored as the word "dark" under "theme", in the same preferences the
        // fixture hands to the library model.
        QCOMPARE(fixture_->prefs.value("theme").toString(), QStringLiteral("dark"));
        QVERIFY(item(themes, "Dark")->isChecked() && !item(themes, "Light")->isChecked());
        // A choice made elsewhere moves the check mark.
        fixture_->theme.setChoice(ThemeChoice::sepia);
        QVERIFY(item(themes, "Sepia")->isChecked() && !item(themes, "Dark")->isChecked());
    }

    void saveWritesTheTypingAtOnce() {
        showWindow();
        model().createBook("The Lighthouse", "en");
        QTRY_VERIFY(textView());
        // The id is read only after the text view exists, because the model must have an open
        // chapter for the value to be there.
        const QString chapter = QString::fromStdString(*model().openChapterID());
        textView()->setFocus();
        textView()->insertText(QStringLiteral("The lamp turned."));
        // The next check reads the database file without polling, so the text has to be written
        // while the key press is being handled. A save that merely started its delay would fail
        // it.
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        // Stored before any event could run the save delay out.
        QCOMPARE(runSql(libraryPath(), "SELECT content_html FROM chapter WHERE id = '" + chapter + "'"),
                 QStringLiteral("<p>The lamp turned.</p>"));
        // The shown state may settle a little later than the stored text, so it is polled.
        QTRY_COMPARE(model().saveState(), LibraryModel::SaveState::saved);
    }

    void quitClosesTheWindow() {
        showWindow();
        QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window_->isVisible());
        // Closing hides the window but leaves the object alive in window_, so it can be shown
        // again to try the menu item after the key.
        showWindow();
        item(menus().appMenu(), "Quit")->trigger();
        QTRY_VERIFY(!window_->isVisible());
    }
};

QTEST_MAIN(AppMenusTest)
#include "app_menus_test.moc"
