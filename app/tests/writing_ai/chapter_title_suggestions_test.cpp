// Title ideas against a fake model server on 127.0.0.1: a fenced reply is read, its
// titles apply to a chapter that is not the open one, and a chapter renamed meanwhile
// refuses them; the reply reader's cases as a table.

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai/ChapterTitleSuggestions.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Opens title suggestion sheets on a two-chapter book and checks what they offer and what they do
// to the chapter, with a fake server that gives the same fenced reply to each request. `openFor()`
// builds a sheet from a chapter summary and waits until its request is over; the test then reads
// the message and choices or applies a title. The second chapter has text but is not open, while
// the first is open and empty, so one serves the successful cases and the other the refusal. The
// table of replies goes straight to `decodeTitles()` and needs no server.
std::string ollamaReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", content}}}}).toJson(QJsonDocument::Compact).toStdString();
}

// Three entries, the middle one with a blank title. The decoder returns all three, but the sheet
// offers two, with and without a rationale.
const QString fenced = QStringLiteral(
    "```json\n{\"titles\":[{\"title\":\"The Long Watch\",\"rationale\":\"The keeper waits.\"},"
    "{\"title\":\"  \"},{\"title\":\"Salt and Iron\",\"rationale\":null}]}\n```");

}  // namespace

class ChapterTitleSuggestionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    FakeHttpServer server_;
    std::unique_ptr<LibraryModel> model_;

    // Returns a copy of the current entry, so a sheet keeps the title it was opened with while a
    // later call sees a rename.
    quenbar::ChapterSummary chapter(std::size_t index) { return model_->chapters().at(index); }

    // Null means the sheet was still running after 20 seconds. A sheet that refuses without
    // sending anything also counts as finished.
    std::unique_ptr<ChapterTitleSuggestions> openFor(const quenbar::ChapterSummary& summary) {
        auto sheet = std::make_unique<ChapterTitleSuggestions>(summary, *model_);
        if (!QTest::qWaitFor([&] { return !sheet->running(); }, 20000)) return nullptr;
        return sheet;
    }

private slots:
    void initTestCase() {
        QVERIFY(icons::loadFont());
        server_.post("/api/chat", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(ollamaReply(fenced), "application/json");
        });
        server_.start();
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        model_->createBook("Book", "en");
        model_->addChapter();
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        model_->writingAI().setConfiguration(config);
        QCOMPARE(model_->chapters().size(), std::size_t(2));
        model_->library()->librarySaveText(chapter(1).id, "The keeper climbed the stairs at dusk.");
        // The text above was written past the model, so the list is reloaded before a test takes
        // summaries from it.
        model_->chapterList().reload();
        // The first chapter is the open one; the titles are for the second.
        model_->selectChapter(chapter(0).id);
    }

    void cleanup() {
        // The model uses the fixture's preferences and folder, so it has to go before the fixture.
        model_.reset();
        fixture_.reset();
    }

    void fencedTitlesApplyToAChapterThatIsNotOpen() {
        // Guards the setup: were the second chapter open, the test could not tell whether the
        // title goes to the sheet's chapter or to the open one.
        QVERIFY(model_->openChapterID() != chapter(1).id);
        auto sheet = openFor(chapter(1));
        QVERIFY(sheet);
        QCOMPARE(sheet->message(), QString());
        QCOMPARE(sheet->choices().size(), std::size_t(2));
        QCOMPARE(sheet->choices()[0].rationale, std::optional<QString>(QStringLiteral("The keeper waits.")));
        QCOMPARE(sheet->choices()[1].rationale, std::nullopt);
        // The last captured request must carry the second chapter's text although the editor has
        // the first one open.
        const QString sent = QString::fromStdString(server_.captured().back().body);
        QVERIFY(sent.contains(QStringLiteral("The keeper climbed the stairs at dusk.")));
        sheet->useTitle(sheet->choices()[0].title);
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(chapter(1).title, std::string("The Long Watch"));
    }

    void aRenamedChapterRefusesTheTitles() {
        auto sheet = openFor(chapter(1));
        QVERIFY(sheet);
        // The rename comes after the sheet took its summary, so the title it remembers no longer
        // matches and the suggestion is turned down.
        model_->renameChapter(chapter(1), "Renamed");
        sheet->useTitle(sheet->choices()[0].title);
        QCOMPARE(sheet->message(), QStringLiteral("The chapter changed. Close this window and request new titles."));
        QCOMPARE(chapter(1).title, std::string("Renamed"));
    }

    void anEmptyChapterShowsTheCoresRefusal() {
        const int sent = server_.count("/api/chat");
        auto sheet = openFor(chapter(0));
        QVERIFY(sheet);
        QCOMPARE(sheet->message(), QStringLiteral("Write some chapter text before suggesting titles."));
        // An unchanged count shows that the refusal came before any request was sent.
        QCOMPARE(server_.count("/api/chat"), sent);
    }

    void readingReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("titles");  // -1: not readable
        QString ten = QStringLiteral("{\"titles\":[");
        // The comma goes before each entry but the first: 0 gives `{"title":"T0"}`, 1 gives
        // `,{"title":"T1"}`.
        for (int i = 0; i < 10; ++i) ten += QStringLiteral("%1{\"title\":\"T%2\"}").arg(i ? "," : "").arg(i);
        ten += QStringLiteral("]}");
        QTest::newRow("fence naming a language") << fenced << 3;
        QTest::newRow("a lone fence") << QStringLiteral("```") << -1;
        // The JSON inside the fence is valid; the words in front of it are what make the reply
        // unreadable.
        QTest::newRow("words before the fence") << QStringLiteral("Here:\n```\n{\"titles\":[]}\n```") << -1;
        QTest::newRow("ten titles") << ten << 10;
        QTest::newRow("no list") << QStringLiteral("{\"titles\":{}}") << -1;
        QTest::newRow("a title that is not text") << QStringLiteral("{\"titles\":[{\"title\":3}]}") << -1;
    }
    void readingReplies() {
        QFETCH(QString, reply);
        QFETCH(int, titles);
        const auto decoded = ChapterTitleSuggestions::decodeTitles(reply);
        if (titles < 0) {
            // An unreadable reply comes back as text instead of a list, which is different from a
            // readable list with no titles.
            QVERIFY(std::holds_alternative<QString>(decoded));
        } else {
            QVERIFY(std::holds_alternative<std::vector<ChapterTitleSuggestions::TitleChoice>>(decoded));
            QCOMPARE(int(std::get<0>(decoded).size()), titles);
        }
    }
};

QTEST_MAIN(ChapterTitleSuggestionsTest)
#include "chapter_title_suggestions_test.moc"
