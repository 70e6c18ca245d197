// The key-problem notice of the main window: above the tour offer on every screen,
// the first run included, its way into the writing-AI settings, and "Dismiss", which
// keeps it away until something clears the dismissal.
#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include "library/AccountWorkspace.h"
#include "controls/PromptSurface.h"
#include "library/LibraryModel.h"
#include "settings/FirstRunView.h"
#include "shell/ContentView.h"
#include "shell/KeyProblemNotice.h"
#include "shell/MainWindow.h"
#include "shell/ScreenTourHost.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"
#include "writing_ai_service/WritingConnection.h"

// Feeds failures to the model's writing AI and checks what the notice in a MainWindow makes of
// them. A failure goes through noteKeyProblem into the model's key problem and from there to the
// notice, unless the dismissal is set, the status isn't about the key or the service isn't the
// chosen one. chooseOpenAI therefore runs before a failure is noted. One case works in a library
// past its first run, the other in the first run itself, where no header stands above the notice.
class KeyProblemNoticeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<AccountWorkspace> account_;
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }
    static WritingFailure declined(int status) { return WritingFailure::of({ModelError::Kind::rejected, status}); }

    // Makes OpenAI the enabled service and the allowed cloud service; the edits are made on a copy
    // and take effect only through setConfiguration.
    void chooseOpenAI() {
        WritingConfiguration c = model().writingAI().configuration();
        c.enabled = true;
        c.service = ModelService::openAI;
        c.allowedCloudService = ModelService::openAI;
        model().writingAI().setConfiguration(c);
    }

    // The layout knows only the content's direct children, so a nested widget is first traced up
    // to the child that holds it.
    static int indexIn(ContentView& content, QWidget* widget) {
        while (widget && widget->parentWidget() != &content) widget = widget->parentWidget();
        return content.layout()->indexOf(widget);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr));
    }
    void cleanup() {
        // The model uses the fixture's preferences, so it goes first.
        account_.reset();
        fixture_.reset();
    }

    void theNoticeSitsAboveTheTourOfferAndAnswersBothButtons() {
        model().setNeedsFirstRun(false);
        chooseOpenAI();
        MainWindow window(*account_, fixture_->theme, presenter_);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ContentView& content = *window.content();
        auto* notice = content.findChild<KeyProblemNotice*>();
        // The notice exists from the start and is merely hidden while there is no problem.
        QVERIFY(notice && !notice->isVisible());

        model().createBook("The Lighthouse", "en");
        model().writingAI().noteKeyProblem(declined(401), ModelService::openAI);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("OpenAI · The provider declined the API key. Check the saved key and its access."));
        QCOMPARE(notice->accessibleName(), notice->text());
        QTRY_VERIFY(content.tours().offerStrip()->isVisible());
        // Header, then the notice, then the offer, then the screen.
        QVERIFY(indexIn(content, content.header()) < indexIn(content, notice));
        QVERIFY(indexIn(content, notice) < indexIn(content, content.tours().offerStrip()));
        QVERIFY(indexIn(content, content.tours().offerStrip()) < indexIn(content, content.mainContent()));
        // QRect's bottom is the last row inside: a notice from 60 with height 40 ends at 99, and
        // the offer may start at 100.
        QVERIFY(notice->geometry().bottom() <= content.tours().offerStrip()->mapTo(&content, QPoint(0, 0)).y());

        notice->findChild<QAbstractButton*>("key-problem-settings")->click();
        QVERIFY(model().showAISettings());
        model().setShowAISettings(false);

        // Dismissing does two things: it clears the present problem and sets the flag that holds
        // back the next one.
        notice->findChild<QAbstractButton*>("key-problem-dismiss")->click();
        QVERIFY(!notice->isVisible());
        QVERIFY(!model().writingAI().keyProblem());
        QVERIFY(model().writingAI().dismissedKeyProblem());
        // Dismissed, it stays away; a refused request of another service or a busy
        // service never raises it either.
        model().writingAI().noteKeyProblem(declined(401), ModelService::openAI);
        QVERIFY(!notice->isVisible());
        // With the dismissal still set the next two failures would stay hidden anyway; clearing it
        // leaves the status and the service as the only reasons.
        model().writingAI().setDismissedKeyProblem(false);
        model().writingAI().noteKeyProblem(declined(429), ModelService::openAI);
        model().writingAI().noteKeyProblem(declined(401), ModelService::anthropic);
        QVERIFY(!notice->isVisible());
    }

    void theFirstRunKeepsTheNoticeAndACentredColumn() {
        chooseOpenAI();
        // Noted before the window is built, so the notice must pick up a problem that already
        // stands, not just a change.
        model().writingAI().noteKeyProblem(declined(401), ModelService::openAI);
        MainWindow window(*account_, fixture_->theme, presenter_);
        window.resize(1240, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ContentView& content = *window.content();
        QVERIFY(model().needsFirstRun());
        auto* firstRun = qobject_cast<FirstRunView*>(content.mainContent());
        QVERIFY(firstRun);
        auto* notice = content.findChild<KeyProblemNotice*>();
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(!content.header());
        QVERIFY(notice->geometry().bottom() < firstRun->mapTo(&content, QPoint(0, 0)).y());
        QTRY_COMPARE(firstRun->width(), ContentView::firstRunWidth);
        const int left = firstRun->mapTo(&content, QPoint(0, 0)).x();
        const int right = content.width() - left - firstRun->width();
        // One pixel of difference is allowed for an odd remainder: 599 spare pixels split into 299
        // and 300.
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(QString("%1 against %2").arg(left).arg(right)));
    }
};

QTEST_MAIN(KeyProblemNoticeTest)
#include "key_problem_notice_test.moc"
