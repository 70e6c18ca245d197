// The main window root: its size rules, the palette of each theme on screen, the
// application alert and the book and chapter dialogs answered through the presenter.
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "controls/AlertPresenter.h"
#include "shell/ContentView.h"
#include "library/LibraryModel.h"
#include "settings/FirstRunView.h"
#include "shell/MainWindow.h"
#include "theme/Theme.h"
#include "controls/NavTab.h"
#include "editorial/EditorialDesk.h"
#include "navigation/WorkspaceHeader.h"
#include "navigation/WorkspaceSwitch.h"
#include "progress/LibrarySprints.h"
#include "series/SeriesLibrary.h"
#include "theme/SystemColorScheme.h"
#include "support/recording_presenter.h"

// Builds a MainWindow over a temporary library, drives it mostly through the model, and looks at
// the widgets it shows or at the alerts it hands to the presenter. No alert waits for a person:
// the presenter records it and gives the answer put in next, a button's index with the typed text,
// so a case sets next before it asks for a dialog. Changes of first run, section and workspace are
// checked straight after the call, while alerts and dialogs are awaited with QTRY. The theme and
// the model are both built on the preferences made in init.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> preferences_;
    std::unique_ptr<SystemColorScheme> system_;
    std::unique_ptr<Theme> theme_;
    std::unique_ptr<AccountWorkspace> account_;
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        preferences_ = std::make_unique<QSettings>(dir_->filePath("preferences.ini"), QSettings::IniFormat);
        system_ = std::make_unique<SystemColorScheme>();
        theme_ = std::make_unique<Theme>(*preferences_, *system_);
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            dir_->filePath("library.sqlite").toStdString(), *preferences_, std::nullopt, nullptr, nullptr));
        // One presenter serves the whole class, so what an earlier case recorded or set must not
        // reach this one.
        presenter_.alerts.clear();
        presenter_.next = {0, {}};
    }

    void cleanup() {
        // The model and the theme were built on preferences_, so they go while it still exists.
        account_.reset();
        theme_.reset();
    }

    void windowSizesAndThemedScreenshots() {
        MainWindow window(*account_, *theme_, presenter_);
        QCOMPARE(window.size(), QSize(1240, 820));
        QCOMPARE(window.minimumSize(), QSize(760, 480));
        QCOMPARE(window.windowTitle(), QString("Quenbar"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Below the minimum both ways, so the window must stay at 760 by 480 or more; the full
        // size is restored before the pictures are taken.
        window.resize(500, 300);
        QVERIFY(window.width() >= 760 && window.height() >= 480);
        window.resize(1240, 820);
        for (ThemeChoice choice : {ThemeChoice::light, ThemeChoice::dark, ThemeChoice::sepia}) {
            theme_->setChoice(choice);
            // Whatever the theme change has queued must run before the grab, or the picture could
            // still have the earlier palette.
            QApplication::processEvents();
            const QImage shot = window.grab().toImage();
            const QString name = "main-window-" + themechoice::rawValue(choice) + ".png";
            QVERIFY(shot.save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/" + name));
            // The window's background is the palette's bg colour in the lower-left corner.
            QCOMPARE(QColor(shot.pixel(4, shot.height() - 4)), theme_->palette().bg);
        }
    }

    void theFirstRunTakesTheWholeWindow() {
        MainWindow window(*account_, *theme_, presenter_);
        ContentView* content = window.content();
        // An empty library starts on the first run, without the header.
        QVERIFY(account_->activeLibrary().needsFirstRun());
        QVERIFY(qobject_cast<FirstRunView*>(content->mainContent()));
        QVERIFY(!content->header());
        // No events run between this call and the checks, so the first run has to give way to the
        // header and a screen inside the setter.
        account_->activeLibrary().setNeedsFirstRun(false);
        QVERIFY(content->header());
        QVERIFY(!qobject_cast<FirstRunView*>(content->mainContent()));
    }

    void headerAndContentFollowTheModel() {
        account_->activeLibrary().setNeedsFirstRun(false);
        MainWindow window(*account_, *theme_, presenter_);
        ContentView* content = window.content();
        QVERIFY(content->header());
        QVERIFY(qobject_cast<QScrollArea*>(content->mainContent()));
        QVERIFY(content->layout()->indexOf(content->header()) < content->layout()->indexOf(content->mainContent()));
        // Only the sections and workspaces with a screen are offered.
        const WorkspaceHeader* libraryHeader = content->workspaceHeader();
        QVERIFY(!libraryHeader->tab(LibraryModel::LibrarySection::library)->isHidden());
        QVERIFY(!libraryHeader->tab(LibraryModel::LibrarySection::series)->isHidden());
        QVERIFY(!libraryHeader->tab(LibraryModel::LibrarySection::sprints)->isHidden());
        QVERIFY(!libraryHeader->workspaceSwitch()->isHidden());
        // The header's own signals are emitted in place of clicks, which tests the path from
        // signal to model to screen. The header is asked for again each time, since a new screen
        // may come with a new one.
        emit content->workspaceHeader()->chooseLibrarySection(LibraryModel::LibrarySection::series);
        QCOMPARE(model().librarySection(), LibraryModel::LibrarySection::series);
        QVERIFY(qobject_cast<SeriesLibrary*>(content->mainContent()));
        emit content->workspaceHeader()->chooseLibrarySection(LibraryModel::LibrarySection::sprints);
        QVERIFY(qobject_cast<LibrarySprints*>(content->mainContent()));
        emit content->workspaceHeader()->chooseWorkspace(LibraryModel::Workspace::editor);
        QCOMPARE(model().workspace(), LibraryModel::Workspace::editor);
        QVERIFY(qobject_cast<EditorialDesk*>(content->mainContent()));
        model().setLibrarySection(LibraryModel::LibrarySection::library);
        QVERIFY(content->mainContent());
        // Full screen reaches the header, which moves its leading content in.
        content->setFullScreen(true);
        QVERIFY(content->header()->isFullScreen());
        // First run shows no header.
        model().setNeedsFirstRun(true);
        QVERIFY(!content->header());
        // The header was gone during the first run; the one shown from here on must still know of
        // the full screen.
        model().setNeedsFirstRun(false);
        QVERIFY(content->header());
        QVERIFY(content->header()->isFullScreen());
    }

    void contentIsRebuiltForAnotherActiveModel() {
        MainWindow window(*account_, *theme_, presenter_);
        // A QPointer turns null when its object is deleted, which is how the end of the old
        // content is seen.
        QPointer<ContentView> before = window.content();
        // The active model is still the same one: the signal alone must bring a new content view.
        emit account_->activeLibraryChanged();
        QApplication::processEvents();
        QVERIFY(window.content());
        QVERIFY(window.content() != before.data());
        QTRY_VERIFY(!before);
    }

    void applicationAlertIsShownOnceAndCleared() {
        MainWindow window(*account_, *theme_, presenter_);
        model().setAlert("The library couldn't be read or saved (disk I/O error).");
        QTRY_COMPARE(presenter_.alerts.size(), size_t(1));
        const Alert& alert = presenter_.alerts[0];
        QCOMPARE(alert.title, QString("Quenbar"));
        QCOMPARE(alert.message, QString("The library couldn't be read or saved (disk I/O error)."));
        QCOMPARE(alert.buttons.size(), size_t(1));
        QCOMPARE(alert.buttons[0].text, QString("OK"));
        // Once shown, the alert is taken out of the model; left there, it could come up again.
        QVERIFY(!model().alert());
    }

    void alertsRaisedWhileADialogShowsWaitAndFollowInOrder() {
        // While the rename dialog runs, three alerts are raised, the last two alike.
        struct Raising : RecordingPresenter {
            LibraryModel* model = nullptr;
            // Raises its messages on the first call only, while nothing is recorded yet, and
            // records that call's own alert after them. Events run after each message so that the
            // content can notice it, but it must hold it back until this call returns: shown at
            // once, it would be recorded ahead of the rename dialog.
            AlertAnswer run(const Alert& alert) override {
                if (alerts.empty())
                    for (const char* text : {"First.", "Second.", "Second."}) {
                        model->setAlert(text);
                        QApplication::processEvents();
                    }
                return RecordingPresenter::run(alert);
            }
        } raising;
        raising.model = &model();
        // Answers the rename dialog with its second button, Cancel, so the book keeps its title.
        raising.next = {1, {}};
        MainWindow window(*account_, *theme_, raising);
        const auto book = model().library()->libraryCreateProject("Moonfall");
        model().presentDialog(LibraryModel::RenameBook{book});
        // Four in all: the rename dialog, then "First.", "Second." and "Second.". A message that
        // replaced a waiting one, or was dropped as a repeat, would leave the count short.
        QTRY_COMPARE(raising.alerts.size(), size_t(4));
        QCOMPARE(raising.alerts[0].title, QString("Rename book"));
        QStringList shown;
        for (size_t i = 1; i < raising.alerts.size(); ++i) shown << raising.alerts[i].message;
        QCOMPARE(shown, QStringList({"First.", "Second.", "Second."}));
        QVERIFY(!model().alert());
        QVERIFY(!model().dialog());
    }

    void aDialogAskedForWhileAnAlertShowsFollowsIt() {
        const auto book = model().library()->libraryCreateProject("Moonfall");
        struct Asking : RecordingPresenter {
            LibraryModel* model = nullptr;
            quenbar::ProjectSummary book;
            AlertAnswer run(const Alert& alert) override {
                // Without the test for an empty record the rename dialog would ask for itself
                // again when it runs, without end.
                if (alerts.empty()) model->presentDialog(LibraryModel::RenameBook{book});
                return RecordingPresenter::run(alert);
            }
        } asking;
        asking.model = &model();
        asking.book = book;
        asking.next = {1, {}};
        MainWindow window(*account_, *theme_, asking);
        model().setAlert("Third.");
        QTRY_COMPARE(asking.alerts.size(), size_t(2));
        QCOMPARE(asking.alerts[0].message, QString("Third."));
        QCOMPARE(asking.alerts[1].title, QString("Rename book"));
    }

    void renameBookPassesTheTypedTitle() {
        MainWindow window(*account_, *theme_, presenter_);
        QVERIFY(model().library());
        const auto book = model().library()->libraryCreateProject("Moonfall");
        // The book was made directly in the library, so the model's list has to be read again.
        model().reloadBooks();
        presenter_.next = {0, "Sunrise"};
        model().presentDialog(LibraryModel::RenameBook{book});
        QTRY_COMPARE(presenter_.alerts.size(), size_t(1));
        const Alert& alert = presenter_.alerts[0];
        QCOMPARE(alert.title, QString("Rename book"));
        QCOMPARE(*alert.fieldPrompt, QString("Title"));
        QCOMPARE(alert.fieldText, QString("Moonfall"));
        QCOMPARE(alert.buttons[0].text, QString("Rename"));
        QCOMPARE(alert.buttons[1].role, AlertButton::Role::cancel);
        // The new title is read from the library itself, not from the model.
        QTRY_COMPARE(model().library()->libraryProjectCard(book.id).title, std::string("Sunrise"));
        QVERIFY(!model().dialog());
    }

    void deleteBookNeedsTheExactTitle() {
        MainWindow window(*account_, *theme_, presenter_);
        const auto book = model().library()->libraryCreateProject("Moonfall");
        model().reloadBooks();
        // Cancelled: the book stays and the dialog is closed.
        presenter_.next = {1, "Moonfall"};
        model().presentDialog(LibraryModel::DeleteBook{book});
        QTRY_COMPARE(presenter_.alerts.size(), size_t(1));
        // Refers into the presenter's record, as enabled does below, so both are used up before
        // the next dialog adds to it.
        const Alert& alert = presenter_.alerts[0];
        QCOMPARE(alert.title, QString::fromUtf8("Delete \u201CMoonfall\u201D?"));
        QCOMPARE(alert.buttons[0].text, QString("Delete Forever"));
        QCOMPARE(alert.buttons[0].role, AlertButton::Role::destructive);
        QCOMPARE(alert.message, QString("This will permanently delete this project, all chapters, outline cards, story "
                                        "bible entries, and feedback. This action cannot be undone."));
        // Unlike in a rename, the title isn't filled in: it must be typed.
        QVERIFY(alert.fieldText.isEmpty());
        // The button's test compares the whole text, so another case, a trailing space or an empty
        // field keeps it disabled.
        const auto& enabled = alert.buttons[0].enabledFor;
        QVERIFY(enabled("Moonfall"));
        QVERIFY(!enabled("moonfall"));
        QVERIFY(!enabled("Moonfall "));
        QVERIFY(!enabled(""));
        QTRY_VERIFY(!model().dialog());
        QCOMPARE(model().books().size(), size_t(1));

        // An answer that names the wrong title cannot press the disabled button.
        presenter_.next = {0, "Moonfal"};
        model().presentDialog(LibraryModel::DeleteBook{book});
        // The record isn't cleared within a case, so the three dialogs count 1, 2, 3.
        QTRY_COMPARE(presenter_.alerts.size(), size_t(2));
        // The dialog closes though nothing is deleted, so closing alone is no sign of a deletion;
        // the number of books is.
        QTRY_VERIFY(!model().dialog());
        QCOMPARE(model().books().size(), size_t(1));

        presenter_.next = {0, "Moonfall"};
        model().presentDialog(LibraryModel::DeleteBook{book});
        QTRY_COMPARE(presenter_.alerts.size(), size_t(3));
        QTRY_COMPARE(model().books().size(), size_t(0));
    }

    void deleteChapterConfirmationHasOneDeleteButtonAndNoMessage() {
        // A chapter made in memory will do, since the title, the label and the alert are built
        // from the dialog's own value.
        quenbar::ChapterSummary chapter;
        chapter.title = "The Cellar";
        const LibraryModel::Dialog dialog = LibraryModel::DeleteChapter{chapter};
        QCOMPARE(ContentView::dialogTitle(dialog), QString("Delete \"The Cellar\"? This permanently removes its text."));
        QCOMPARE(ContentView::dialogButtonLabel(dialog), QString("Delete"));
        QCOMPARE(ContentView::dialogTitle(std::nullopt), QString());
        ContentView view(model(), *theme_, presenter_);
        // dialogAlert hands the alert back for inspection, so neither a window nor an answer is
        // needed.
        const Alert alert = view.dialogAlert(dialog);
        QVERIFY(alert.message.isEmpty());
        QVERIFY(!alert.fieldPrompt);
        QCOMPARE(alert.buttons[0].text, QString("Delete"));
        QCOMPARE(alert.buttons[0].role, AlertButton::Role::destructive);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
