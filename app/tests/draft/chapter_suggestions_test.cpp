// The chapter editor's ghost-text suggestions against a fake Ollama on 127.0.0.1: the
// options follow the writing-AI settings, an asked-for suggestion comes back filtered,
// a failing model shows its message in the row under the editor until "Dismiss", and
// the status line names the waiting states only.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>

#include "InlineCompletion.h"
#include "ProseTextView.h"
#include "controls/ButtonStyles.h"
#include "draft/ChapterSuggestions.h"
#include "draft/CreditsPause.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::editor::CompletionDisplay;
using quenbar::editor::InlineCompletion;
using quenbar::editor::ProseTextView;

// Each test gets a fresh library, page and suggestion row, while one fake server runs for the
// whole class. Tests therefore compare request counts with an earlier reading instead of expecting
// absolute numbers.
class ChapterSuggestionsTest : public QObject {
    Q_OBJECT

    FakeHttpServer server_;
    // Atomic because the server's handler reads it on a thread of its own while the test sets it.
    std::atomic<bool> failing_{false};
    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    std::unique_ptr<QWidget> page_;
    // The page owns the view and the row as their parent, so both pointers are dead once page_ is
    // reset, until init sets them again.
    ProseTextView* view_ = nullptr;
    ChapterSuggestions* row_ = nullptr;

    // Starts from the current configuration and changes only what the tests depend on. With
    // automatic off, a request goes out when a test asks for one and not because text was typed.
    void useOllama(bool autocomplete) {
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        config.autocomplete = autocomplete;
        config.automatic = false;
        config.delay = 1200;
        model_->writingAI().setConfiguration(config);
    }

private slots:
    void initTestCase() {
        QVERIFY(icons::loadFont());
        server_.post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
            // The flag is read on each request, so a test can switch to failure after the server
            // has started.
            if (failing_) {
                res.status = 500;
                res.set_content(R"({"error":"unwell"})", "application/json");
                return;
            }
            const QJsonObject reply{{"message", QJsonObject{{"content", QStringLiteral(" and the rain kept on.")}}}};
            res.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        });
        server_.start();
    }

    void init() {
        failing_ = false;
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        model_->createBook("Book", "en");
        // The editor page needs an open chapter, so setup waits up to ten seconds for the new
        // book's chapter to be selected.
        QVERIFY(QTest::qWaitFor([&] { return model_->selectedChapter().has_value(); }, 10'000));
        page_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page_.get());
        view_ = new ProseTextView(page_.get());
        column->addWidget(view_);
        // The row takes the pause by reference, so the pause is created first, and the page owns
        // both.
        auto* pause = new CreditsPause(*model_, page_.get());
        row_ = new ChapterSuggestions(*model_, *pause, *view_, page_.get());
        column->addWidget(row_);
        page_->resize(700, 400);
        page_->show();
        view_->setFocus();
        // The sentence stops without a full stop, so the canned reply, which starts with a space,
        // reads on from it.
        view_->insertText(QStringLiteral("The old house stood quiet at the end of the lane"));
    }

    void cleanup() {
        // Order matters: the page's widgets hold references to the model, and the model uses the
        // fixture's preferences and the database file in its folder.
        page_.reset();
        model_.reset();
        fixture_.reset();
    }

    void theOptionsFollowTheSettings() {
        InlineCompletion& completion = InlineCompletion::of(*view_);
        QVERIFY(!completion.options().enabled);
        useOllama(false);
        // Turning the writing AI on is not enough; the options stay disabled while autocomplete
        // itself is off.
        QVERIFY(!completion.options().enabled);
        useOllama(true);
        // The three values are the ones useOllama set: autocomplete on, automatic off, a delay of
        // 1200. The same completion object shows them, so a change of settings reaches a view that
        // is already open.
        QCOMPARE(completion.options(), (quenbar::editor::CompletionOptions{true, false, 1200}));
    }

    void anAskedForSuggestionComesBackFromTheModel() {
        useOllama(true);
        const int before = server_.count("/api/chat");
        InlineCompletion& completion = InlineCompletion::of(*view_);
        completion.request(true);
        QTRY_COMPARE_WITH_TIMEOUT(completion.display().kind, CompletionDisplay::Kind::suggestion, 15'000);
        QCOMPARE(completion.display().text, QStringLiteral(" and the rain kept on."));
        // Exactly one request for one asked-for suggestion; a repeat or an automatic extra would
        // raise the count further.
        QCOMPARE(server_.count("/api/chat"), before + 1);
        // The row is for messages, so a successful suggestion leaves it hidden.
        QVERIFY(!row_->isVisible());
        // Taking the page down while the suggestion shows reports once more, harmlessly.
        page_.reset();
    }

    void aFailureShowsItsMessageUntilDismissed() {
        useOllama(true);
        // Set before the request, since the handler decides on its answer when the request
        // arrives.
        failing_ = true;
        InlineCompletion::of(*view_).request(true);
        QTRY_VERIFY_WITH_TIMEOUT(row_->isVisible(), 15'000);
        StyledButton* dismiss = nullptr;
        for (auto* button : row_->findChildren<StyledButton*>())
            if (button->text() == QStringLiteral("Dismiss")) dismiss = button;
        // Stops the test here if no button carries that text, before the pointer is used.
        QVERIFY(dismiss);
        dismiss->click();
        QTRY_VERIFY(!row_->isVisible());
    }

    void theStatusLineNamesOnlyTheWaitingStates() {
        QCOMPARE(ChapterSuggestions::statusText({CompletionDisplay::Kind::waiting, {}}),
                 std::optional<QString>(QStringLiteral("Asking your model…")));
        QCOMPARE(ChapterSuggestions::statusText({CompletionDisplay::Kind::stopping, {}}),
                 std::optional<QString>(QStringLiteral("Stopping the last suggestion…")));
        // Idle, a message and a suggestion all give no status text. A message has its place in the
        // row instead.
        for (const auto& display : {CompletionDisplay::idle(), CompletionDisplay::message(QStringLiteral("x")),
                                    CompletionDisplay::suggestion(QStringLiteral("y"))})
            QCOMPARE(ChapterSuggestions::statusText(display), std::nullopt);
    }
};

QTEST_MAIN(ChapterSuggestionsTest)
#include "chapter_suggestions_test.moc"
