// The continuity check against a fake Ollama on 127.0.0.1: a scan stores the report and
// the panel shows its findings in three groups, decisions are recorded and reopened, a
// passage link reveals its quote in the editor, the open chapter marks its open findings,
// and an unreadable decisions value is set aside once and the next call works.

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <atomic>

#include "ai_reports/GuardianIssueCard.h"
#include "ai_reports/GuardianPanel.h"
#include "ai_reports/GuardianRatingCard.h"
#include "ai_reports_service/GuardianReview.h"
#include "ai_reports/ReportReview.h"
#include "controls/ButtonStyles.h"
#include "draft/ChapterContinuity.h"
#include "draft/ChapterEditor.h"
#include "ProseEditor.h"
#include "support/fake_http_server.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Builds a chat reply in Ollama's shape. The model's own JSON travels as a string inside
// message.content, so {"facts":[]} is escaped there and has to be parsed a second time by the
// reader.
std::string ollama(const QByteArray& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromUtf8(content)}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// The quote is pasted in without escaping, so it must hold no quotation marks or backslashes. It
// should also match the chapter text word for word, since findings are tied to the manuscript by
// their quotes.
QByteArray facts(const char* quote) {
    return QByteArray(R"({"facts":[{"subject":"Mara","aspect":"eyes","quote":")") + quote + "\"}]}";
}

// Polls for up to 4000 rounds of 5 ms, about twenty seconds, while events keep running. The last
// call to ready() gives the result, so a condition met in the final round still counts.
template <typename Ready>
bool waitFor(Ready ready) {
    for (int i = 0; i < 4000 && !ready(); ++i) QTest::qWait(5);
    return ready();
}

}  // namespace

// Each test starts with three chapters, two of which disagree about an eye colour, and a fake
// server that picks its canned reply from the request text. A click on the panel starts the scan,
// the review object holds the findings, and the panel, the chapter marks and the continuity button
// all show what it holds. Decisions are stored per book in the library, so tests check them in the
// widgets and again in the library.
class GuardianReviewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scanFillsTheGroups();
    void decisionRecordedAndReopened();
    void passageLinkRevealsItsSpan();
    void openFindingsMarkedInTheChapter();
    void damagedDecisionsSetAside();
    void anotherBookDropsTheScan();

private:
    GuardianReview& guardian() const { return f_->model->guardian(); }
    std::unique_ptr<GuardianPanel> panel();
    // Runs the check from the panel and waits for it to end; the panel stays up.
    void scan(GuardianPanel& shown);
    QString settings(const QString& like);

    std::unique_ptr<PlanningFixture> f_;
    std::unique_ptr<FakeHttpServer> server_;
    // Ids in the order Grey, Road, Blue: index 0 holds the grey eyes and index 2 the blue ones.
    std::vector<std::string> chapters_;
    // Atomic because the test thread sets it while the server's handler thread reads it.
    std::atomic<bool> hold_{false};
};

void GuardianReviewTest::init() {
    f_ = std::make_unique<PlanningFixture>();
    chapters_ = f_->nameChapters({"Grey", "Road", "Blue"});
    f_->library().librarySaveText(chapters_[0], "Mara has grey eyes. She lives in Rome.");
    f_->library().librarySaveText(chapters_[1], "The road was long.");
    f_->library().librarySaveText(chapters_[2], "The storm broke. Mara has blue eyes.");
    f_->model->chapterChanged(chapters_[0]);
    server_ = std::make_unique<FakeHttpServer>();
    server_->post("/api/chat", [this](const httplib::Request& req, httplib::Response& res) {
        while (hold_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string& body = req.body;
        // Tested first, because a request that compares observations can itself contain the eye
        // quotes and would otherwise match one of the branches below.
        if (body.find("Source observations") != std::string::npos)
            return res.set_content(ollama(R"({"issues":[{"first":1,"second":2,"title":"Eye colour","description":"Grey, then blue.","suggestion":"Choose one."}]})"),
                                   "application/json");
        if (body.find("grey eyes") != std::string::npos) return res.set_content(ollama(facts("Mara has grey eyes.")), "application/json");
        if (body.find("blue eyes") != std::string::npos) return res.set_content(ollama(facts("Mara has blue eyes.")), "application/json");
        // The Road chapter ends up here. It mentions no eyes and so adds no fact to compare.
        res.set_content(ollama(R"({"facts":[]})"), "application/json");
    });
    server_->start();
    WritingConfiguration c = f_->model->writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("gemma3:4b"));
    // The port is read after start(), once the server is listening.
    c.setPort(quint16(server_->port()));
    f_->model->writingAI().setConfiguration(c);
    hold_ = false;
}

void GuardianReviewTest::cleanup() {
    // Lowered before stop(): a handler still looping on hold_ would not return, and the server
    // could not finish. This matters when a test fails halfway.
    hold_ = false;
    if (server_) server_->stop();
    server_.reset();
    f_.reset();
}

// The panel comes back already shown, because scan() begins by checking that its button is
// visible.
std::unique_ptr<GuardianPanel> GuardianReviewTest::panel() {
    auto view = std::make_unique<GuardianPanel>(*f_->model, f_->model->library(), f_->bookId());
    view->resize(640, 900);
    view->show();
    return view;
}

// Meant for the first scan of a book: it expects the label "Check continuity", which changes once
// a report exists. Later scans click the button directly.
void GuardianReviewTest::scan(GuardianPanel& shown) {
    QVERIFY(shown.checkButton()->isVisible());
    QCOMPARE(shown.checkButton()->text(), QStringLiteral("Check continuity"));
    QTest::mouseClick(shown.checkButton(), Qt::LeftButton);
    QVERIFY(guardian().isScanning());
    QVERIFY(!shown.checkButton()->isVisible());
    QVERIFY(waitFor([&] { return !guardian().isScanning(); }));
    // A failed scan also stops scanning, so the empty message is what tells success from failure.
    QCOMPARE(guardian().message(), QString());
}

// Takes an SQL LIKE pattern, in which % matches any run of characters, and returns the matching
// keys rather than their values.
QString GuardianReviewTest::settings(const QString& like) {
    return runSql(f_->libraryPath(), "SELECT key FROM app_setting WHERE key LIKE '" + like + "' ORDER BY key;");
}

void GuardianReviewTest::scanFillsTheGroups() {
    auto shown = panel();
    QVERIFY(!shown->review());
    scan(*shown);
    QVERIFY(guardian().hasReport());
    QVERIFY(guardian().justFinished());
    // Both quotes stand word for word in their chapters, so no source is left over.
    QCOMPARE(guardian().unmatchedSources(), int64_t(0));
    QCOMPARE(shown->checkButton()->text(), QStringLiteral("Re-check continuity"));
    QVERIFY(!shown->unmatchedLine()->isVisible());

    // The two passages make one finding with two links, not one card per chapter.
    QCOMPARE(shown->cards().size(), size_t(1));
    const GuardianIssueCard* card = shown->cards().front();
    QCOMPARE(card->issue().title, std::string("Eye colour"));
    QCOMPARE(card->passageLinks().size(), size_t(2));
    QCOMPARE(card->passageLinks()[1]->source().chapterTitle, std::string("Blue"));
    QVERIFY(card->suggestionLine());
    QVERIFY(card->reviewMenu());

    // The rating card is offered after the scan; the review's own question waits for it.
    QVERIFY(guardian().offersRating());
    QVERIFY(shown->ratingCard());
    // The question may be missing or merely hidden; either is fine while the rating card is up.
    QVERIFY(!shown->review()->usefulButton() || !shown->review()->usefulButton()->isVisible());
    shown->ratingCard()->dismiss();
    // Gives the panel a turn of the event loop to take the card down before the next check.
    QApplication::processEvents();
    QVERIFY(!shown->ratingCard());
    QVERIFY(f_->theme.prefs.value(GuardianReview::ratingPromptedKey).toBool());
    QVERIFY(shown->review()->usefulButton() && shown->review()->usefulButton()->isVisible());

    for (const auto& [tab, empty] : {std::pair{"Intentional", "No findings in this group."}, {"Fixed", "No findings in this group."}}) {
        shown->setTab(tab);
        QVERIFY(shown->cards().empty());
        QCOMPARE(shown->emptyLine()->text(), QString(empty));
    }
    // A later scan never offers the rating again.
    QTest::mouseClick(shown->checkButton(), Qt::LeftButton);
    QVERIFY(waitFor([&] { return !guardian().isScanning(); }));
    QVERIFY(!guardian().offersRating());
}

void GuardianReviewTest::decisionRecordedAndReopened() {
    auto shown = panel();
    scan(*shown);
    QVERIFY(!shown->cards().empty());
    QMenu* menu = shown->cards().front()->reviewMenu()->menu();
    QCOMPARE(menu->actions().size(), qsizetype(3));
    menu->actions().at(2)->trigger();  // "Dismiss finding"
    QApplication::processEvents();
    QVERIFY(shown->cards().empty());
    QCOMPARE(shown->emptyLine()->text(), QStringLiteral("No open continuity findings."));
    shown->setTab("Fixed");
    QVERIFY(shown->cards().empty());
    // A dismissed finding is listed under Intentional and not under Fixed; the label on its card
    // tells it from one marked intentional.
    shown->setTab("Intentional");
    QCOMPARE(shown->cards().size(), size_t(1));
    QCOMPARE(shown->cards().front()->decisionLabel()->text(), QStringLiteral("Dismissed"));

    // The decision is the core's: a fresh read brings it back.
    std::optional<std::exception_ptr> reloaded;
    // Reading from the library again replaces what the review holds in memory, so a decision kept
    // there alone would be lost here.
    guardian().reload(f_->model->library(), f_->bookId(), [&](std::exception_ptr e) { reloaded = e; });
    QVERIFY(waitFor([&] { return reloaded.has_value(); }));
    QVERIFY(!*reloaded);
    QCOMPARE(guardian().issues().front().decision, std::optional(quenbar::GuardianDecision::dismissed));

    // The card is fetched again instead of being kept from before, as the list is rebuilt when a
    // decision changes.
    QTest::mouseClick(shown->cards().front()->reopenButton(), Qt::LeftButton);
    QApplication::processEvents();
    QVERIFY(shown->cards().empty());
    shown->setTab("Open");
    QCOMPARE(shown->cards().size(), size_t(1));
    QVERIFY(shown->cards().front()->reviewMenu());
    // Read from the library without going through the review object. No decision means the finding
    // is open again.
    QCOMPARE(f_->library().storyAiWarnings(f_->bookId()).front().decision, std::nullopt);
}

void GuardianReviewTest::passageLinkRevealsItsSpan() {
    ChapterEditor editor(*f_->model, f_->theme.theme);
    editor.resize(900, 700);
    editor.show();
    auto shown = panel();
    scan(*shown);
    GuardianIssueCard* card = shown->cards().front();
    // The spy is in place before the click, so a signal sent early is not missed.
    QSignalSpy ended(card, &GuardianIssueCard::sourceOpened);
    QTest::mouseClick(card->passageLinks()[1], Qt::LeftButton);
    QVERIFY(ended.wait(10'000));
    QCOMPARE(f_->model->openChapterID(), std::optional(chapters_[2]));
    QCOMPARE(f_->model->screenId(), std::string(LibraryModel::draftScreenId));
    // The selection may come after the signal, once the editor has loaded the chapter, so it gets
    // a wait of its own.
    QVERIFY(waitFor([&] { return editor.proseEditor()->textView()->textCursor().hasSelection(); }));
    // The quote starts at offset 17, after "The storm broke. ", so this shows a real search and
    // not a jump to the chapter's start.
    QCOMPARE(editor.proseEditor()->textView()->textCursor().selectedText(), QStringLiteral("Mara has blue eyes."));
    QCOMPARE(f_->model->alert(), std::nullopt);

    // Once the quote is written away, the link alerts instead of jumping.
    f_->model->selectChapter(chapters_[0]);
    f_->library().librarySaveText(chapters_[2], "The storm broke. Her eyes were green.");
    QSignalSpy again(shown->cards().front(), &GuardianIssueCard::sourceOpened);
    QTest::mouseClick(shown->cards().front()->passageLinks()[1], Qt::LeftButton);
    // The signal marks the end of an attempt, successful or not: it arrives here too, along with
    // the alert.
    QVERIFY(again.wait(10'000));
    QCOMPARE(f_->model->alert(), std::optional<std::string>(GuardianIssueCard::changedText));
    QCOMPARE(f_->model->openChapterID(), std::optional(chapters_[0]));
}

void GuardianReviewTest::openFindingsMarkedInTheChapter() {
    ChapterEditor editor(*f_->model, f_->theme.theme);
    editor.resize(900, 700);
    editor.show();
    ChapterContinuity* continuity = editor.continuity();
    QVERIFY(!continuity->isVisible());
    QVERIFY(editor.proseEditor()->textView()->guardianHits().empty());

    auto shown = panel();
    scan(*shown);
    QVERIFY(continuity->isVisible());
    QCOMPARE(continuity->text(), QStringLiteral("Continuity (1)"));
    const auto& hits = editor.proseEditor()->textView()->guardianHits();
    QCOMPARE(hits.size(), size_t(1));  // the other source lies in another chapter
    QCOMPARE(hits.front().range.location, 0);
    // The quote opens the chapter, so the mark covers offset 0 and 19 characters.
    QCOMPARE(hits.front().range.length, int(QStringLiteral("Mara has grey eyes.").size()));

    // A click on the mark opens its card; one finding offers no next one.
    auto* view = editor.proseEditor()->textView();
    QTextCursor at(view->document());
    at.setPosition(3);
    // Position 3 lies inside "Mara" and so within the mark. The extra pixel puts the click just
    // right of the caret line, and cursorRect() is in viewport coordinates, so the viewport gets
    // the click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->cursorRect(at).center() + QPoint(1, 0));
    QVERIFY(continuity->guardianKey());
    QVERIFY(continuity->popover() && continuity->popoverCard());
    QVERIFY(!continuity->nextButton());

    // Deciding it from the popover drops it from the chapter and closes the popover.
    continuity->popoverCard()->decide(quenbar::GuardianDecision::fixed);
    QApplication::processEvents();
    QVERIFY(!continuity->guardianKey());
    QVERIFY(!continuity->isVisible());
    QVERIFY(view->guardianHits().empty());
    // One decision settles the whole finding, so the chapter with the other passage loses it as
    // well.
    QVERIFY(guardian().issuesInChapter(chapters_[2]).empty());

    // Reopened, it comes back through the top bar's button.
    guardian().decide(guardian().issues().front(), std::nullopt, f_->library(), f_->bookId());
    QCOMPARE(view->guardianHits().size(), size_t(1));
    QTest::mouseClick(continuity, Qt::LeftButton);
    QCOMPARE(continuity->guardianKey(), std::optional(QString::fromStdString(guardian().issues().front().key)));
}

void GuardianReviewTest::damagedDecisionsSetAside() {
    auto shown = panel();
    scan(*shown);
    const QString key = "ai.guardian.decisions:" + QString::fromStdString(f_->bookId());
    // Planted after the scan, so the report itself is sound and the next decision is the first to
    // meet the broken value.
    QCOMPARE(runSql(f_->libraryPath(), "INSERT OR REPLACE INTO app_setting(key, value) VALUES ('" + key + "', '{not json');"),
             QString());

    // The call that meets it refuses once and keeps the value beside its key.
    const auto issue = guardian().issues().front();
    guardian().decide(issue, quenbar::GuardianDecision::fixed, f_->library(), f_->bookId());
    QVERIFY(!guardian().message().isEmpty());
    QVERIFY(shown->messageLine()->isVisible());
    // The refused decision must not show in memory either, or the panel would disagree with the
    // library.
    QCOMPARE(guardian().issues().front().decision, std::nullopt);
    // The % covers whatever stands between "damaged-" and the book id, so the test doesn't depend
    // on that part.
    const QString kept = settings("ai.guardian.decisions.damaged-%:" + QString::fromStdString(f_->bookId()));
    QVERIFY2(kept.startsWith("ai.guardian.decisions.damaged-"), qPrintable(kept));
    QCOMPARE(runSql(f_->libraryPath(), "SELECT value FROM app_setting WHERE key = '" + kept + "';"), QStringLiteral("{not json"));

    // The next call starts from no decisions and records this one.
    guardian().decide(issue, quenbar::GuardianDecision::fixed, f_->library(), f_->bookId());
    QCOMPARE(guardian().message(), QString());
    QVERIFY(!shown->messageLine()->isVisible());
    QCOMPARE(f_->library().storyAiWarnings(f_->bookId()).front().decision, std::optional(quenbar::GuardianDecision::fixed));
}

void GuardianReviewTest::anotherBookDropsTheScan() {
    auto shown = panel();
    // Raised before the click, so the scan can't get a reply and is sure to be running when the
    // book changes.
    hold_ = true;
    QTest::mouseClick(shown->checkButton(), Qt::LeftButton);
    QVERIFY(guardian().isScanning());
    // The same book again keeps it running.
    guardian().selectBook(f_->bookId());
    QVERIFY(guardian().isScanning());
    // Kept by value, because bookId() names the new book after createBook().
    const std::string first = f_->bookId();
    f_->model->createBook("Another", "en");
    QVERIFY(f_->bookId() != first);
    QVERIFY(!guardian().isScanning());
    hold_ = false;
    // The held reply is now released. The pause gives it time to arrive, so the checks below would
    // catch a late result that sets a message or a report.
    QTest::qWait(300);
    QCOMPARE(guardian().message(), QString());
    QVERIFY(!guardian().hasReport());
    // Looked up under the first book's id, which is where a late save would land.
    QCOMPARE(f_->library().aiReportStored(first, GuardianReview::reportID), std::nullopt);
}

QTEST_MAIN(GuardianReviewTest)
#include "guardian_review_test.moc"
