// The story-bible scan sheet against a fake Ollama on 127.0.0.1: a quick scan reads the
// core's sample, a stopped full scan resumes with the passages left, the suggestions can
// be added with their facts or dismissed, and a suggestion whose sentence was rewritten
// is refused and kept.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

#include "bible/ScanSuggestionCard.h"
#include "bible/StoryBibleScan.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The content is itself JSON text carried as a string, so its quotes are escaped here and the
// receiver parses twice: first the envelope, then message.content.
std::string ollamaReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", content}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// The evidence and the quote in elaraReply() are exact pieces of this text. Change one and the
// other has to follow, or the suggestion no longer points at a sentence in the chapter.
const QString elara = QStringLiteral(
    "Elara walked into Thornwood Forest at dawn. She was twenty-nine years old and carried the Amulet of Dusk.");

QString elaraReply() {
    return QStringLiteral(R"({"entities": [{"type": "character", "name": "Elara",
        "evidence": "Elara walked into Thornwood Forest at dawn.",
        "attributes": [{"attribute": "age", "value": "29", "quote": "twenty-nine years old"}]}]})");
}

}  // namespace

// One fake server serves the whole class, while the library and its model are new for each test. A
// test writes passages with makeBook(), waits for a plan in openSheet(), and runs scan(); the
// handler answers each request with reply_, and sentChapters() works out from the captured bodies
// which passages went out. The handler runs off the test's thread, so what both sides touch is
// either atomic or guarded by mutex_.
class StoryBibleScanTest : public QObject {
    Q_OBJECT

    FakeHttpServer server_;
    // Guards reply_, which the tests set while the handler may be reading it.
    std::mutex mutex_;
    QString reply_ = QStringLiteral(R"({"entities": []})");
    // Holds every reply back until released, so a scan can be stopped mid-way.
    std::atomic<int> allowed_{1 << 20};
    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    // In book order, so an index here equals the number in the "Passage N" texts.
    std::vector<std::string> chapters_;
    // Counts calls of the callback handed to the sheet: one after an add or a dismissal, none
    // after a refusal.
    int updates_ = 0;
    // Requests before this one belong to earlier steps.
    std::size_t seen_ = 0;

    LibraryModel::Library& library() { return *model_->library(); }
    const std::string& book() { return *model_->selectedBookID(); }

    // The open chapter takes the first text.
    void makeBook(const std::vector<QString>& texts) {
        // A new book already has an open chapter, so only texts from index 1 on need a new one.
        // Three texts give that chapter plus "Chapter 2" and "Chapter 3", each added with the id
        // of the one before it to keep the book in the order of the vector.
        chapters_ = {*model_->openChapterID()};
        for (std::size_t i = 1; i < texts.size(); ++i)
            chapters_.push_back(library().libraryAddChapter(book(), "Chapter " + std::to_string(i + 1), chapters_.back()).id);
        for (std::size_t i = 0; i < texts.size(); ++i) library().librarySaveText(chapters_[i], texts[i].toStdString());
    }
    // The chapter index each sent passage came from, by its text.
    std::vector<int> sentChapters() {
        std::vector<int> out;
        const auto captured = server_.captured();
        for (std::size_t n = seen_; n < captured.size(); ++n) {
            const auto& request = captured[n];
            if (request.path != "/api/chat") continue;
            const QString body = QString::fromStdString(request.body);
            // The words after the number keep indexes apart: "Passage 1 of" does not occur in
            // "Passage 11 of". A request adds at most one index, and one with no such text adds
            // none.
            for (int i = int(chapters_.size()) - 1; i >= 0; --i)
                if (body.contains(QStringLiteral("Passage %1 of the book.").arg(i))) {
                    out.push_back(i);
                    break;
                }
        }
        return out;
    }
    // The plan arrives some time after the sheet is shown. A null result means none came within 20
    // seconds, so callers check the pointer before using it.
    std::unique_ptr<StoryBibleScan> openSheet() {
        auto sheet = std::make_unique<StoryBibleScan>(*model_, book(), [this] { ++updates_; });
        sheet->show();
        if (!QTest::qWaitFor([&] { return sheet->displayedPlan() != nullptr; }, 20000)) return nullptr;
        return sheet;
    }
    // True only says that the run has ended, not that it went well; the callers look at the
    // status, the plan or the suggestions for that. False means it was still running after 30
    // seconds.
    bool scan(StoryBibleScan& sheet) {
        sheet.startScan();
        return QTest::qWaitFor([&] { return !sheet.running(); }, 30000);
    }

private slots:
    // Runs once before the first init(), which needs the port of a server that has already
    // started.
    void initTestCase() {
        // The wait happens on the server's side, leaving the test's event loop free to run the
        // sheet. reply_ is read only after the wait, so a held request is answered with the text
        // in force when it is let go.
        server_.post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
            while (allowed_.load() <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Each answer uses up one permit: with allowed_ at 3 and requests coming one after
            // another, three are answered and the fourth waits.
            --allowed_;
            std::lock_guard lock(mutex_);
            res.set_content(ollamaReply(reply_), "application/json");
        });
        server_.start();
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs,
                                                std::nullopt, nullptr, nullptr);
        model_->createBook("Book", "en");
        // The configuration is a copy; nothing changes in the model until it is handed back
        // through setConfiguration().
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("llama3"));
        config.setPort(quint16(server_.port()));
        model_->writingAI().setConfiguration(config);
        // The server keeps its captured requests across tests, so counting starts after those
        // already there.
        seen_ = server_.captured().size();
        allowed_ = 1 << 20;
        updates_ = 0;
        std::lock_guard lock(mutex_);
        reply_ = QStringLiteral(R"({"entities": []})");
    }

    void cleanup() {
        // Lets go of a handler still waiting for a permit before the model is torn down. The model
        // goes before the fixture, whose directory holds its library file.
        allowed_ = 1 << 20;
        model_.reset();
        fixture_.reset();
    }

    void aQuickScanReadsTheSampleOfTheBook() {
        std::vector<QString> texts;
        for (int i = 0; i < 22; ++i) texts.push_back(QStringLiteral("Passage %1 of the book.").arg(i));
        makeBook(texts);
        auto sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->displayedPlan()->totalPassages, 8);
        QCOMPARE(sheet->scanButtonText(), QStringLiteral("Scan manuscript"));
        QVERIFY(sheet->coverageText().startsWith(QStringLiteral("8 passages · about ")));
        // Only the start and the end of the line are pinned; the token estimate between them is
        // left open.
        QVERIFY(sheet->coverageText().endsWith(QStringLiteral(" manuscript tokens · Ollama")));
        QVERIFY(scan(*sheet));
        // Eight of the 22 passages, three apart, from the first to the last: 7 steps of 3 make 21.
        QCOMPARE(sentChapters(), (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21}));
        QCOMPARE(sheet->status(), QStringLiteral("Scanned 8 passages. 0 suggestions await review."));
        // A quick scan keeps no progress: the same sample again, the same button.
        QCOMPARE(sheet->scanButtonText(), QStringLiteral("Scan manuscript"));
        QCOMPARE(sheet->displayedPlan()->passages.size(), std::size_t(8));
    }

    void inArabicTheCoverageLineReadsItsPluralsInArabicDigits() {
        std::vector<QString> texts;
        for (int i = 0; i < 22; ++i) texts.push_back(QStringLiteral("Passage %1 of the book.").arg(i));
        makeBook(texts);
        quenbar::bindings::setInterfaceLanguage("ar");
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        auto sheet = openSheet();
        const QString coverage = sheet ? sheet->coverageText() : QString();
        // The interface language and the default locale belong to the whole process. They are put
        // back before the first check, because a failing QVERIFY leaves the function and later
        // tests would then run in Arabic.
        quenbar::bindings::setInterfaceLanguage("en");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(sheet);
        QVERIFY2(!coverage.contains(QStringLiteral("plural")), qPrintable(coverage));
        // U+0668 is the Arabic-Indic digit eight, for the 8 sampled passages; the next check rules
        // out Western digits anywhere in the line.
        QVERIFY2(coverage.contains(QStringLiteral("\u0668")), qPrintable(coverage));
        QVERIFY2(!coverage.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(coverage));
    }

    void aStoppedFullScanResumesWithWhatIsLeft() {
        std::vector<QString> texts;
        for (int i = 0; i < 10; ++i) texts.push_back(QStringLiteral("Passage %1 of the book.").arg(i));
        makeBook(texts);
        auto sheet = openSheet();
        QVERIFY(sheet);
        sheet->setFull(true);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->displayedPlan(), 20000);
        QCOMPARE(sheet->displayedPlan()->totalPassages, 10);
        allowed_ = 3;
        sheet->startScan();
        // Three permits leave 10 - 3 = 7 passages. The scan cannot get further while the next
        // answer is held back, so stopScan() is sure to meet an unfinished run.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->displayedPlan()->passages.size(), std::size_t(7), 20000);
        sheet->stopScan();
        QCOMPARE(sheet->status(), QStringLiteral("Scan stopped. Completed suggestions are available below."));
        QVERIFY(sheet->coverageText().startsWith(QStringLiteral("3 of 10 passages scanned · about ")));
        QCOMPARE(sheet->scanButtonText(), QStringLiteral("Resume scan"));
        allowed_ = 1 << 20;

        // A new sheet finds the progress the core kept for this model.
        sheet.reset();
        // Drops the requests of the stopped run from the count, so the list below shows only what
        // the resumed scan sent.
        seen_ = server_.captured().size();
        sheet = openSheet();
        QVERIFY(sheet);
        sheet->setFull(true);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->displayedPlan(), 20000);
        QCOMPARE(sheet->scanButtonText(), QStringLiteral("Resume scan"));
        QVERIFY(scan(*sheet));
        // Passages 0 to 2 were answered before the stop. Passage 3 was not, so it counts as left
        // and goes out with the rest.
        QCOMPARE(sentChapters(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(sheet->coverageText(), QStringLiteral("Full scan is up to date."));
        QVERIFY(!sheet->canScan());

        // Another model starts from the first passage; settings changed mid-run end it.
        WritingConfiguration other = model_->writingAI().configuration();
        other.setModel(QStringLiteral("mistral"));
        model_->writingAI().setConfiguration(other);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->displayedPlan(), 20000);
        QCOMPARE(sheet->displayedPlan()->passages.size(), std::size_t(10));
        // With no permits the first request stays unanswered, so the run is certainly still going
        // when the settings change.
        allowed_ = 0;
        sheet->startScan();
        QVERIFY(sheet->running());
        // Only the delay differs; the service and the model stay the same, and the run ends all
        // the same.
        other.delay = 900;
        model_->writingAI().setConfiguration(other);
        QVERIFY(!sheet->running());
        QCOMPARE(sheet->status(), QStringLiteral("Writing AI settings changed. Start a new scan with the current provider."));
        allowed_ = 1 << 20;
    }

    void suggestionsAreAddedWithTheirFactsOrRefused() {
        makeBook({elara, QStringLiteral("Thornwood Forest was quiet.")});
        {
            std::lock_guard lock(mutex_);
            reply_ = elaraReply();
        }
        auto sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(scan(*sheet));
        // Both passages get the same reply about Elara, yet one suggestion results. Its evidence
        // sentence stands only in the first chapter, whose title the card then shows.
        QCOMPARE(sheet->proposals().size(), std::size_t(1));
        QCOMPARE(sheet->status(), QStringLiteral("Scanned 2 passages. 1 suggestions await review."));
        auto cards = sheet->cards();
        QCOMPARE(cards.size(), std::size_t(1));
        QCOMPARE(ScanSuggestionCard::kindLine(sheet->proposals()[0]),
                 QStringLiteral("Character · ") + QString::fromStdString(library().libraryChapterRows(book())[0].title));

        // The sentence is rewritten: adding is refused and the suggestion stays.
        library().librarySaveText(chapters_[0], "Elara ran into Thornwood Forest at dusk.");
        // setText() does not emit textEdited, which QLineEdit keeps for edits by the user, so the
        // signal is sent by hand to make the name count as typed.
        cards[0]->nameField()->setText(QStringLiteral("Elara Vance"));
        emit cards[0]->nameField()->textEdited(QStringLiteral("Elara Vance"));
        cards[0]->addButton()->click();
        QTRY_COMPARE(sheet->status(),
                     QStringLiteral("The source passage changed. Review the current text before adding the entry manually."));
        QCOMPARE(sheet->proposals().size(), std::size_t(1));
        // The cards are fetched again after the refusal, and the typed name must still be there.
        QCOMPARE(sheet->cards()[0]->nameField()->text(), QStringLiteral("Elara Vance"));
        QCOMPARE(updates_, 0);

        // Back as it was, the typed name and the facts become the entry.
        library().librarySaveText(chapters_[0], elara.toStdString());
        sheet->cards()[0]->addButton()->click();
        QTRY_VERIFY(sheet->proposals().empty());
        QCOMPARE(updates_, 1);
        QCOMPARE(sheet->cards().size(), std::size_t(0));
        // Read from the library file by SQL, past the model: the typed name instead of "Elara",
        // the type, and the age from the suggestion's attribute.
        const QString sql = runSql(fixture_->dir.filePath("library.sqlite"),
                                   "SELECT name || '|' || type || '|' || json_extract(data, '$.age') FROM story_bible_entry");
        QCOMPARE(sql, QStringLiteral("Elara Vance|character|29"));
    }

    void dismissingRemovesTheCard() {
        makeBook({elara});
        {
            std::lock_guard lock(mutex_);
            reply_ = elaraReply();
        }
        auto sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(scan(*sheet));
        QCOMPARE(sheet->cards().size(), std::size_t(1));
        sheet->cards()[0]->dismissButton()->click();
        QTRY_VERIFY(sheet->proposals().empty());
        // A dismissal calls the callback too, although no entry is written.
        QCOMPARE(updates_, 1);
        QCOMPARE(runSql(fixture_->dir.filePath("library.sqlite"), "SELECT count(*) FROM story_bible_entry"),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(StoryBibleScanTest)
#include "story_bible_scan_test.moc"
