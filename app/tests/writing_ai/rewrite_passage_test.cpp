// The passage rewrite against a fake model server on 127.0.0.1: the suggestion replaces
// the selection through the editor's typing path as one undo step, and a passage edited
// after the sheet opened is refused with the sheet's own message.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCursor>
#include <QtTest>

#include "ProseEditor.h"
#include "draft/ChapterEditor.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai/RewritePassage.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::editor::ProseTextView;

namespace {

// Going through QJsonDocument rather than joining strings escapes the line breaks in replies such
// as " \n ", which would otherwise make the body invalid JSON.
std::string ollamaReply(const std::string& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromStdString(content)}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

const QString text = QStringLiteral("The rain fell very heavily on the roof all night long.");
// "The " takes positions 0 to 3, so the passage begins at 4 and ends at 4 + 22 = 26, before the
// space ahead of "on". A change to the text means counting both numbers again, and start + 5 in
// the edited-passage test too.
const int start = 4;              // "rain fell very heavily"
const int length = 22;

}  // namespace

// The tests share one fake server but not the library: init builds a new model, editor and text
// for each test, while the server keeps running and goes on recording requests. openSheet selects
// the passage and builds the sheet from that selection, suggestAndWait runs the request to its
// end, and replaceSelection writes the answer back. Requests pile up from test to test, so a check
// that nothing was sent compares with a count taken just before.
class RewritePassageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    FakeHttpServer server_;
    // The padding lets a test see that the sheet trims what it receives. init does not reset this
    // field, so a test that changes it puts it back for the next one.
    std::string reply_ = "  rain hammered  \n";
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<ChapterEditor> screen_;

    ProseTextView& view() { return *screen_->proseEditor()->textView(); }

    // The first setPosition moves the anchor as well; the second keeps it and so stretches the
    // selection. With a count of 0 both ends meet and only a caret is left, which the last test
    // uses as "no selection".
    void select(int from, int count) {
        QTextCursor cursor(view().document());
        cursor.setPosition(from);
        cursor.setPosition(from + count, QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
    }

    // Selects the passage again on each call, so a caret moved by an earlier step does no harm.
    // Null means the selection gave no passage, so callers check the pointer before using it.
    std::unique_ptr<RewritePassage> openSheet() {
        select(start, length);
        const auto passage = SelectedPassage::fromSelection(*model_, &view());
        if (!passage) return nullptr;
        return std::make_unique<RewritePassage>(*passage, *model_);
    }

    // True means the sheet stopped running within 20 seconds, not that a suggestion came. A
    // refusal that starts no request also returns true, so callers look at reply() or message()
    // next.
    bool suggestAndWait(RewritePassage& sheet) {
        sheet.suggest();
        return QTest::qWaitFor([&] { return !sheet.running(); }, 20000);
    }

private slots:
    void initTestCase() {
        QVERIFY(icons::loadFont());
        // The handler reads reply_ when a request arrives, so a test can change the answer without
        // registering the route again.
        server_.post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(ollamaReply(reply_), "application/json");
        });
        server_.start();
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        // The last argument is how the model gets a chapter's document by its id; here it reads
        // straight from the library.
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        model_->createBook("Book", "en");
        // The configuration is edited as a copy and takes effect with setConfiguration. The port
        // sends the Ollama requests to the fake server instead of an Ollama that may be running on
        // this computer.
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        model_->writingAI().setConfiguration(config);
        screen_ = std::make_unique<ChapterEditor>(*model_, fixture_->theme);
        screen_->resize(900, 600);
        screen_->show();
        view().setFocus();
        view().insertText(text);
    }

    // Taken down in the reverse order of init: the editor was built on the model, and the model on
    // the fixture's folder and preferences.
    void cleanup() {
        screen_.reset();
        model_.reset();
        fixture_.reset();
    }

    void theSuggestionReplacesTheSelection() {
        auto sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(suggestAndWait(*sheet));
        QCOMPARE(sheet->reply(), QStringLiteral("rain hammered"));
        // The last captured body belongs to this test's request. No intent was set, so "more
        // concise" comes from the one the sheet starts with.
        const QString sent = QString::fromStdString(server_.captured().back().body);
        QVERIFY(sent.contains(QStringLiteral("rain fell very heavily")));
        QVERIFY(sent.contains(QStringLiteral("more concise")));
        sheet->replaceSelection();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(view().document()->toPlainText(), QStringLiteral("The rain hammered on the roof all night long."));
        // A single undo has to bring back the whole text. If removing and inserting were two
        // steps, the passage would still be missing here; if the replacement joined the typing
        // done in init, that text would go too.
        view().undo();
        QCOMPARE(view().document()->toPlainText(), text);
    }

    void anEditedPassageIsRefused() {
        auto sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(suggestAndWait(*sheet));
        // The writer types inside the passage while the sheet is open.
        QTextCursor cursor(view().document());
        // Position 4 + 5 = 9 is just before the "f" of "fell", well inside the passage, so the
        // typed letter gives "rain xfell". The suggestion is already in, so the refusal can only
        // concern the changed text.
        cursor.setPosition(start + 5);
        view().setTextCursor(cursor);
        view().insertText(QStringLiteral("x"));
        sheet->replaceSelection();
        QCOMPARE(sheet->message(),
                 QStringLiteral("The original selection changed. Close this window and select the passage again."));
        QVERIFY(sheet->isVisible() || sheet->result() != int(QDialog::Accepted));
        // The refused replacement leaves the writer's own edit in place.
        QVERIFY(view().document()->toPlainText().contains(QStringLiteral("rain xfell")));
    }

    // Outside credits the button waits for nothing but a custom instruction; the connection
    // says what it cannot serve. With credits it waits for the prices as well.
    void theRequestButtonFollowsTheRequestRule() {
        auto sheet = openSheet();
        QVERIFY(sheet);
        auto* request = sheet->findChild<QWidget*>(QStringLiteral("rewrite-request"));
        QVERIFY(request && request->isEnabled());
        sheet->setIntent(QStringLiteral("custom"));
        // A space and a line break count as no instruction, though the string is not empty.
        sheet->setInstruction(QStringLiteral(" \n "));
        QVERIFY(!request->isEnabled());
        sheet->setInstruction(QStringLiteral("Make it rhyme"));
        QVERIFY(request->isEnabled());

        // Writing AI is switched off under an open sheet. The button stays enabled, and the
        // refusal comes as a message from suggest(), with the request count unchanged.
        WritingConfiguration off = model_->writingAI().configuration();
        off.enabled = false;
        model_->writingAI().setConfiguration(off);
        QVERIFY(request->isEnabled());
        const int sent = server_.count("/api/chat");
        QVERIFY(suggestAndWait(*sheet));
        QCOMPARE(sheet->message(), QStringLiteral("Turn on writing AI in AI settings."));
        QCOMPARE(server_.count("/api/chat"), sent);

        // Credits without an account: the prices never come, so nothing may start.
        model_->writingAI().useCredits(true);
        auto credits = openSheet();
        QVERIFY(credits);
        auto* creditRequest = credits->findChild<QWidget*>(QStringLiteral("rewrite-request"));
        QVERIFY(!creditRequest->isEnabled());
        // Calling suggest() directly goes past the disabled button, so the method must hold back
        // by itself. It does so silently: nothing runs and no message appears.
        credits->suggest();
        QVERIFY(!credits->running());
        QVERIFY(credits->message().isEmpty());
    }

    void emptyRepliesAndCoreRefusals() {
        reply_ = " \n ";
        auto sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(suggestAndWait(*sheet));
        // The core reads the local server's reply and refuses a blank answer itself.
        QCOMPARE(sheet->message(), QStringLiteral("The model returned no usable text. Try again or choose a different model."));
        QVERIFY(sheet->reply().isEmpty());
        reply_ = "  rain hammered  \n";
        // A blank custom instruction: the core's own refusal, nothing sent.
        const int sent = server_.count("/api/chat");
        sheet->setIntent(QStringLiteral("custom"));
        sheet->setInstruction(QStringLiteral("   "));
        QVERIFY(suggestAndWait(*sheet));
        QCOMPARE(sheet->message(), QStringLiteral("Enter between one and 1500 characters."));
        QCOMPARE(server_.count("/api/chat"), sent);
        // No selection, no sheet.
        select(3, 0);
        QVERIFY(!SelectedPassage::fromSelection(*model_, &view()));
    }
};

QTEST_MAIN(RewritePassageTest)
#include "rewrite_passage_test.moc"
