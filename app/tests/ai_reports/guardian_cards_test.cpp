// The continuity check without a model: what a reload makes of the stored report text,
// what the panel offers before any report, and the rating card's stars, comment, quoting
// permission and note, and a note that arrives at the account service.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "library/FeedbackSubmission.h"
#include "account/fake_account_server.h"
#include "ai_reports/GuardianPanel.h"
#include "ai_reports/GuardianRatingCard.h"
#include "ai_reports_service/GuardianReview.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "writing_ai_service/WritingConnection.h"

// Runs the continuity panel and rating card against a library model that the fixture rebuilds for
// each test, with no language model answering. Report text is planted straight in the settings
// table, then the review object is asked to reload it, and the widgets are read through their
// accessors. Panel and card share that one review object, so a panel built before a reload must
// follow it. The last test builds its own server, account and library, because sending a note
// needs a signed-in account.
class GuardianCardsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedTextRead_data();
    void storedTextRead();
    void panelBeforeAnyReport();
    void ratingNote();
    void commentCutAndStars();
    void failedSendKeepsTheCard();
    void sentNoteEndsTheOffer();

private:
    GuardianReview& guardian() const { return f_->model->guardian(); }
    void store(const QString& text);
    // The reload's failure text, or empty on success.
    QString reload();

    std::unique_ptr<PlanningFixture> f_;
};

// QtTest calls this before each test function and again for each data row, so every row of
// storedTextRead works on a new fixture.
void GuardianCardsTest::init() { f_ = std::make_unique<PlanningFixture>(); }
void GuardianCardsTest::cleanup() { f_.reset(); }

// Writes behind the model's back: nothing held in memory changes until reload() runs. A second
// call for the same book replaces the first text, which storedTextRead relies on.
void GuardianCardsTest::store(const QString& text) {
    QString quoted = text;
    // Doubled quotes keep an apostrophe inside the SQL literal: it's becomes it''s.
    quoted.replace('\'', "''");
    const QString key = QStringLiteral("ai.report.analysis:ai-continuity:") + QString::fromStdString(f_->bookId());
    // A QCOMPARE that fails in a helper marks the test as failed but returns from the helper
    // alone, so the caller runs on.
    QCOMPARE(runSql(f_->libraryPath(), "INSERT OR REPLACE INTO app_setting(key, value) VALUES ('" + key + "', '" + quoted + "');"),
             QString());
}

// The answer has two layers: the optional tells whether the callback ran, and the exception
// pointer inside it whether the read failed. A null pointer means success and gives an empty
// string.
QString GuardianCardsTest::reload() {
    std::optional<std::exception_ptr> done;
    guardian().reload(f_->model->library(), f_->bookId(), [&](std::exception_ptr e) { done = e; });
    // qWait runs the event loop, which lets a queued callback arrive. 2000 rounds of 5 ms allow
    // about ten seconds.
    for (int i = 0; i < 2000 && !done; ++i) QTest::qWait(5);
    if (!done) return "no answer";
    if (!*done) return {};
    try {
        // An exception pointer can't be inspected directly, so it is thrown again here to reach
        // the error and the model's wording for it.
        std::rethrow_exception(*done);
    } catch (const std::exception& error) {
        return QString::fromStdString(LibraryModel::errorMessage(error));
    }
}

void GuardianCardsTest::storedTextRead_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<qint64>("unmatched");
    QTest::newRow("not JSON") << "{\"issues\": [" << true << "" << qint64(0);
    // This is valid JSON but no object, so it must fail just as the cut-off text above does.
    QTest::newRow("a bare number") << "42" << true << "" << qint64(0);
    QTest::newRow("no findings, two unverified") << R"({"summary":"All steady.","issues":[],"unverifiedSourceCount":2})"
                                                 << false << "All steady." << qint64(2);
    // Fields of the wrong type don't fail the read: 1.5 counts as 0 and the number 7 as an empty
    // summary.
    QTest::newRow("a count that is no whole number") << R"({"issues":[],"unverifiedSourceCount":1.5,"summary":7})" << false
                                                     << "" << qint64(0);
}

void GuardianCardsTest::storedTextRead() {
    QFETCH(QString, stored);
    QFETCH(bool, fails);
    QFETCH(QString, summary);
    QFETCH(qint64, unmatched);
    // A good report goes in first, so that a failed read has something to preserve.
    store(R"({"summary":"Before.","issues":[]})");
    QCOMPARE(reload(), QString());
    QCOMPARE(guardian().summary(), QStringLiteral("Before."));
    store(stored);
    const QString failure = reload();
    QCOMPARE(!failure.isEmpty(), fails);
    // A failed read leaves every field as it was.
    QCOMPARE(guardian().summary(), fails ? QStringLiteral("Before.") : summary);
    QCOMPARE(guardian().unmatchedSources(), fails ? 0 : unmatched);
    // This holds for the failing rows too, because the first report is already loaded by then.
    QVERIFY(guardian().hasReport());
    QVERIFY(guardian().issues().empty());
}

void GuardianCardsTest::panelBeforeAnyReport() {
    GuardianPanel panel(*f_->model, f_->model->library(), f_->bookId());
    // A child widget reports itself visible once its window is shown, so the visibility checks
    // have to come after this.
    panel.show();
    // Writing AI off: the way to its settings, no check.
    QVERIFY(panel.setupButton()->isVisible());
    QVERIFY(!panel.checkButton()->isVisible());
    QVERIFY(!panel.review());

    struct Case {
        ModelService service;
        bool enabled;
        const char* note;
        bool ready;
    };
    // The same panel is kept across both cases and no events are processed in between, so it has
    // to follow a new configuration before setConfiguration returns.
    for (const Case& c : {Case{ModelService::quenbar, false, "This credit-based scan checks selected passages.", false},
                          Case{ModelService::ollama, true, "Analyzes every chapter on this computer.", true}}) {
        WritingConfiguration configuration = f_->model->writingAI().configuration();
        configuration.enabled = c.enabled;
        configuration.service = c.service;
        configuration.setModel(QStringLiteral("gemma3:4b"));
        f_->model->writingAI().setConfiguration(configuration);
        QCOMPARE(panel.serviceNote()->text(), QString(c.note));
        QCOMPARE(panel.checkButton()->isVisible(), c.ready);
        QCOMPARE(panel.setupButton()->isVisible(), !c.ready);
    }
    QCOMPARE(panel.checkButton()->text(), QStringLiteral("Check continuity"));
    // No findings and one unverified source: the panel must show its review, the unmatched line
    // and the empty line together.
    store(R"({"issues":[],"unverifiedSourceCount":1})");
    QCOMPARE(reload(), QString());
    QCOMPARE(panel.checkButton()->text(), QStringLiteral("Re-check continuity"));
    QVERIFY(panel.review());
    QCOMPARE(panel.unmatchedLine()->text(), QStringLiteral("1 findings could not be matched to the current manuscript."));
    QVERIFY(panel.unmatchedLine()->isVisible());
    QCOMPARE(panel.emptyLine()->text(), QStringLiteral("No open continuity findings."));
}

void GuardianCardsTest::ratingNote() {
    GuardianRatingCard card(*f_->model, guardian());
    card.show();
    // Until a star is chosen, the comment field and the send button stay hidden.
    QVERIFY(!card.commentField()->isVisible());
    QVERIFY(!card.sendButton()->isVisible());
    card.setRating(5);
    card.commentField()->setPlainText("Caught the eye colour.\nThanks");
    QVERIFY(card.quoteToggle()->isVisible());
    card.quoteToggle()->setChecked(true);
    QCOMPARE(card.note(), QStringLiteral("Vididodova Vazuzovi: 5/5\nCaught the eye colour.\nThanks\nPermission to quote this feedback: Yes"));
    // Quoting needs four stars or more when the note is sent.
    card.setRating(3);
    QVERIFY(!card.quoteToggle()->isVisible());
    // The box was ticked at five stars. The permission is worked out again from the current
    // rating, so the old tick doesn't carry over to three.
    QVERIFY(card.note().endsWith("\nPermission to quote this feedback: No"));
    // A comment of spaces keeps the toggle but gives no permission.
    card.setRating(5);
    card.commentField()->setPlainText("   ");
    QVERIFY(card.quoteToggle()->isVisible());
    // The three spaces go into the note as typed; the permission line alone treats them as no
    // comment.
    QCOMPARE(card.note(), QStringLiteral("Vididodova Vazuzovi: 5/5\n   \nPermission to quote this feedback: No"));
}

void GuardianCardsTest::commentCutAndStars() {
    GuardianRatingCard card(*f_->model, guardian());
    card.show();
    QTest::mouseClick(card.stars()[2], Qt::LeftButton);
    // A second click on the chosen star must not clear it. Index 2 is the third star, so the
    // rating stays 3.
    QTest::mouseClick(card.stars()[2], Qt::LeftButton);
    QCOMPARE(card.rating(), 3);
    // The chosen star alone is checked, not the ones before it.
    for (int n = 0; n < 5; ++n) QCOMPARE(card.stars()[n]->isChecked(), n == 2);
    QCOMPARE(card.stars()[2]->accessibleName(), QStringLiteral("3 of 5 stars"));
    card.commentField()->setPlainText(QString(2000, 'x'));
    QCOMPARE(card.comment().size(), qsizetype(GuardianRatingCard::commentLimit));
    // The visible field is cut as well as the value read from it, so the user sees what will be
    // sent.
    QCOMPARE(card.commentField()->toPlainText().size(), qsizetype(GuardianRatingCard::commentLimit));
}

void GuardianCardsTest::failedSendKeepsTheCard() {
    guardian().offerRating();
    QVERIFY(guardian().offersRating());
    GuardianRatingCard card(*f_->model, guardian());
    card.setRating(4);
    card.commentField()->setPlainText("Useful.");
    QTest::mouseClick(card.sendButton(), Qt::LeftButton);
    QVERIFY(!card.submission().sent());
    // Nobody is signed in here, so the send is refused within the click and no waiting is needed.
    QCOMPARE(card.submission().error(), std::optional(QString(FeedbackSubmission::signInText)));
    QVERIFY(guardian().offersRating());
    // A failed send must not use up the offer; dismissing the card below does, and offerRating()
    // then has no effect.
    QVERIFY(!f_->theme.prefs.contains(GuardianReview::ratingPromptedKey));
    QCOMPARE(card.rating(), 4);
    QCOMPARE(card.comment(), QStringLiteral("Useful."));
    QTest::mouseClick(card.dismissButton(), Qt::LeftButton);
    QVERIFY(!guardian().offersRating());
    QVERIFY(f_->theme.prefs.value(GuardianReview::ratingPromptedKey).toBool());
    guardian().offerRating();
    QVERIFY(!guardian().offersRating());
}




void GuardianCardsTest::sentNoteEndsTheOffer() {
    // Declared first and so destroyed last: the settings, server and account below still use this
    // directory while they shut down.
    QTemporaryDir dir;
    QSettings prefs(dir.filePath("prefs.ini"), QSettings::IniFormat);
    FakeAccountServer server;
    server.approveAtPoll = 1;
    server.start();
    // SQLite creates a missing database file but not its parent directory.
    QDir().mkpath(dir.filePath("Quenbar"));
    const std::string path = dir.filePath("Quenbar/library.sqlite").toStdString();
    auto device = std::make_unique<LibraryModel>(path, prefs, dir.filePath("Quenbar/Backups").toStdString(), nullptr, nullptr);
    const QUrl origin(QString::fromStdString(server.origin()));
    AccountWorkspace account(std::move(device), prefs, path, new AccountTransport({origin, origin}), SecretStore::inMemory(),
                             true);
    account.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    // Returning true reports the sign-in page as opened, though no browser is started.
    account.beginSignIn([](const QUrl&) { return true; });
    QVERIFY(QTest::qWaitFor([&] { return !account.signingIn(); }, 20'000));
    QTRY_VERIFY_WITH_TIMEOUT(!account.busy(), 20'000);

    // Fetched after both waits, since signing in can change which library is active.
    LibraryModel& model = account.activeLibrary();
    model.guardian().offerRating();
    QVERIFY(model.guardian().offersRating());
    GuardianRatingCard card(model, model.guardian());
    card.setRating(5);
    card.commentField()->setPlainText("Caught the eye colour.");
    QTest::mouseClick(card.sendButton(), Qt::LeftButton);
    QVERIFY(card.submission().sending());
    // The offer stays while the request is in flight and ends once the server has accepted the
    // note.
    QVERIFY(model.guardian().offersRating());
    QTRY_VERIFY(card.submission().sent());
    QVERIFY(!model.guardian().offersRating());
    // The signed-in account's library keeps its own preferences.
    QVERIFY(model.defaults().value(GuardianReview::ratingPromptedKey).toBool());
    QCOMPARE(server.count("POST", "/api/desktop/account/feedback"), 1);
}

QTEST_MAIN(GuardianCardsTest)
#include "guardian_cards_test.moc"
