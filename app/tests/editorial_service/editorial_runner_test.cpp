// Runs of editorial tools and workflows against a fake model server on 127.0.0.1: the
// rule-based quick checks with their lines and count, a stop after the current tool, a
// missing AI permission, a cached AI check and a review with no candidates that send
// nothing more, a settings change while a reply is out, a tools panel and a desk deleted
// while their step waits for the server, and a library closed under a run.

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <quenbar/bindings.h>

#include "editorial/EditorialDesk.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialToolsPanel.h"
#include "library/LibraryModel.h"
#include "shell/ContentView.h"
#include "support/fake_http_server.h"
#include "support/model_fixture.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The text is built so that both kinds of tool find something in it: a doubled "the the", which
// findingReply() quotes, and two spaces after "dusk.". Without its tags it has 17 words, the
// number in the coverage line of the quick checks, so any edit here has to be carried over to both
// places.
const char* const chapterText = "<p>The keeper climbed to the the lamp at dusk.  Gulls wheeled over the cold grey rocks below.</p>";

// The content goes in as a JSON string, not as a nested object: QJsonDocument escapes its quotes,
// and the client has to parse the text a second time to reach the findings.
std::string ollamaReply(const std::string& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromStdString(content)}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// The arguments are pasted in without escaping, so they must hold no quote or backslash. The
// evidence quote has to occur in chapterText word for word, and the chapter id has to come from
// the header of the same intake.
std::string findingReply(const std::string& chapterId, const std::string& description) {
    return R"({"summary":"Checked.","findings":[{"title":"Doubled word","description":")" + description +
           R"(","kind":"error","category":"prose","severity":"minor","evidence":[{"chapterId":")" + chapterId +
           R"(","quote":"climbed to the the lamp"}],"suggestion":"Drop one the."}]})";
}

// The text must match exactly, middle dots included, and the search goes through all nested
// children. The result is null when no button matches, which the tests also use to wait for a view
// that is still being built.
QPushButton* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

class EditorialRunnerTest : public QObject {
    Q_OBJECT

    FakeHttpServer server_;
    // Set on the test thread and polled in the server's handler, hence atomic. A held request is
    // already counted by sent(), so a test can wait for the count to rise and then act while the
    // reply is still out.
    std::atomic<bool> hold_{false};
    // Counts replies the handler has prepared, as opposed to requests received. A test that has
    // dropped its run can still learn from it that the late reply was let go.
    std::atomic<int> answered_{0};
    // Guards firstReply_, which tests replace while the handler may be reading it from the
    // server's side.
    std::mutex replyMutex_;
    std::string firstReply_;
    // Keeps the candidate at index 0, which is the single finding of findingReply(), so a run that
    // gets as far as the review ends with one stored finding.
    std::string reviewReply_ = R"({"retain":[0]})";

    ModelFixture fixture_;

    // Looked up through the model on each call, because init() opens the fixture again for every
    // test.
    EditorialRunner& runner() { return fixture_.model->editorialRunner(); }
    // The server lives for the whole class and init() does not reset its count. Tests that send
    // therefore compare with a number taken beforehand, while those that compare with 0 rely on
    // running ahead of them, in the order of declaration.
    int sent() const { return server_.count("/api/chat"); }
    QString databasePath() const { return fixture_.path(); }

    // Stores a manuscript with consent and a single chapter called "One", then reads its header
    // back, so the ids in it are the ones the library gave out.
    quenbar::ReviewHeader takeIn(bool aiAllowed) {
        quenbar::ManuscriptIntake intake;
        intake.title = "Harbour Lights";
        intake.manuscriptLanguage = "en";
        intake.consent = true;
        intake.aiAllowed = aiAllowed;
        const auto id = fixture_.model->library()->editorialIntakeCreate(intake, {{"One", chapterText}});
        return fixture_.model->library()->editorialReviewHeader(id);
    }
    void setFirstReply(std::string reply) {
        std::lock_guard lock(replyMutex_);
        firstReply_ = std::move(reply);
    }
    // Keeps the event loop turning, which the run needs to make progress, and gives false if it is
    // still running after 30 seconds.
    bool ends() { return QTest::qWaitFor([&] { return !runner().running(); }, 30000); }
    // An empty message still splits into one empty line, so first() and last() have something to
    // return even before a run.
    QStringList lines() const { return fixture_.model->editorialRunner().checkMessage().split(u'\n'); }
    // Asks the database file instead of the model, so it shows what was really stored. The answer
    // is text, such as "0" or "1", which can be compared with the count in the message.
    QString findings(const std::string& project) {
        return runSql(databasePath(),
                      QStringLiteral("SELECT COUNT(*) FROM editorial_finding WHERE project_id='%1'").arg(QString::fromStdString(project)));
    }
    // The pin names either one tool, as "tool:prose", or a series of them, as "workflow:quick".
    void run(const quenbar::ReviewHeader& header, const std::string& pin) {
        runner().start(header, pin, quenbar::CheckScope{quenbar::CheckScope::manuscript{}});
    }

private slots:
    void initTestCase() {
        server_.post("/api/chat", [this](const httplib::Request& request, httplib::Response& response) {
            while (hold_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Locked after the hold and not before it, so setFirstReply() does not block while a
            // reply is being held back.
            std::lock_guard lock(replyMutex_);
            // Both passes use the same address, so a phrase of the reviewer's prompt tells them
            // apart. If that wording changes in the app, reviews would get the finding list
            // instead of the retained indices.
            const bool review = request.body.find("second-pass reviewer") != std::string::npos;
            response.set_content(ollamaReply(review ? reviewReply_ : firstReply_), "application/json");
            // Raised before the handler returns, so the reply may still be on its way when a test
            // sees the new count.
            ++answered_;
        });
        server_.start();
    }

    void init() {
        fixture_.open();
        // The configuration is set on the freshly opened model of every test. The port is known by
        // now because initTestCase() has started the server.
        WritingConfiguration config = fixture_.model->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        fixture_.model->writingAI().setConfiguration(config);
        hold_ = false;
        setFirstReply(R"({"summary":"Checked.","findings":[]})");
    }

    void cleanup() {
        // A failed check leaves a test early, possibly with the hold still on. Letting the handler
        // go first keeps it from spinning while the fixture closes and into the next test.
        hold_ = false;
        fixture_.close();
    }

    void quickChecksGiveTheirTwoLinesAndTheCount() {
        const auto header = takeIn(false);
        run(header, "workflow:quick");
        // No events have been handled since start(), so these checks see the state that start()
        // itself sets, before a tool has reported.
        QVERIFY(runner().running());
        QCOMPARE(runner().checkMessage(), QStringLiteral("Running…"));
        QCOMPARE(runner().runProject(), std::optional<std::string>(header.projectId));
        QVERIFY(ends());
        const QStringList all = lines();
        QCOMPARE(all.first(), QStringLiteral("Mechanical cleanup · free · complete"));
        // Without approved rules the style check has nothing to hold the text against.
        QVERIFY2(all.contains(QStringLiteral("Style sheet check · free · skipped")), qPrintable(runner().checkMessage()));
        QVERIFY(all.contains(QStringLiteral("17 / 17 words read · Whole manuscript")));
        const QString stored = findings(header.projectId);
        // The number of findings is left open, so a new rule does not break the test. What must
        // hold is that there are some and that the last line gives the same number as the table.
        QVERIFY(stored.toInt() > 0);
        QCOMPARE(all.last(), stored + QStringLiteral(" findings"));
        QCOMPARE(sent(), 0);
    }

    void aStopEndsAfterTheCurrentToolAndASecondStartDoesNothing() {
        const auto header = takeIn(false);
        // The signal comes for many changes, and the exact message picks the moment when the first
        // tool is at work. The start in the middle must be ignored: had it replaced the run, the
        // style check would show up in the final message.
        connect(&runner(), &EditorialRunner::changed, this, [this, header] {
            if (runner().checkMessage() != QStringLiteral("Mechanical cleanup · free · Running…")) return;
            run(header, "tool:style");
            runner().requestStop();
        });
        run(header, "workflow:quick");
        QVERIFY(ends());
        // The receiver is the test object, which lives on through the other tests, so the
        // connection has to be cut by hand.
        disconnect(&runner(), nullptr, this, nullptr);
        QCOMPARE(lines().first(), QStringLiteral("Mechanical cleanup · free · complete"));
        QCOMPARE(lines().last(), QStringLiteral("Workflow stopped. Completed results are kept."));
        QVERIFY(!runner().checkMessage().contains(QStringLiteral("Style sheet check")));
        // The request outlasts the run, so the flag can still tell a stopped run from a completed
        // one.
        QVERIFY(runner().stopRequested());
    }

    void anAiToolWithoutPermissionEndsTheRun() {
        const auto header = takeIn(false);
        run(header, "tool:prose");
        QVERIFY(ends());
        const QString refusal = QStringLiteral("Allow AI checks in this manuscript\u2019s settings first.");
        QCOMPARE(runner().checkMessage(), refusal);
        // The refusal is given twice, as the run's message and as the model's alert.
        QCOMPARE(fixture_.model->alert(), std::optional<std::string>(refusal.toStdString()));
        QCOMPARE(sent(), 0);
    }

    void aCachedCheckAndAReviewWithoutCandidatesSendNothingMore() {
        const auto header = takeIn(true);
        // A withdrawn finding is no candidate: the review has no indices, so no second pass.
        setFirstReply(findingReply(header.chapters.front().id, "No contradiction here."));
        const int before = sent();
        run(header, "tool:prose");
        QVERIFY(ends());
        QCOMPARE(sent(), before + 1);
        QVERIFY2(lines().first() == QStringLiteral("Prose consistency · complete"), qPrintable(runner().checkMessage()));
        // Same tool, text and settings as before, so the stored result answers and the count stays
        // at before + 1. A finding that needed a review would have brought the first run to before
        // + 2.
        run(header, "tool:prose");
        QVERIFY(ends());
        QCOMPARE(sent(), before + 1);
        QVERIFY2(lines().first() == QStringLiteral("Prose consistency · cached"), qPrintable(runner().checkMessage()));
    }

    void aSettingsChangeWhileTheReplyIsOutCancelsTheStep() {
        const auto header = takeIn(true);
        setFirstReply(findingReply(header.chapters.front().id, "The word the is doubled."));
        hold_ = true;
        const int before = sent();
        run(header, "tool:prose");
        // The request must have arrived before the settings change. Otherwise the step could start
        // with the new settings and there would be nothing to cancel.
        QVERIFY(QTest::qWaitFor([&] { return sent() == before + 1; }, 20000));
        WritingConfiguration changed = fixture_.model->writingAI().configuration();
        changed.setModel(QStringLiteral("another"));
        fixture_.model->writingAI().setConfiguration(changed);
        hold_ = false;
        QVERIFY(ends());
        QCOMPARE(lines().last(), QStringLiteral("The check was cancelled."));
        // This finding is a real candidate, so a step that had gone on would have sent the review
        // as a second request and stored one finding.
        QCOMPARE(sent(), before + 1);
        QCOMPARE(findings(header.projectId), QStringLiteral("0"));
    }

    void aRunOutlivesThePanelThatStartedIt() {
        const auto header = takeIn(true);
        setFirstReply(findingReply(header.chapters.front().id, "The word the is doubled."));
        // Both panels get the same state and query, which are declared first so that they outlive
        // them.
        EditorialToolsPanel::State state;
        QString query;
        auto panel = std::make_unique<EditorialToolsPanel>(*fixture_.model, header, state, header.chapters.front().id, query);
        hold_ = true;
        const int before = sent();
        auto* prose = button(panel.get(), QStringLiteral("Prose consistency"));
        QVERIFY(prose && prose->isEnabled());
        prose->click();
        QVERIFY(QTest::qWaitFor([&] { return sent() == before + 1; }, 20000));
        // Deletes the panel while its request is held. The run belongs to the model's runner, so
        // it must go on without the widget that started it.
        panel.reset();

        // A panel made during the run shows it and cannot start a second one.
        EditorialToolsPanel again(*fixture_.model, header, state, header.chapters.front().id, query);
        auto* message = again.findChild<QLabel*>(QStringLiteral("checkMessage"));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Prose consistency · Running…"));
        QVERIFY(!button(&again, QStringLiteral("Prose consistency"))->isEnabled());
        QVERIFY(!button(&again, QStringLiteral("Quick checks · free"))->isEnabled());
        QVERIFY(button(&again, QStringLiteral("Stop after current tool")));

        hold_ = false;
        QVERIFY(ends());
        // One request for the check and one for the review, which together also show that the
        // second panel started nothing.
        QCOMPARE(sent(), before + 2);
        QCOMPARE(findings(header.projectId), QStringLiteral("1"));
        // The check asks for the tool's reply shape; the reviewer's answer is no finding list.
        const auto captured = server_.captured();
        // Counts from the end of the captured requests: with two sent by this run, 2 is the check
        // and 1 is the review that followed it.
        const auto format = [&](std::size_t back) {
            const auto body = QJsonDocument::fromJson(QByteArray::fromStdString(captured[captured.size() - back].body));
            return body.object().value("format");
        };
        QVERIFY(format(2).toObject().value("properties").toObject().contains("findings"));
        QVERIFY(!format(1).isObject() || !format(1).toObject().value("properties").toObject().contains("findings"));
        // The label is looked up anew in every round, so the wait does not hold on to one that the
        // panel has replaced.
        QVERIFY(QTest::qWaitFor([&] {
            auto* shown = again.findChild<QLabel*>(QStringLiteral("checkMessage"));
            return shown && shown->text().endsWith(QStringLiteral("1 findings"));
        }));
        QVERIFY(button(&again, QStringLiteral("Review findings")));
    }

    void aDeskSwitchedAwayWhileAStepWaitsLeavesTheRunToFinish() {
        const auto header = takeIn(true);
        setFirstReply(findingReply(header.chapters.front().id, "The word the is doubled."));
        fixture_.model->setNeedsFirstRun(false);
        RecordingPresenter alerts;
        ContentView content(*fixture_.model, fixture_.theme->theme, alerts);
        content.resize(1100, 800);
        content.show();
        // Gives a null pointer when the content is no desk, and gives the desk even if the button
        // did not appear in time, so callers check for what they need.
        const auto openDesk = [&]() -> QPointer<EditorialDesk> {
            fixture_.model->setWorkspace(LibraryModel::Workspace::editor);
            QPointer<EditorialDesk> desk = qobject_cast<EditorialDesk*>(content.mainContent());
            if (!desk) return desk;
            desk->openManuscript(header.projectId);
            desk->setSection(QStringLiteral("Tools and workflows"));
            QTest::qWaitFor([&] { return desk && button(desk, QStringLiteral("Prose consistency")); });
            return desk;
        };
        // The pointer is taken by reference and clears itself when the widget is deleted, so true
        // means that the desk is really gone and not just hidden.
        const auto switchAway = [&](const QPointer<EditorialDesk>& desk) {
            fixture_.model->setWorkspace(LibraryModel::Workspace::writer);
            return QTest::qWaitFor([&] { return !desk; });
        };

        QPointer<EditorialDesk> desk = openDesk();
        QVERIFY(desk && button(desk, QStringLiteral("Prose consistency")));
        hold_ = true;
        const int before = sent();
        button(desk, QStringLiteral("Prose consistency"))->click();
        QVERIFY(QTest::qWaitFor([&] { return sent() == before + 1; }, 20000));
        QVERIFY(switchAway(desk));

        // A desk made while the reply is out shows the run and starts no second one.
        desk = openDesk();
        QVERIFY(desk);
        QTRY_COMPARE(desk->findChild<QLabel*>(QStringLiteral("checkMessage"))->text(),
                     QStringLiteral("Prose consistency · Running…"));
        QVERIFY(!button(desk, QStringLiteral("Quick checks · free"))->isEnabled());
        QVERIFY(switchAway(desk));

        hold_ = false;
        QVERIFY(ends());
        // Two desks have been deleted and a third is still to come, yet the run has sent just its
        // check and its review.
        QCOMPARE(sent(), before + 2);
        QCOMPARE(findings(header.projectId), QStringLiteral("1"));
        QVERIFY(!fixture_.model->alert());
        desk = openDesk();
        QVERIFY(desk);
        QTRY_VERIFY(desk->findChild<QLabel*>(QStringLiteral("checkMessage")) &&
                    desk->findChild<QLabel*>(QStringLiteral("checkMessage"))->text().endsWith(QStringLiteral("1 findings")));
    }

    void closingTheLibraryDropsTheRunAndItsLateReply() {
        const auto header = takeIn(true);
        setFirstReply(findingReply(header.chapters.front().id, "The word the is doubled."));
        hold_ = true;
        const int before = sent();
        const int answered = answered_;
        run(header, "tool:prose");
        QVERIFY(QTest::qWaitFor([&] { return sent() == before + 1; }, 20000));
        // Another library file takes the place of the open one while the reply is held. findings()
        // keeps reading the first file, where a late result would have landed.
        fixture_.model->setLibrary(std::make_shared<LibraryModel::Library>(fixture_.theme->dir.filePath("other.sqlite").toStdString()));
        // Checked without waiting: the run has to be gone by the time setLibrary() returns.
        QVERIFY(!runner().running());
        QCOMPARE(runner().runProject(), std::nullopt);
        hold_ = false;
        QVERIFY(QTest::qWaitFor([&] { return answered_ > answered; }, 20000));
        // The handler counts a reply before it has left, so the event loop gets a little longer to
        // deliver it and to show any effect it might have.
        QTest::qWait(100);
        QCOMPARE(sent(), before + 1);
        QCOMPARE(findings(header.projectId), QStringLiteral("0"));
        QCOMPARE(runner().checkMessage(), QString());
    }
};

QTEST_MAIN(EditorialRunnerTest)
#include "editorial_runner_test.moc"
