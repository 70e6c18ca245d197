// The book chat against a fake model server on 127.0.0.1: how long a question with its
// passage may be, a damaged stored conversation set aside with the chat working again,
// and answers whose Markdown is shown while only web and mail links open.

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include <quenbar/bindings.h>

#include "draft/CopilotSheet.h"
#include "draft/DraftSidePanel.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai/BookCopilot.h"
#include "writing_ai/CopilotBubble.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// One reply covers each case the bubble has to tell apart: bold text, a web link, a script link
// and a raw HTML tag.
const QString answer = QStringLiteral(
    "The **keeper** waits. See [the map](https://example.com/map), [nothing](javascript:alert(1)) and <img src=x>.");

// Builds the reply through QJsonDocument so that quotes or line breaks in the content are escaped
// instead of breaking the JSON.
std::string ollamaReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", content}}}}).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

// The desktop services call their handler by slot name, so this has to be a QObject with a slot
// that takes the URL.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class BookCopilotTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // Shared by all tests, so its request counts add up across them. Tests therefore take the
    // count before asking and compare with that, never with a fixed number.
    FakeHttpServer server_;
    std::unique_ptr<LibraryModel> model_;

    // Needs a selected book, since the optional is dereferenced. init() provides one by creating a
    // book; after selectBook(std::nullopt) this must not be called.
    std::string bookId() const { return *model_->selectedBookID(); }
    QString libraryPath() const { return fixture_->dir.filePath("library.sqlite"); }

    // The chat keeps to the book selected at this moment and works on the model by reference, so
    // it has to be gone before cleanup() resets the model. It is shown because one test looks for
    // visible bubbles.
    std::unique_ptr<BookCopilot> shownCopilot(const QString& excerpt = {}) {
        auto copilot = std::make_unique<BookCopilot>(*model_, bookId(), excerpt);
        copilot->resize(360, 560);
        copilot->show();
        return copilot;
    }
    // Runs the event loop until the chat is idle and gives false after 20 seconds. A question
    // refused at once is already idle, so this returns without waiting.
    static bool answeredAll(BookCopilot& copilot) {
        return QTest::qWaitFor([&] { return !copilot.running(); }, 20000);
    }

private slots:
    // Runs once, before the first init(), which needs the port of the started server.
    void initTestCase() {
        QVERIFY(icons::loadFont());
        server_.post("/api/chat", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(ollamaReply(answer), "application/json");
        });
        server_.start();
    }

    void init() {
        // The fixture comes first because the model takes its library path and preferences from
        // it.
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(libraryPath().toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr);
        model_->createBook("Book", "en");
        // The configuration is a local value: the changes reach the chat only through
        // setConfiguration below.
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        model_->writingAI().setConfiguration(config);
    }

    void cleanup() {
        // The reverse of init(): the model goes while the folder and preferences it was built on
        // still exist.
        model_.reset();
        fixture_.reset();
    }

    void theJoinedQuestionMustFit_data() {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("passage");
        QTest::addColumn<bool>("refused");
        // The joining line and the two quotation marks count: 33 characters.
        QTest::newRow("3,990 with a passage of 20") << 3990 << 20 << true;
        // 3,947 + 20 + 33 makes exactly 4,000, the longest that is sent, while the row above comes
        // to 4,043. Without a passage nothing is joined, so the question alone may use all 4,000.
        QTest::newRow("3,947 with a passage of 20") << 3947 << 20 << false;
        QTest::newRow("4,000 alone") << 4000 << 0 << false;
        QTest::newRow("4,001 alone") << 4001 << 0 << true;
    }
    void theJoinedQuestionMustFit() {
        QFETCH(int, question);
        QFETCH(int, passage);
        QFETCH(bool, refused);
        // A length of 0 gives an empty string, which stands for no passage.
        auto copilot = shownCopilot(QString(passage, u'p'));
        const QString asked = QString(question, u'q');
        copilot->setQuestion(asked);
        const int sent = server_.count("/api/chat");
        copilot->ask();
        QVERIFY(answeredAll(*copilot));
        // A refusal happens before any request and leaves both question and passage in place, so
        // the writer can shorten them without typing again.
        if (refused) {
            QCOMPARE(copilot->message(), QStringLiteral("Shorten the question or remove the selected passage."));
            QCOMPARE(server_.count("/api/chat"), sent);
            QCOMPARE(copilot->question(), asked);
            QCOMPARE(copilot->selectedExcerpt().size(), passage);
            QVERIFY(copilot->turns().empty());
        } else {
            // Once answered, both the question and its passage are cleared, so the next question
            // does not carry the old passage along.
            QCOMPARE(copilot->message(), QString());
            QCOMPARE(server_.count("/api/chat"), sent + 1);
            QCOMPARE(copilot->turns().size(), std::size_t(1));
            QCOMPARE(copilot->question(), QString());
            QCOMPARE(copilot->selectedExcerpt(), QString());
        }
    }

    void aDamagedConversationIsSetAsideAndTheChatWorksAgain() {
        const QString book = QString::fromStdString(bookId());
        // The row is written past the app, before the chat is opened. "[1]" is valid JSON but
        // holds a number where a turn belongs, so reading fails on the content and not on the
        // syntax. An empty result from the shell means the insert succeeded.
        QCOMPARE(runSql(libraryPath(), QStringLiteral("INSERT INTO app_setting(key, value) VALUES('ai.copilot:%1', '[1]')").arg(book)),
                 QString());
        auto copilot = shownCopilot();
        QVERIFY(QTest::qWaitFor([&] { return !copilot->message().isEmpty(); }, 5000));
        QCOMPARE(copilot->message(), QStringLiteral("This conversation could not be read."));
        QVERIFY(copilot->turns().empty());

        // The surrounding spaces and the line break must be trimmed, as the stored turn below
        // shows.
        copilot->setQuestion(QStringLiteral("  Who keeps the lamp?\n"));
        copilot->ask();
        QVERIFY(answeredAll(*copilot));
        QCOMPARE(copilot->message(), QString());
        QCOMPARE(copilot->turns().size(), std::size_t(1));
        QCOMPARE(copilot->turns()[0].question, std::string("Who keeps the lamp?"));
        // The damaged text is kept unchanged under another key instead of being overwritten. arg()
        // fills in only %1; the other percent sign stays as the LIKE wildcard for the varying part
        // of the key.
        QCOMPARE(runSql(libraryPath(),
                        QStringLiteral("SELECT value FROM app_setting WHERE key LIKE 'ai.copilot.damaged-%:%1'").arg(book)),
                 QStringLiteral("[1]"));
        // A chat opened afresh shows the new conversation, not the refusal.
        auto again = shownCopilot();
        QCOMPARE(again->turns().size(), std::size_t(1));
        QCOMPARE(again->message(), QString());
    }

    void answersShowTheirMarkdownAndOpenOnlyWebLinks() {
        auto copilot = shownCopilot();
        copilot->setQuestion(QStringLiteral("Where is the map?"));
        copilot->ask();
        QVERIFY(answeredAll(*copilot));
        CopilotBubble* shown = nullptr;
        // The bubble may appear after the chat turns idle, so the search is repeated. Question
        // bubbles and hidden ones are passed over.
        QVERIFY(QTest::qWaitFor([&] {
            for (auto* bubble : copilot->findChildren<CopilotBubble*>())
                if (bubble->kind() == CopilotBubble::Kind::answer && bubble->isVisible()) shown = bubble;
            return shown != nullptr;
        }));
        const QString html = shown->label()->text();
        QVERIFY(html.contains(QStringLiteral("font-weight")));
        // The tag has to arrive as escaped text; unescaped, the label would treat it as an image.
        QVERIFY(html.contains(QStringLiteral("&lt;img src=x&gt;")));
        QVERIFY(!html.contains(QStringLiteral("**")));

        LinkRecorder recorder;
        // Both schemes are caught, so a script link that slipped through would be recorded here
        // and fail the test instead of going to the desktop.
        for (const char* scheme : {"https", "javascript"}) QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        emit shown->label()->linkActivated(QStringLiteral("javascript:alert(1)"));
        emit shown->label()->linkActivated(QStringLiteral("https://example.com/map"));
        // The handlers are removed before the comparison because a failing QCOMPARE returns at
        // once, and the recorder is a local that must not stay registered.
        for (const char* scheme : {"https", "javascript"}) QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/map"))});
    }

    void aBlankQuestionSendsNothing() {
        auto copilot = shownCopilot();
        copilot->setQuestion(QStringLiteral(" \n\t "));
        const int sent = server_.count("/api/chat");
        copilot->ask();
        // No waiting is needed: a blank question must not start a request at all, so the chat is
        // idle as soon as ask() returns.
        QVERIFY(!copilot->running());
        QCOMPARE(copilot->message(), QString());
        QCOMPARE(server_.count("/api/chat"), sent);
        QVERIFY(!copilot->findChild<QWidget*>(QStringLiteral("copilot-send"))->isEnabled());
    }

    void theSidePanelHoldsTheChatOfTheSelectedBook() {
        DraftSidePanel panel(*model_, quenbar::RailPanel::copilot);
        QVERIFY(DraftSidePanel::offers(quenbar::RailPanel::copilot));
        QVERIFY(panel.copilot());
        QCOMPARE(panel.copilot()->bookId(), bookId());
        QCOMPARE(panel.copilot()->selectedExcerpt(), QString());
        model_->createBook("Second", "en");
        QVERIFY(panel.copilot());
        // bookId() now gives the second book, so this checks that the open panel moved to it
        // without being rebuilt by the test.
        QCOMPARE(panel.copilot()->bookId(), bookId());
        model_->selectBook(std::nullopt);
        // With no book selected the chat is removed altogether, and copilot() gives null.
        QVERIFY(!panel.copilot());
    }

    void theSheetAttachesTheFirst1500CharactersOfASelection() {
        // Of 1,600 characters the last 100 are dropped; the sheet shortens a long selection
        // instead of refusing it.
        CopilotSheet fromSelection(*model_, QString(1600, u'a'));
        QCOMPARE(fromSelection.copilot()->selectedExcerpt(), QString(1500, u'a'));
        CopilotSheet fromFocusMode(*model_, QString());
        QCOMPARE(fromFocusMode.copilot()->selectedExcerpt(), QString());
        model_->selectBook(std::nullopt);
        CopilotSheet withoutBook(*model_, QStringLiteral("words"));
        QVERIFY(!withoutBook.copilot());
    }
};

QTEST_MAIN(BookCopilotTest)
#include "book_copilot_test.moc"
