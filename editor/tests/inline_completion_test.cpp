// Ghost-text completion against a fake fetch: when a request goes out and with which
// context, what Tab, Right Arrow and typing take, answers that arrive too late, and
// the actions a screen reader offers on a shown suggestion.
#include <QAccessible>
#include <QTest>
#include <QTextCursor>

#include <quenbar/bindings.h>

#include "InlineCompletion.h"
#include "ProseTextView.h"

using namespace quenbar;
using namespace quenbar::editor;

namespace {

// Empty text gives a paragraph without runs, not one holding an empty run, so {""} loads as a
// truly empty paragraph.
DocBlock para(const std::string& text) {
    std::vector<TextRun> runs;
    if (!text.empty()) runs.push_back(TextRun{text, {}});
    return DocBlock{BlockType{BlockType::paragraph{}}, {}, runs};
}

// Drives a real view and its completion while standing in for the model. The fetch records the
// context and parks the callback, the test moves the caret or presses keys, and answer() completes
// the request when the test chooses. Results show up in the view's text, in the completion's state
// and in the list of reported displays.
struct Fixture {
    ProseTextView view;
    // Must stay below view: members are initialised in declaration order and this one is obtained
    // from the view.
    InlineCompletion& completion = InlineCompletion::of(view);
    QStringList contexts;
    // One slot for the callback of the latest fetch. It stays filled after a cancel, which is how
    // a test can deliver an answer that comes too late.
    InlineCompletion::Done pending;
    int cancels = 0;
    QList<CompletionDisplay> shown;

    explicit Fixture(const std::vector<std::string>& paragraphs, bool automatic = true) {
        view.resize(600, 400);
        Document document;
        for (const auto& p : paragraphs) document.blocks.push_back(para(p));
        view.load(document);
        completion.setOptions({true, automatic, 0});
        // Nothing is answered here; the callback is kept so that the waiting state can be observed
        // first.
        completion.setFetch([this](const QString& context, InlineCompletion::Done done) {
            contexts << context;
            pending = std::move(done);
            // Cancelling just counts. It does not call done, so from the completion's side the old
            // call is still running until answer() is used.
            return std::function<void()>([this] { ++cancels; });
        });
        completion.setReport([this](const CompletionDisplay& d) { shown << d; });
    }
    // The view outlives these members; its last dismissal must not reach them.
    ~Fixture() {
        // Both callbacks capture this fixture, and a destructor's body runs before its members are
        // destroyed, so they are detached here in time.
        completion.setReport({});
        completion.setFetch({});
    }
    // Without an anchor this places a bare caret. With one, the first setPosition drops the anchor
    // and the second drags the caret away from it: caret(40, 30) selects 30 to 40 with the caret
    // at 40.
    void caret(int position, int anchor = -1) {
        QTextCursor cursor(view.document());
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    // characterCount() includes the closing paragraph separator, so the last valid caret position
    // is one less.
    void caretAtEnd() { caret(view.document()->characterCount() - 1); }
    // Waits out the automatic delay of 0 ms.
    void settle() { QTest::qWait(10); }
    void answer(const QString& text) {
        // The slot is emptied before the call because done may start the next fetch at once, which
        // fills pending again. Clearing it afterwards would throw away the new callback.
        auto done = std::exchange(pending, nullptr);
        QVERIFY(done);
        done({text, std::nullopt, false});
    }
    QString text() const { return view.document()->toPlainText(); }
};

}  // namespace

// Qt Test runs each private slot as one test. They build their own fixtures, so the interface
// language is the state that can leak from one to the next.
class InlineCompletionTest : public QObject {
    Q_OBJECT
private slots:
    void noRequestMidParagraphOrWithASelection() {
        Fixture f({"The lighthouse keeper climbed the stairs"});
        f.caret(10);
        f.completion.request(true);
        // Position 40 is the end of this 40-character paragraph, so here the selection alone is
        // what stops the request.
        f.caret(40, 30);
        f.completion.request(true);
        // Lets a delayed request surface; without the wait the empty list would prove nothing.
        f.settle();
        QVERIFY(f.contexts.isEmpty());
    }

    void automaticNeedsTwentyCharactersAndSendsTheLast1500() {
        // 19 characters, one short of the limit.
        Fixture f({"1234567890123456789"});
        f.caretAtEnd();
        f.completion.request(false);
        f.settle();
        QVERIFY(f.contexts.isEmpty());

        // 20 characters in the paragraph at the caret; the text before reaches past 1500 units.
        Fixture g({std::string(1490, 'a'), "12345678901234567890"});
        g.caretAtEnd();
        g.completion.request(false);
        g.settle();
        QCOMPARE(g.contexts.size(), 1);
        QCOMPARE(g.contexts[0].size(), 1500);
        // The paragraph break reaches the model as a newline, and the context ends exactly at the
        // caret.
        QVERIFY(g.contexts[0].endsWith(QStringLiteral("\n12345678901234567890")));
        QCOMPARE(g.shown.last().kind, CompletionDisplay::Kind::waiting);

        // A cut through an emoji moves back to take the whole character.
        Fixture h({"\xF0\x9F\x98\x80" + std::string(1478, 'a'), "12345678901234567890"});
        h.caretAtEnd();
        h.completion.request(false);
        h.settle();
        QCOMPARE(h.contexts.size(), 1);
        QCOMPARE(h.contexts[0].size(), 1501);
    }

    void explicitRequestsAndTheirMessages() {
        Fixture empty({""});
        empty.caretAtEnd();
        // Alt+Backslash is the explicit request. Unlike the automatic one, it answers a too short
        // text with a message.
        QTest::keyClick(&empty.view, Qt::Key_Backslash, Qt::AltModifier);
        QCOMPARE(empty.completion.display(),
                 CompletionDisplay::message("Write at least 20 characters before the cursor to request a suggestion."));

        // At 22 characters the passage is long enough, yet no automatic request goes out for it.
        // The explicit request on the same text does reach the fetch.
        Fixture f({"Five words and a dash\u2014"});
        f.caretAtEnd();
        f.completion.request(false);
        f.settle();
        QVERIFY(f.contexts.isEmpty());
        QTest::keyClick(&f.view, Qt::Key_Backslash, Qt::AltModifier);
        QCOMPARE(f.contexts.size(), 1);
        // An answer that succeeds with empty text is not a failure, but it still gets a message,
        // so an explicit request does not end in silence.
        f.answer(QString());
        QCOMPARE(f.completion.display(),
                 CompletionDisplay::message("No suggestion for this passage. Try again after another sentence."));

        // The messages speak the interface language.
        quenbar::bindings::setInterfaceLanguage("de");
        Fixture german({""});
        german.caretAtEnd();
        german.completion.request(true);
        // Switched back before the comparison, because a failing QCOMPARE leaves the function and
        // later tests would run in German. The display keeps the wording it was given at the time
        // of the request.
        quenbar::bindings::setInterfaceLanguage("en");
        QCOMPARE(german.completion.display(),
                 CompletionDisplay::message("Schreib mindestens 20 Zeichen vor dem Cursor, um einen Vorschlag anzufordern."));
    }

    void typingThroughRightArrowAndTab() {
        Fixture f({"The lighthouse keeper climbed the"});
        f.caretAtEnd();
        f.completion.request(true);
        // Two leading spaces, so that typing one of them takes just the first and leaves the other
        // in the suffix.
        f.answer(QStringLiteral("  narrow stairs slowly"));
        const QString before = f.text();
        // The suggestion is drawn, never put in the text.
        QCOMPARE(f.text(), before);
        QTest::keyClicks(&f.view, QStringLiteral(" "));
        QCOMPARE(f.text(), before + " ");
        QCOMPARE(f.completion.suffix(), QStringLiteral(" narrow stairs slowly"));
        // Right Arrow takes the next word together with the space in front of it.
        QTest::keyClick(&f.view, Qt::Key_Right);
        QCOMPARE(f.text(), before + "  narrow");
        QCOMPARE(f.completion.suffix(), QStringLiteral(" stairs slowly"));
        QTest::keyClick(&f.view, Qt::Key_Tab);
        QCOMPARE(f.text(), before + "  narrow stairs slowly");
        QVERIFY(f.completion.suffix().isEmpty());
        // One undo step for each taking: Tab's, then Right Arrow's.
        f.view.undo();
        QCOMPARE(f.text(), before + "  narrow");
        f.view.undo();
        // The typed space survives both undos: typing through a suggestion is a step of its own,
        // apart from the words that were taken by key.
        QCOMPARE(f.text(), before + " ");
        // With nothing shown, Tab and Right Arrow are ordinary keys.
        QCOMPARE(f.completion.accept(false), false);
    }

    void typingSomethingElseDropsTheSuggestion() {
        // Automatic requests are off. The paragraph has over 20 characters, so typing at its end
        // could otherwise start a new request and the display would not rest at idle.
        Fixture f({"The lighthouse keeper climbed the"}, false);
        f.caretAtEnd();
        f.completion.request(true);
        f.answer(QStringLiteral(" stairs"));
        QTest::keyClicks(&f.view, QStringLiteral("x"));
        QVERIFY(f.completion.suffix().isEmpty());
        QCOMPARE(f.completion.display(), CompletionDisplay::idle());
    }

    void lateAnswersAreDropped() {
        Fixture f({"The lighthouse keeper climbed the"});
        f.caretAtEnd();
        f.completion.request(true);
        // Moving the caret cancels the request, the first of the two cancels counted below. The
        // parked callback remains and is then called too late.
        f.caret(4);
        f.answer(QStringLiteral(" stairs"));
        QVERIFY(f.completion.suffix().isEmpty());
        QCOMPARE(f.completion.display(), CompletionDisplay::idle());

        // Escape while waiting: idle, and a new request waits for the old call to end.
        f.caretAtEnd();
        f.completion.request(true);
        QCOMPARE(f.completion.display().kind, CompletionDisplay::Kind::waiting);
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QCOMPARE(f.completion.display(), CompletionDisplay::idle());
        QCOMPARE(f.cancels, 2);
        // The escaped call has not ended yet, so this request is held back: the display says
        // stopping and the number of fetches stays at 2.
        f.completion.request(true);
        QCOMPARE(f.completion.display().kind, CompletionDisplay::Kind::stopping);
        QCOMPARE(f.contexts.size(), 2);
        // The late answer ends the old call. Its text is dropped, and the held request goes out
        // from within this very call as the third fetch.
        f.answer(QStringLiteral(" old"));
        QCOMPARE(f.contexts.size(), 3);
        QCOMPARE(f.completion.display().kind, CompletionDisplay::Kind::waiting);
        f.answer(QStringLiteral(" new"));
        QCOMPARE(f.completion.suffix(), QStringLiteral(" new"));
    }

    void aScreenReaderTakesOrDropsTheSuggestion() {
        Fixture f({"The lighthouse keeper climbed the"});
        f.caretAtEnd();
        // The overlay exists from the start as a child of the viewport and is found by its object
        // name.
        auto* overlay = f.view.viewport()->findChild<QWidget*>(QStringLiteral("writing-suggestion"));
        QVERIFY(overlay);
        // This one interface is used to the end, so its state, name and actions have to follow the
        // suggestion as it comes and goes.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(overlay);
        QVERIFY(element && element->actionInterface());
        QVERIFY(element->state().invisible);
        QVERIFY(element->actionInterface()->actionNames().isEmpty());
        // Hidden without a suggestion, so typing redraws only the changed text.
        QVERIFY(overlay->isHidden());

        const QString before = f.text();
        f.completion.request(true);
        f.answer(QStringLiteral(" narrow stairs"));
        QVERIFY(!element->state().invisible);
        QVERIFY(!overlay->isHidden());
        // The name leaves out the suggestion's leading space, although that space is inserted with
        // the word below.
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Writing suggestion: narrow stairs"));
        const QString help = QStringLiteral(
            "Writing suggestion: narrow stairs\nTab to insert all, Right Arrow for one word · Esc — Dismiss suggestion");
        // The text view describes the suggestion too, along with its keys, so it can be heard
        // without leaving the text.
        QCOMPARE(f.view.accessibleDescription(), help);
        QCOMPARE(element->actionInterface()->actionNames(),
                 (QStringList{"Insert next word", "Insert suggestion", "Dismiss suggestion"}));

        element->actionInterface()->doAction(QStringLiteral("Insert next word"));
        QCOMPARE(f.text(), before + " narrow");
        QCOMPARE(f.completion.suffix(), QStringLiteral(" stairs"));
        // Dismissing drops what is left of the suggestion and keeps the word already taken.
        element->actionInterface()->doAction(QStringLiteral("Dismiss suggestion"));
        QCOMPARE(f.text(), before + " narrow");
        QCOMPARE(f.completion.display(), CompletionDisplay::idle());
        QVERIFY(overlay->isHidden());
        QVERIFY(f.view.accessibleDescription().isEmpty());
        QVERIFY(element->actionInterface()->actionNames().isEmpty());

        // The earlier call was answered, so nothing has to end first and this request fetches at
        // once.
        f.completion.request(true);
        f.answer(QStringLiteral(" at dawn"));
        element->actionInterface()->doAction(QStringLiteral("Insert suggestion"));
        QCOMPARE(f.text(), before + " narrow at dawn");
    }

    void failuresBecomeMessages() {
        Fixture f({"The lighthouse keeper climbed the"});
        f.caretAtEnd();
        f.completion.request(true);
        // Completed by hand because answer() can only report success. Here there is no text but an
        // error, which is shown word for word.
        auto done = std::exchange(f.pending, nullptr);
        done({std::nullopt, QStringLiteral("The model is not reachable."), false});
        QCOMPARE(f.completion.display(), CompletionDisplay::message("The model is not reachable."));
    }
};

QTEST_MAIN(InlineCompletionTest)
#include "inline_completion_test.moc"
