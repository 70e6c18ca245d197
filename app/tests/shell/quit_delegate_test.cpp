// The quit decision over a real library whose saves can be made to fail: when the
// app quits at once, when it refuses silently, and the warning with its two answers,
// asked by closing the main window.
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "shell/MainWindow.h"
#include "shell/QuitDelegate.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

using Reply = QuitDelegate::Reply;

// A LibraryModel is built with a save function that throws a disk-full error while a shared flag
// is set, so a test can turn failure on and off. The tests type text into an open chapter, wait
// for the save to fail, and then ask QuitDelegate directly or close a MainWindow that was given
// the delegate. RecordingPresenter supplies the answer set beforehand in its next field and keeps
// the alerts it was shown.
class QuitDelegateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<QSettings> prefs_;
    // Shared with the save function inside the model, which holds its own copy of the pointer; the
    // flag therefore stays valid whichever of the two goes first.
    std::shared_ptr<std::atomic<bool>> failing_;
    std::unique_ptr<AccountWorkspace> account_;
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }

    // A new book with its chapter open, and text typed that the library refuses.
    void typeUnsavable(const char* text) {
        // Opens the new book's first chapter as well, which the dereferenced open token below
        // depends on. The book is created before the flag is set, so only the typed text is
        // refused.
        model().createBook("The Lighthouse", "en");
        *failing_ = true;
        quenbar::Document document{{quenbar::DocBlock{quenbar::BlockType::paragraph{}, {}, {quenbar::TextRun{text, {}}}}}};
        // The snapshot function carries its own copy of the document, because the model may call
        // it after this helper has returned.
        model().noteTyping(quenbar::editor::ProseEdit{QString::fromStdString(*model().openToken()), text,
                                                      [document] { return quenbar::editor::ProseSnapshot{document}; }});
        // The save runs some time after the typing, so the failed state is waited for. Callers can
        // then rely on there being unsaved text.
        QTRY_COMPARE(model().saveState(), LibraryModel::SaveState::failed);
    }
    // Asks the library for the chapter and not the model for its pending text, so it returns what
    // was saved. It needs an open chapter.
    std::string storedText() {
        return LibraryModel::plainText(model().library()->libraryChapterDocument(*model().openChapterID()));
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("model.ini"), QSettings::IniFormat);
        failing_ = std::make_shared<std::atomic<bool>>(false);
        // Throws before touching the library, so a refused save leaves the stored chapter as it
        // was; with the flag down it does the real save.
        auto save = [failing = failing_](LibraryModel::Library& library, const std::string& id,
                                         const quenbar::Document& document) {
            if (*failing) throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
            return library.librarySaveDocument(id, document);
        };
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), *prefs_, std::nullopt, save, nullptr));
        presenter_.alerts.clear();
        // Answer 0 is "Cancel", so a test that does not choose an answer never quits past the
        // warning.
        presenter_.next = {0, {}};
    }
    // Taken down in reverse order of creation: the model was given the prefs, and both keep their
    // files in the fixture's folder.
    void cleanup() {
        account_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void theWarningReadsAsTheAppQuits() {
        const Alert alert = QuitDelegate::unsavedAlert();
        QCOMPARE(alert.title, QString("Your latest changes couldn't be saved"));
        QCOMPARE(alert.message, QString("If you close Quenbar now, they'll be lost. Free up some disk space or copy "
                                        "your text somewhere safe, then try again."));
        QCOMPARE(alert.buttons.size(), size_t(2));
        QCOMPARE(alert.buttons[0].text, QString("Cancel"));
        QCOMPARE(alert.buttons[0].role, AlertButton::Role::cancel);
        QCOMPARE(alert.buttons[1].text, QString("Close Anyway"));
        QCOMPARE(alert.defaultButton, std::optional<size_t>(0));
        // Escape or the window's close button answer "Cancel" too.
        QCOMPARE(defaultAnswer(alert), 0);
    }

    void quitsAtOnceWithoutAModelOrWithEverythingSaved() {
        QuitDelegate quit(presenter_);
        QCOMPARE(quit.applicationShouldTerminate(), Reply::terminateNow);
        quit.setLibrary(&model());
        QCOMPARE(quit.applicationShouldTerminate(), Reply::terminateNow);
        // A model that has gone counts as none.
        account_.reset();
        // The delegate does not own the model and notices its destruction: its pointer reads as
        // null instead of dangling.
        QVERIFY(!quit.library());
        QCOMPARE(quit.applicationShouldTerminate(), Reply::terminateNow);
        QVERIFY(presenter_.alerts.empty());
    }

    void aRestoreHoldsTheQuitWithoutAWord() {
        QuitDelegate quit(presenter_);
        quit.setLibrary(&model());
        // Nothing is unsaved here, so the restore alone causes the refusal.
        model().setRestoring(true);
        QCOMPARE(quit.applicationShouldTerminate(), Reply::cancel);
        QVERIFY(presenter_.alerts.empty());
        model().setRestoring(false);
    }

    void aFailedSaveAsksAndOnlyCloseAnywayQuits() {
        typeUnsavable("Rain on the glass.");
        QuitDelegate quit(presenter_);
        quit.setLibrary(&model());
        // Index 0 is "Cancel" and 1 is "Close Anyway"; -1 matches no button and must count as
        // "Cancel", so that an unclear answer never loses text.
        const struct {
            int answer;
            Reply reply;
        } cases[] = {{0, Reply::cancel}, {-1, Reply::cancel}, {1, Reply::terminateNow}};
        // The save stays failed through all three rounds, so each call has to ask afresh: one
        // alert per round, with no earlier answer remembered.
        for (const auto& c : cases) {
            presenter_.alerts.clear();
            presenter_.next = {c.answer, {}};
            QCOMPARE(quit.applicationShouldTerminate(), c.reply);
            QCOMPARE(presenter_.alerts.size(), size_t(1));
            QCOMPARE(presenter_.alerts[0].title, QString("Your latest changes couldn't be saved"));
        }
        // Without leave to ask, the changes hold the quit.
        presenter_.alerts.clear();
        // The false argument forbids the alert. With no one to confirm the loss, the answer falls
        // to keeping the text.
        QCOMPARE(quit.applicationShouldTerminate(false), Reply::cancel);
        QVERIFY(presenter_.alerts.empty());
    }

    void closingTheWindowAsksAndCancelKeepsTheText() {
        QuitDelegate quit(presenter_);
        quit.setLibrary(&model());
        MainWindow window(*account_, fixture_->theme, presenter_, &quit);
        QSignalSpy closed(&window, &MainWindow::closed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        typeUnsavable("Rain on the glass.");

        presenter_.next = {0, {}};
        // QWidget::close returns false when the close event is refused, which is how the
        // delegate's cancel reaches the window. The closed signal must not fire in that case.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(presenter_.alerts.back().title, QString("Your latest changes couldn't be saved"));
        // The text is still the open chapter's and is written once the library takes it.
        QCOMPARE(model().saveState(), LibraryModel::SaveState::failed);
        *failing_ = false;
        // Retries the text that was refused earlier; nothing is typed again, so success shows that
        // the model had kept it.
        QVERIFY(model().flushPendingSave());
        QCOMPARE(storedText(), std::string("Rain on the glass."));

        // Saved now: the window closes without asking.
        const size_t asked = presenter_.alerts.size();
        QVERIFY(window.close());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(presenter_.alerts.size(), asked);
    }

    void closeAnywayClosesTheWindow() {
        QuitDelegate quit(presenter_);
        quit.setLibrary(&model());
        MainWindow window(*account_, fixture_->theme, presenter_, &quit);
        QSignalSpy closed(&window, &MainWindow::closed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        typeUnsavable("Gone with the tide.");
        // Index 1 is "Close Anyway". The flag is still set, so the window has to close although
        // the text cannot be saved.
        presenter_.next = {1, {}};
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.count(), 1);
    }
};

QTEST_MAIN(QuitDelegateTest)
#include "quit_delegate_test.moc"
