// The AI pass of the chapter editor's proofreading against a fake model server on
// 127.0.0.1: the passage around the caret goes out with the core's prompt, the reply
// becomes marks only where its quotes stand in the passage, a failure shows its row
// and tries again, and nothing is sent while no AI check is chosen.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTextCursor>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <quenbar/bindings.h>

#include "ProseEditor.h"
#include "draft/ChapterEditor.h"
#include "draft/ChapterProofreading.h"
#include "draft/ProofreadingErrorRow.h"
#include "draft/StatusBar.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::ProofreadCheck;
using quenbar::editor::ProseTextView;

namespace {

const QString passage =
    QStringLiteral("At the end of the day, the old house by the sea stood quiet under a heavy grey sky.");

std::string ollamaReply(const std::string& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromStdString(content)}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

}  // namespace

class ChapterAIProofreadingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    FakeHttpServer server_;
    std::atomic<int> failuresLeft_{0};
    int sentBefore_ = 0;
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<ChapterEditor> screen_;

    ProseTextView& view() { return *screen_->proseEditor()->textView(); }

    void openWith(const std::vector<ProofreadCheck>& checks) {
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        model_->createBook("Book", "en");
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        // Only proofreading may talk to the server here: no suggestions while typing.
        config.autocomplete = false;
        model_->writingAI().setConfiguration(config);
        model_->saveProofSettings({true, checks, false});
        screen_ = std::make_unique<ChapterEditor>(*model_, fixture_->theme);
        screen_->resize(960, 640);
        screen_->show();
        screen_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen_.get()));
        view().setFocus();
        view().insertText(passage);
    }

    QStringList aiMarks() {
        QStringList texts;
        for (const auto& hit : view().proofreadingHits())
            if (hit.issue.check == ProofreadCheck::cliche) texts << view().toPlainText().mid(hit.range.location, hit.range.length);
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(icons::loadFont());
        server_.post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
            if (failuresLeft_ > 0) {
                --failuresLeft_;
                res.status = 500;
                res.set_content(R"({"error":"the model is unwell"})", "application/json");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const std::string issues =
                R"({"issues":[{"type":"cliche","text":"At the end of the day","explanation":"A worn phrase.","suggestion":"By nightfall"},)"
                R"({"type":"cliche","text":"dark and stormy night","explanation":"Not in the passage."}]})";
            res.set_content(ollamaReply(issues), "application/json");
        });
        server_.start();
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        failuresLeft_ = 0;
        sentBefore_ = server_.count("/api/chat");
    }

    void cleanup() {
        screen_.reset();
        model_.reset();
        fixture_.reset();
    }

    void thePassageGoesOutWithThePromptAndOnlyQuotedTextIsMarked() {
        openWith({ProofreadCheck::filterWord, ProofreadCheck::cliche});
        const QString checking = QStringLiteral("Checking this passage…");
        // The server takes a moment, so the status bar shows the request in flight.
        QTRY_COMPARE_WITH_TIMEOUT(screen_->statusBar()->suggesting(), std::optional<QString>(checking), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(aiMarks(), QStringList{"At the end of the day"}, 15000);
        QCOMPARE(screen_->statusBar()->suggesting(), std::nullopt);
        QCOMPARE(server_.count("/api/chat") - sentBefore_, 1);

        const auto sent = server_.captured().back();
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(sent.body)).object();
        const quenbar::WritingPrompt prompt = quenbar::bindings::proofreadRequest(
            passage.toStdString(), "en", {ProofreadCheck::filterWord, ProofreadCheck::cliche});
        QStringList contents;
        for (const auto& message : body.value("messages").toArray()) contents << message.toObject().value("content").toString();
        QVERIFY2(contents.contains(QString::fromStdString(prompt.system)), qPrintable(contents.join(" | ")));
        QVERIFY(contents.join(' ').contains(passage));

        // The model's issue follows the local ones in the marks menu's order.
        const auto issues = screen_->proofreading()->combinedIssues();
        QCOMPARE(issues.back().label, std::string("Cliché Phrase"));
        QCOMPARE(issues.back().suggestion, std::optional<std::string>("By nightfall"));
    }

    void aFailingServerShowsItsRowAndRetries() {
        failuresLeft_ = 1;
        openWith({ProofreadCheck::cliche});
        ProofreadingErrorRow* row = screen_->proofreadingErrorRow();
        QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 15000);
        QVERIFY(!row->message().isEmpty());
        QVERIFY(aiMarks().isEmpty());
        QCOMPARE(row->retryButton()->text(), QStringLiteral("Retry AI proofreading"));

        row->retryButton()->click();
        QVERIFY(!row->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(aiMarks(), QStringList{"At the end of the day"}, 15000);
        QCOMPARE(server_.count("/api/chat") - sentBefore_, 2);
        QVERIFY(!row->isVisible());
    }

    void nothingIsSentWithoutAnAICheck() {
        openWith({ProofreadCheck::filterWord});
        QVERIFY(QTest::qWaitFor([&] { return model_->documentRevision() > 0; }, 10000));
        // Longer than the AI pass would wait after the save.
        QTest::qWait(ChapterProofreading::aiDelayMs + 1000);
        QCOMPARE(server_.count("/api/chat") - sentBefore_, 0);
        QVERIFY(!screen_->proofreadingErrorRow()->isVisible());
    }
};

QTEST_MAIN(ChapterAIProofreadingTest)
#include "chapter_ai_proofreading_test.moc"
