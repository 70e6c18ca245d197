// Typing through the core's input rules, Return and Delete in lists and around rules,
// and the format commands; each change is one undo step with its name.
#include <QAccessible>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>

#include <quenbar/bindings.h>

#include "ProseTextView.h"

using namespace quenbar;
using namespace quenbar::editor;

// Drives the editor view with key presses, commands and accessibility calls, then compares the
// document read back from it with an expected one. The larger tests come in pairs: a _data method
// fills a table, and the method of the same name runs once for each row, fetching the columns by
// name and type. These metatype declarations let documents and commands travel through such
// tables. A Fixture holds a fresh view for each check, so undo history does not leak between rows.
// Comparing the undo step's name, and often the document after an undo, shows how edits were
// grouped as well as what they did.
Q_DECLARE_METATYPE(quenbar::Document)
Q_DECLARE_METATYPE(quenbar::FormatCommand)

namespace {

BlockType paragraph() { return BlockType{BlockType::paragraph{}}; }
BlockType heading(uint8_t level) { return BlockType{BlockType::heading{level}}; }
BlockType code() { return BlockType{BlockType::codeBlock{std::nullopt}}; }
// True marks the first paragraph of a quote. Later paragraphs of the same quote carry false, which
// is how two quotes in a row can be told from one.
Container quote(bool starts) { return Container{Container::blockquote{starts}}; }
// The first flag says that the paragraph begins an item, the second that the item begins a list.
// (true, true) is a list's first item, (true, false) a later item, and (false, false) a further
// paragraph of an item.
Container bullet(bool item, bool list) { return Container{Container::bulletItem{item, list}}; }
// The number is where the whole list starts, not the item's own number. The second item of a list
// that starts at 3 is still ordered(3, true, false).
Container ordered(uint32_t start, bool item, bool list) { return Container{Container::orderedItem{start, std::nullopt, item, list}}; }
TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{std::move(text), std::move(marks)}; }
DocBlock block(BlockType kind, std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return DocBlock{std::move(kind), std::move(containers), std::move(runs)};
}
// Empty text gives a block without runs, not a block with one empty run. That is the form in which
// empty paragraphs are read back, so the comparisons rely on it.
DocBlock para(std::string text, std::vector<Container> containers = {}) {
    std::vector<TextRun> runs;
    if (!text.empty()) runs.push_back(run(std::move(text)));
    return block(paragraph(), std::move(runs), std::move(containers));
}
DocBlock rule() { return DocBlock{BlockType{BlockType::horizontalRule{}}, {}, {}}; }
const Mark bold{Mark::bold{}};

// Positions count characters, with one for each break between blocks and one for a rule. The caret
// is placed after loading, since it belongs to the loaded text. A negative end means a caret
// without selection.
struct Fixture {
    ProseTextView view;
    explicit Fixture(const Document& start, int from, int to = -1) {
        view.resize(600, 400);
        view.load(start);
        QTextCursor cursor(view.document());
        cursor.setPosition(from);
        cursor.setPosition(to < 0 ? from : to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    Document text() const { return AttributedDocument::document(*view.document()); }
    // "\n" is the Return key, "\b" Backspace; everything else is typed.
    void type(const QString& script) {
        // Keys are sent one at a time, so each one meets the document as the keys before it left
        // it. The input rules depend on this: in "# " the space finds a "#" already in the text.
        for (QChar c : script) {
            if (c == u'\n') QTest::keyClick(&view, Qt::Key_Return);
            else if (c == u'\b') QTest::keyClick(&view, Qt::Key_Backspace);
            else QTest::keyClicks(&view, QString(c));
        }
    }
};

}  // namespace

class ProseTextViewTest : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void backspaceAtTheStartOfAParagraph_data();
    void backspaceAtTheStartOfAParagraph();
    void leavingAListOrQuoteAtTheEnd_data();
    void leavingAListOrQuoteAtTheEnd();
    void lineBreaksAndPastedLines();
    void formatCommands_data();
    void formatCommands();
    void sceneBreakAtAParagraphsEnd();
    void marksToggleWholeSelections();
    void typingMarksWithoutSelection();
    void refusedWhileReadOnly();
    void contextMenuOffersTheFormatCommands();
    void fontsAndColoursFollowEdits();
    void screenReadersHearListItems();
};

// The caret is a position in the start document. The last column is the document after a single
// undo, and typing() compares it only when the step is not "Typing".
void ProseTextViewTest::typing_data() {
    QTest::addColumn<Document>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("script");
    QTest::addColumn<Document>("expected");
    QTest::addColumn<QString>("step");
    QTest::addColumn<Document>("undone");

    // The space sets off the rule, and undo goes back to "#" without it. An empty last paragraph
    // that becomes a heading or list item is followed by a new empty plain one, hence the second
    // block.
    QTest::newRow("heading shortcut") << Document{} << 0 << "# " << Document{{block(heading(1), {}), para("")}}
                                      << "Format paragraph" << Document{{para("#")}};
    // As with the heading, the marker itself leaves the text, and the plain paragraph after the
    // item is there because the item is empty and ends the document.
    QTest::newRow("bullet shortcut in the last paragraph")
        << Document{} << 0 << "- " << Document{{para("", {bullet(true, true)}), para("")}} << "Format paragraph"
        << Document{{para("-")}};
    // "one" and "two" with their breaks fill 0 to 7, so caret 8 is the start of "end". Typing 3,
    // the next number after items 1 and 2, continues that list: the new item keeps start 1 and
    // does not begin a list.
    QTest::newRow("numbered shortcut joins the list above")
        << Document{{para("one", {ordered(1, true, true)}), para("two", {ordered(1, true, false)}), para("end")}} << 8 << "3. "
        << Document{{para("one", {ordered(1, true, true)}), para("two", {ordered(1, true, false)}), para("end", {ordered(1, true, false)})}}
        << "Format paragraph"
        << Document{{para("one", {ordered(1, true, true)}), para("two", {ordered(1, true, false)}), para("3.end")}};
    // The count runs on across a paragraph that continues an item.
    QTest::newRow("numbered shortcut joins across a continued item")
        << Document{{para("one", {ordered(1, true, true)}), para("more", {ordered(1, false, false)}),
                     para("two", {ordered(1, true, false)}), para("")}}
        << 13 << "3. "
        << Document{{para("one", {ordered(1, true, true)}), para("more", {ordered(1, false, false)}),
                     para("two", {ordered(1, true, false)}), para("", {ordered(1, true, false)}), para("")}}
        << "Format paragraph"
        << Document{{para("one", {ordered(1, true, true)}), para("more", {ordered(1, false, false)}),
                     para("two", {ordered(1, true, false)}), para("3.")}};
    // The third hyphen completes the rule, and "tail" moves to a paragraph of its own. Undo gives
    // "--tail", so the hyphen that set off the change is not left in the text.
    QTest::newRow("rule shortcut keeps the text after the caret")
        << Document{{para("--tail")}} << 2 << "-" << Document{{rule(), para("tail")}} << "Format paragraph"
        << Document{{para("--tail")}};
    // Only the closing asterisk sets off the change. Undo therefore shows the markup as it stood
    // one key earlier, "x **bold*".
    QTest::newRow("bold markup") << Document{{para("x ")}} << 2 << "**bold**"
                                 << Document{{block(paragraph(), {run("x "), run("bold", {bold})})}} << "Format text"
                                 << Document{{para("x **bold*")}};
    // The new code run holds the code mark alone, though "b" was bold. Undo has to bring back the
    // bold as well as the opening backtick.
    QTest::newRow("inline code drops other marks")
        << Document{{block(paragraph(), {run("`"), run("b", {bold})})}} << 2 << "`"
        << Document{{block(paragraph(), {run("b", {Mark{Mark::code{}}})})}} << "Format text"
        << Document{{block(paragraph(), {run("`"), run("b", {bold})})}};
    // The second hyphen turns the pair into a dash, and undo returns to the single hyphen that was
    // there before that key.
    QTest::newRow("dash") << Document{} << 0 << "a--" << Document{{para("a\u2014")}} << "Smart typography" << Document{{para("a-")}};
    // The same keys that make a dash in a paragraph stay as typed in a code block, and the step
    // keeps the name "Typing".
    QTest::newRow("space in a code block is plain") << Document{{block(code(), {run("a")})}} << 1 << "-- "
                                                    << Document{{block(code(), {run("a-- ")})}} << "Typing" << Document{};
    // Split in the middle, both halves stay headings of the same level. The next two rows show
    // that at either end the new, empty paragraph is plain.
    QTest::newRow("return in the middle of a heading")
        << Document{{block(heading(2), {run("abcd")})}} << 2 << "\n"
        << Document{{block(heading(2), {run("ab")}), block(heading(2), {run("cd")})}} << "Return"
        << Document{{block(heading(2), {run("abcd")})}};
    QTest::newRow("return at the end of a heading")
        << Document{{block(heading(2), {run("ab")})}} << 2 << "\n" << Document{{block(heading(2), {run("ab")}), para("")}}
        << "Return" << Document{{block(heading(2), {run("ab")})}};
    // The empty paragraph goes above and the heading keeps its level and text.
    QTest::newRow("return at the start of a heading")
        << Document{{block(heading(2), {run("ab")})}} << 0 << "\n" << Document{{para(""), block(heading(2), {run("ab")})}}
        << "Return" << Document{{block(heading(2), {run("ab")})}};
    // The new item is empty and last in the document, so an empty plain paragraph follows it. The
    // new item has its list flag false because it continues the list.
    QTest::newRow("return in a list item starts the next")
        << Document{{para("item", {bullet(true, true)})}} << 4 << "\n"
        << Document{{para("item", {bullet(true, true)}), para("", {bullet(true, false)}), para("")}} << "Return"
        << Document{{para("item", {bullet(true, true)})}};
    // "a" and its break fill 0 and 1, so caret 2 is in the empty nested item. Return adds no block
    // there: it drops the inner container and makes the paragraph a new item of the outer list.
    QTest::newRow("return in an empty nested item moves it out")
        << Document{{para("a", {bullet(true, true)}), para("", {bullet(false, false), bullet(true, true)}), para("z")}} << 2 << "\n"
        << Document{{para("a", {bullet(true, true)}), para("", {bullet(true, false)}), para("z")}} << "Return"
        << Document{{para("a", {bullet(true, true)}), para("", {bullet(false, false), bullet(true, true)}), para("z")}};
    // In a code block Return puts a "\n" inside the run, so the block count stays at one.
    QTest::newRow("return in a code block breaks the line")
        << Document{{block(code(), {run("ab")})}} << 1 << "\n" << Document{{block(code(), {run("a\nb")})}} << "Typing" << Document{};
    // Caret 0 is before the rule, yet Return opens the paragraph below it. Typing a letter at the
    // same place, as in the next row, opens one above.
    QTest::newRow("return on a rule opens a paragraph below")
        << Document{{rule(), para("x")}} << 0 << "\n" << Document{{rule(), para(""), para("x")}} << "Typing"
        << Document{{rule(), para("x")}};
    QTest::newRow("typing before a rule") << Document{{rule(), para("x")}} << 0 << "w" << Document{{para("w"), rule(), para("x")}}
                                          << "Typing" << Document{{rule(), para("x")}};
    // The first Backspace at the start of an item removes only its container. "b" stays a
    // paragraph of its own and is not joined to "a".
    QTest::newRow("backspace at the start of an item lifts it out")
        << Document{{para("a"), para("b", {bullet(true, true)})}} << 2 << "\b" << Document{{para("a"), para("b")}} << "Delete"
        << Document{{para("a"), para("b", {bullet(true, true)})}};
    // "b" is not the first paragraph of its quote, so there is nothing to lift and it joins the
    // paragraph before it.
    QTest::newRow("backspace in a later quote paragraph joins")
        << Document{{para("a", {quote(true)}), para("b", {quote(false)})}} << 2 << "\b" << Document{{para("ab", {quote(true)})}}
        << "Delete" << Document{{para("a", {quote(true)}), para("b", {quote(false)})}};
    // The rule is the character at 2 and its break the one at 3, so caret 4 is the start of "b".
    // Both go, and "b" does not run into "a".
    QTest::newRow("backspace after a rule deletes it")
        << Document{{para("a"), rule(), para("b")}} << 4 << "\b" << Document{{para("a"), para("b")}} << "Delete"
        << Document{{para("a"), rule(), para("b")}};
    // No paragraph follows this rule, so the break before it is removed too. Otherwise an empty
    // paragraph would remain after "a".
    QTest::newRow("deleting a last rule takes its line break")
        << Document{{para("a"), rule()}} << 3 << "\b" << Document{{para("a")}} << "Delete" << Document{{para("a"), rule()}};
}

void ProseTextViewTest::typing() {
    QFETCH(Document, start);
    QFETCH(int, caret);
    QFETCH(QString, script);
    QFETCH(Document, expected);
    QFETCH(QString, step);
    QFETCH(Document, undone);
    Fixture f(start, caret);
    f.type(script);
    QCOMPARE(f.text(), expected);
    QCOMPARE(f.view.undoActionName(), step);
    // A "Typing" row is not undone here, so its last column has no effect. Two such rows hold an
    // empty Document there.
    if (step != QStringLiteral("Typing")) {
        f.view.undo();
        QCOMPARE(f.text(), undone);
    }
}

// The "chapter start" rows have no paragraph before the caret to join, while the "later" rows do.
// An empty step name stands for no undo step at all.
void ProseTextViewTest::backspaceAtTheStartOfAParagraph_data() {
    QTest::addColumn<Document>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<Document>("expected");
    QTest::addColumn<QString>("step");

    const Document first{{para("a", {bullet(true, true)})}};
    QTest::newRow("chapter start: bulleted item") << first << 0 << Document{{para("a")}} << "Delete";
    // Only the paragraph at the caret changes. "b" keeps both the start number 3 and its false
    // list flag, although the item that began the list has left it.
    QTest::newRow("chapter start: numbered item")
        << Document{{para("a", {ordered(3, true, true)}), para("b", {ordered(3, true, false)})}} << 0
        << Document{{para("a"), para("b", {ordered(3, true, false)})}} << "Delete";
    // The same holds for a quote: "b" keeps its false flag after the quote's first paragraph is
    // lifted out.
    QTest::newRow("chapter start: quote") << Document{{para("a", {quote(true)}), para("b", {quote(false)})}} << 0
                                          << Document{{para("a"), para("b", {quote(false)})}} << "Delete";
    // One Backspace removes one level, the innermost, and what remains is an item with its list
    // flag false.
    QTest::newRow("chapter start: nested item")
        << Document{{para("a", {bullet(true, true), bullet(true, true)})}} << 0 << Document{{para("a", {bullet(true, false)})}}
        << "Delete";
    // The list is inside the quote, so the list goes first and the quote stays.
    QTest::newRow("chapter start: item in a quote")
        << Document{{para("a", {quote(true), ordered(1, true, true)})}} << 0 << Document{{para("a", {quote(true)})}} << "Delete";
    // Nothing to lift and nothing before it: no change and no step.
    QTest::newRow("chapter start: continued item") << Document{{para("a", {bullet(false, false)})}} << 0
                                                   << Document{{para("a", {bullet(false, false)})}} << "";
    QTest::newRow("chapter start: plain paragraph") << Document{{para("a")}} << 0 << Document{{para("a")}} << "";

    // Caret 2 is the start of "b", after "a" and one break. A later item that begins on its own is
    // lifted out and not joined.
    QTest::newRow("later: numbered item")
        << Document{{para("a", {ordered(1, true, true)}), para("b", {ordered(1, true, false)})}} << 2
        << Document{{para("a", {ordered(1, true, true)}), para("b")}} << "Delete";
    // This paragraph begins the quote, so it is lifted. A quote's later paragraph would join the
    // one before it instead.
    QTest::newRow("later: first paragraph of a quote") << Document{{para("a"), para("b", {quote(true)})}} << 2
                                                       << Document{{para("a"), para("b")}} << "Delete";
    // The outer item it lands in starts a new item of its own.
    QTest::newRow("later: nested item")
        << Document{{para("a", {bullet(true, true)}), para("b", {bullet(false, false), bullet(true, true)})}} << 2
        << Document{{para("a", {bullet(true, true)}), para("b", {bullet(true, false)})}} << "Delete";
    // The inner list item is removed although the quote part only continues. "b" is left as a
    // further paragraph of the same quote.
    QTest::newRow("later: item in a quote")
        << Document{{para("a", {quote(true)}), para("b", {quote(false), bullet(true, true)})}} << 2
        << Document{{para("a", {quote(true)}), para("b", {quote(false)})}} << "Delete";
    // Both flags are false, so "b" begins no item that could be lifted, and it joins the text of
    // the item above.
    QTest::newRow("later: continued item joins")
        << Document{{para("a", {bullet(true, true)}), para("b", {bullet(false, false)})}} << 2
        << Document{{para("ab", {bullet(true, true)})}} << "Delete";
}

void ProseTextViewTest::backspaceAtTheStartOfAParagraph() {
    QFETCH(Document, start);
    QFETCH(int, caret);
    QFETCH(Document, expected);
    QFETCH(QString, step);
    Fixture f(start, caret);
    f.type("\b");
    QCOMPARE(f.text(), expected);
    QCOMPARE(f.view.undoActionName(), step);
    // Lifting keeps the caret where it was; joining moves it onto the line break it took.
    const int joined = static_cast<int>(start.blocks.size() - expected.blocks.size());
    QCOMPARE(f.view.textCursor().position(), caret - joined);
    // This also runs for rows without a step. Undo must then leave the document alone, which shows
    // that loading is not itself a step that can be undone.
    f.view.undo();
    QCOMPARE(f.text(), start);
}

// Return in an empty last item leaves its container; what follows the caret is only
// the chapter's empty last paragraph, which the item's own line break left behind.
void ProseTextViewTest::leavingAListOrQuoteAtTheEnd_data() {
    QTest::addColumn<Document>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("script");
    QTest::addColumn<Document>("expected");
    QTest::addColumn<int>("caretBlock");

    // The first Return opens an empty second item and the second one takes it out of the list. The
    // caret stays in block 1, with the empty last paragraph after it.
    QTest::newRow("list typed into an empty chapter")
        << Document{} << 0 << "- item\n\n" << Document{{para("item", {bullet(true, true)}), para(""), para("")}} << 1;
    // Return after "a" opens a paragraph and "> " turns it into a quote. Of the last two Returns,
    // the first opens an empty quote paragraph and the second leaves the quote.
    QTest::newRow("quote typed after a paragraph")
        << Document{{para("a")}} << 1 << "\n> q\n\n" << Document{{para("a"), para("q", {quote(true)}), para(""), para("")}} << 2;
    // Here the list comes from the loaded document and has no empty paragraph after it, yet the
    // result has the same shape as for a typed list.
    QTest::newRow("stored list ending the chapter")
        << Document{{para("a", {ordered(1, true, true)})}} << 1 << "\n\n"
        << Document{{para("a", {ordered(1, true, true)}), para(""), para("")}} << 1;
    // Caret 3 is the end of "b". The first Return opens an empty nested item, the second moves it
    // to the outer list, and the third makes it a plain paragraph.
    QTest::newRow("nested item steps out one level at a time")
        << Document{{para("a", {bullet(true, true)}), para("b", {bullet(false, false), bullet(true, true)})}} << 3 << "\n\n\n"
        << Document{{para("a", {bullet(true, true)}), para("b", {bullet(false, false), bullet(true, true)}), para(""), para("")}}
        << 2;
}

void ProseTextViewTest::leavingAListOrQuoteAtTheEnd() {
    QFETCH(Document, start);
    QFETCH(int, caret);
    QFETCH(QString, script);
    QFETCH(Document, expected);
    QFETCH(int, caretBlock);
    Fixture f(start, caret);
    f.type(script);
    QCOMPARE(f.text(), expected);
    QCOMPARE(f.view.textCursor().blockNumber(), caretBlock);
    // The name is that of the last key press, since the Return that leaves the container is
    // recorded like one that splits a paragraph.
    QCOMPARE(f.view.undoActionName(), QStringLiteral("Return"));
}

void ProseTextViewTest::lineBreaksAndPastedLines() {
    Fixture f(Document{{para("ab")}}, 1);
    // Shift+Return puts a "\n" inside the paragraph. The other modifiers tried below split it in
    // two, as Return alone does.
    QTest::keyClick(&f.view, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.text(), Document{{para("a\nb")}});
    for (const Qt::KeyboardModifiers plainReturn : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
                                                    Qt::ControlModifier | Qt::AltModifier}) {
        Fixture split(Document{{para("ab")}}, 1);
        QTest::keyClick(&split.view, Qt::Key_Return, plainReturn);
        QCOMPARE(split.text(), (Document{{para("a"), para("b")}}));
    }

    Fixture marker(Document{{para("-")}}, 1);
    // "-" followed by a space would start a list. A line break after it must not, so the hyphen
    // stays as text.
    QTest::keyClick(&marker.view, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(marker.text(), Document{{para("-\n")}});

    Fixture lines(Document{{para("xy")}}, 1);
    // "\r\n" counts as one break, so two paragraphs result and not three. The text after the
    // caret, "y", ends up behind the last inserted line, and a single undo takes back the whole
    // insertion.
    lines.view.insertText(QStringLiteral("a\r\nb"));
    QCOMPARE(lines.text(), (Document{{para("xa"), para("by")}}));
    lines.view.undo();
    QCOMPARE(lines.text(), Document{{para("xy")}});
}

// Equal "from" and "to" give a caret without selection, where block commands act on the whole
// paragraph. Positions again count one for each break and one for a rule.
void ProseTextViewTest::formatCommands_data() {
    QTest::addColumn<Document>("start");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<FormatCommand>("command");
    QTest::addColumn<Document>("expected");
    QTest::addColumn<QString>("step");
    const Mark italic{Mark::italic{}}, codeMark{Mark::code{}};

    // A selection that is only partly bold becomes wholly bold. The mark is cleared only when all
    // of it already has it, as in the next row.
    QTest::newRow("bold over a half-bold selection")
        << Document{{block(paragraph(), {run("a", {bold}), run("b")})}} << 0 << 2 << FormatCommand::bold
        << Document{{block(paragraph(), {run("ab", {bold})})}} << "Bold";
    QTest::newRow("bold again clears")
        << Document{{block(paragraph(), {run("ab", {bold})})}} << 0 << 2 << FormatCommand::bold << Document{{para("ab")}} << "Bold";
    // Code text takes no italic, so the command passes over "c" and marks only "p".
    QTest::newRow("italic skips code")
        << Document{{block(paragraph(), {run("c", {codeMark}), run("p")})}} << 0 << 2 << FormatCommand::italic
        << Document{{block(paragraph(), {run("c", {codeMark}), run("p", {italic})})}} << "Italic";
    // Code on part of the selection counts as partly marked, so the command extends it, and the
    // two equal runs merge into "cp".
    QTest::newRow("code covers all") << Document{{block(paragraph(), {run("c", {codeMark}), run("p")})}} << 0 << 2
                                     << FormatCommand::code << Document{{block(paragraph(), {run("cp", {codeMark})})}} << "Code";
    QTest::newRow("highlight") << Document{{para("ab")}} << 1 << 2 << FormatCommand::highlight
                               << Document{{block(paragraph(), {run("a"), run("b", {Mark{Mark::highlight{std::nullopt}}})})}}
                               << "Highlight";
    // Repeating a heading's own command turns it back into a paragraph. A command for another
    // level, as in the next row, only changes the level.
    QTest::newRow("same heading again is a paragraph")
        << Document{{block(heading(2), {run("t")})}} << 0 << 0 << FormatCommand::heading2 << Document{{para("t")}} << "Format paragraph";
    QTest::newRow("heading level changes") << Document{{block(heading(1), {run("t")})}} << 0 << 0 << FormatCommand::heading2
                                           << Document{{block(heading(2), {run("t")})}} << "Format paragraph";
    QTest::newRow("paragraph drops every container")
        << Document{{para("x", {quote(true), bullet(true, true)})}} << 1 << 1 << FormatCommand::paragraph << Document{{para("x")}}
        << "Format paragraph";
    // "a", "b" and "c" stand at 0, 2 and 4, so 0 to 5 covers all three. Only the first has the
    // starting flag, which makes them one quote and not three.
    QTest::newRow("quote over three paragraphs")
        << Document{{para("a"), para("b"), para("c")}} << 0 << 5 << FormatCommand::blockquote
        << Document{{para("a", {quote(true)}), para("b", {quote(false)}), para("c", {quote(false)})}} << "Format paragraph";
    QTest::newRow("quote again removes it")
        << Document{{para("a", {quote(true)}), para("b", {quote(false)})}} << 0 << 3 << FormatCommand::blockquote
        << Document{{para("a"), para("b")}} << "Format paragraph";
    // Both items carry start 1. The second is number 2 by its place in the list, not by a stored
    // number.
    QTest::newRow("numbered list") << Document{{para("a"), para("b")}} << 0 << 3 << FormatCommand::orderedList
                                   << Document{{para("a", {ordered(1, true, true)}), para("b", {ordered(1, true, false)})}}
                                   << "Format paragraph";
    // The caret touches only the first run, but the change covers the whole block. Without bold
    // and link the two runs are alike and merge into "ab".
    QTest::newRow("code block drops marks")
        << Document{{block(paragraph(), {run("a", {bold}), run("b", {Mark{Mark::link{"https://x.org"}}})})}} << 0 << 0
        << FormatCommand::codeBlock << Document{{block(code(), {run("ab")})}} << "Format paragraph";
    QTest::newRow("code block again") << Document{{block(code(), {run("ab")})}} << 0 << 0 << FormatCommand::codeBlock
                                      << Document{{para("ab")}} << "Format paragraph";
    // The rule gets no container and keeps its kind. The list runs on across it, so "b" is a later
    // item and does not begin a new list.
    QTest::newRow("rule stays a rule") << Document{{para("a"), rule(), para("b")}} << 0 << 5 << FormatCommand::bulletList
                                       << Document{{para("a", {bullet(true, true)}), rule(), para("b", {bullet(true, false)})}}
                                       << "Format paragraph";
    // A scene break is inserted content and its step is named "Paste", unlike the commands that
    // change a paragraph's kind.
    QTest::newRow("scene break splits the paragraph")
        << Document{{para("abcd")}} << 2 << 2 << FormatCommand::sceneBreak << Document{{para("ab"), rule(), para("cd")}} << "Paste";
    // At the end of "ab" there is nothing to split off, so no empty paragraph appears between the
    // rule and "cd".
    QTest::newRow("scene break at a paragraph's end")
        << Document{{para("ab"), para("cd")}} << 2 << 2 << FormatCommand::sceneBreak << Document{{para("ab"), rule(), para("cd")}}
        << "Paste";
    // "ab" and its break fill 0 to 2, so caret 3 is in the empty paragraph. The rule replaces it,
    // and the block count stays at three.
    QTest::newRow("scene break in an empty paragraph takes its place")
        << Document{{para("ab"), para(""), para("cd")}} << 3 << 3 << FormatCommand::sceneBreak
        << Document{{para("ab"), rule(), para("cd")}} << "Paste";
}

void ProseTextViewTest::formatCommands() {
    QFETCH(Document, start);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(FormatCommand, command);
    QFETCH(Document, expected);
    QFETCH(QString, step);
    Fixture f(start, from, to);
    f.view.performCommand(command);
    QCOMPARE(f.text(), expected);
    QCOMPARE(f.view.undoActionName(), step);
    // Undo and redo go through performCommand as well, so those two commands are covered by each
    // row. One undo must restore the start exactly, marks and containers included.
    f.view.performCommand(FormatCommand::undo);
    QCOMPARE(f.text(), start);
    f.view.performCommand(FormatCommand::redo);
    QCOMPARE(f.text(), expected);
}

// After a scene break at a paragraph's end the caret stands after the rule, and
// typing there opens the paragraph below it.
void ProseTextViewTest::sceneBreakAtAParagraphsEnd() {
    Fixture f(Document{{para("ab"), para("cd")}}, 2);
    f.view.performCommand(FormatCommand::sceneBreak);
    // "ab" ends at 2, the new break is at 2 and the rule at 3. Position 4 is therefore right after
    // the rule, still before its break and before "cd".
    QCOMPARE(f.view.textCursor().position(), 4);
    QTest::keyClicks(&f.view, QStringLiteral("x"));
    QCOMPARE(f.text(), (Document{{para("ab"), rule(), para("x"), para("cd")}}));
}

void ProseTextViewTest::marksToggleWholeSelections() {
    // Only code text selected: nothing to toggle, so no step either.
    Fixture f(Document{{block(paragraph(), {run("c", {Mark{Mark::code{}}})})}}, 0, 1);
    f.view.performCommand(FormatCommand::bold);
    QVERIFY(!f.view.document()->isUndoAvailable());
    // "a" and its break come first, so 2 to 3 selects just the rule's character, which can carry
    // no italic.
    Fixture r(Document{{para("a"), rule()}}, 2, 3);
    r.view.performCommand(FormatCommand::italic);
    QVERIFY(!r.view.document()->isUndoAvailable());
}

void ProseTextViewTest::typingMarksWithoutSelection() {
    Fixture f(Document{{para("ab")}}, 2);
    // With no selection the command changes the marks for the next typed text, and the document is
    // untouched until "c" arrives.
    f.view.performCommand(FormatCommand::bold);
    QTest::keyClicks(&f.view, QStringLiteral("c"));
    QCOMPARE(f.text(), (Document{{block(paragraph(), {run("ab"), run("c", {bold})})}}));

    Fixture c(Document{{block(paragraph(), {run("ab", {Mark{Mark::code{}}})})}}, 1);
    c.view.performCommand(FormatCommand::bold);
    // The caret is inside code, where bold does not combine with the code mark, so the typing
    // marks still hold code alone.
    QVERIFY(AttributedDocument::marks(c.view.typingAttributes()) == std::vector<Mark>{Mark{Mark::code{}}});
    // Turning code off at the caret lets the next letter go in unmarked. It divides the code run
    // "ab" into three runs.
    c.view.performCommand(FormatCommand::code);
    QTest::keyClicks(&c.view, QStringLiteral("x"));
    QCOMPARE(c.text(), (Document{{block(paragraph(), {run("a", {Mark{Mark::code{}}}), run("x"), run("b", {Mark{Mark::code{}}})})}}));
}

// The commands are called directly rather than through keys, so it is performCommand that must
// turn them away, for marks and for paragraph kinds alike.
void ProseTextViewTest::refusedWhileReadOnly() {
    Fixture f(Document{{para("ab")}}, 0, 2);
    f.view.setReadOnly(true);
    f.view.performCommand(FormatCommand::bold);
    f.view.performCommand(FormatCommand::heading1);
    QCOMPARE(f.text(), Document{{para("ab")}});
    QVERIFY(!f.view.document()->isUndoAvailable());
}

void ProseTextViewTest::contextMenuOffersTheFormatCommands() {
    Fixture f(Document{{para("one two")}}, 4, 7);
    // The caller owns the menu that menuForEvent returns, hence the unique_ptr. The selection 4 to
    // 7 is "two", which the triggered items act on.
    std::unique_ptr<QMenu> menu(f.view.menuForEvent(QPoint(2, 2)));
    QStringList labels;
    // An item's text holds its label and its key with a tab between them, so the strings below
    // compare both at once. Separators are left out.
    for (QAction* item : menu->actions())
        if (!item->isSeparator()) labels << item->text();
    // The platform's items come first; the format commands follow in the core's order, with
    // their keys, without the model's commands or a second undo.
    const QStringList formats{"Bold\tCtrl+B", "Italic\tCtrl+I", "Underline\tCtrl+U", "Highlight\tCtrl+Shift+H",
                              "Chapter title\tCtrl+Alt+1", "Section heading\tCtrl+Alt+2", "Sub-heading\tCtrl+Alt+3",
                              "Epigraph / block quote\tCtrl+Shift+B", "Scene break", "Strikethrough\tCtrl+Shift+S",
                              "Code\tCtrl+E", "Paragraph\tCtrl+Alt+0", "Bulleted list\tCtrl+Shift+8",
                              "Numbered list\tCtrl+Shift+7", "Code block\tCtrl+Alt+C", "Line break\tShift+Return"};
    // Strictly more labels than formats means that the platform's own items are there too. It also
    // keeps the starting index in the next line from going negative.
    QVERIFY(labels.size() > formats.size());
    QCOMPARE(labels.mid(labels.size() - formats.size()), formats);
    QCOMPARE(labels.filter(QRegularExpression("Undo")).size(), 1);

    auto item = [&](const QString& label) {
        for (QAction* action : menu->actions())
            if (action->text() == label) return action;
        // The cast is needed because both returns of the lambda must deduce the same type, and a
        // bare nullptr is not a QAction*.
        return static_cast<QAction*>(nullptr);
    };
    item("Bold\tCtrl+B")->trigger();
    QCOMPARE(f.text(), (Document{{block(paragraph(), {run("one "), run("two", {bold})})}}));
    // The heading command changes the kind of block but keeps the bold that the item before it has
    // just applied.
    item("Chapter title\tCtrl+Alt+1")->trigger();
    QCOMPARE(f.text(), (Document{{block(heading(1), {run("one "), run("two", {bold})})}}));

    f.view.setReadOnly(true);
    // A new menu is built because the state of its items is looked at after the view became
    // read-only.
    std::unique_ptr<QMenu> readOnly(f.view.menuForEvent(QPoint(2, 2)));
    QVERIFY(!readOnly->actions().constLast()->isEnabled());
}

void ProseTextViewTest::fontsAndColoursFollowEdits() {
    Fixture f(Document{{para("Title"), para("words")}}, 0, 2);
    // Gives the format laid over one character, counted from the start of its block. The ranges
    // are half-open, so a character at start + length belongs to the next one. Where no range
    // covers it, the result is an empty format.
    auto look = [&](int blockNumber, int at) {
        QTextBlock block = f.view.document()->findBlockByNumber(blockNumber);
        for (const auto& range : block.layout()->formats()) {
            if (range.start <= at && at < range.start + range.length) return range.format;
        }
        return QTextCharFormat();
    };
    f.view.performCommand(FormatCommand::heading1);
    // Only characters 0 and 1 were selected, yet character 3 has the heading's size too, since the
    // command applies to the whole block.
    QCOMPARE(look(0, 3).font().pointSizeF(), 28.8);
    QVERIFY(look(0, 3).font().bold());
    // The stored characters carry marks only; their fonts are laid over at layout.
    QVERIFY(!f.view.document()->firstBlock().begin().fragment().charFormat().hasProperty(QTextFormat::FontPointSize));
    QTextCursor words(f.view.document());
    // "Title" and its break fill 0 to 5, so 6 to 8 selects "wo". In the second block, character 0
    // must then be italic and character 3 not.
    words.setPosition(6);
    words.setPosition(8, QTextCursor::KeepAnchor);
    f.view.setTextCursor(words);
    f.view.performCommand(FormatCommand::italic);
    QVERIFY(look(1, 0).font().italic());
    QVERIFY(!look(1, 3).font().italic());
    ProseTheme sepia = defaultProseTheme();
    sepia.name = QStringLiteral("sepia");
    sepia.ink = QColor(42, 32, 25);
    sepia.background = QColor(247, 240, 227);
    f.view.setTheme(sepia);
    // The colours are read after both calls. Character 3 has no mark of its own, so it shows the
    // theme's plain ink.
    f.view.applyAppearance();
    QCOMPARE(look(1, 3).foreground().color(), sepia.ink);
    QCOMPARE(f.view.palette().color(QPalette::Base), sepia.background);
    // The change of theme adds no undo step, so the newest one is still the italic command from
    // before it.
    QCOMPARE(f.view.undoActionName(), QStringLiteral("Italic"));
}

// Each list item is announced with its marker, number and depth; the
// text reads with paragraph ends as line ends, and edits made through it are typing.
void ProseTextViewTest::screenReadersHearListItems() {
    Fixture f(Document{{para("Intro"), para("One", {ordered(1, true, true)}), para("Two", {ordered(1, true, false)}),
                        para("Still two", {ordered(1, false, false)}), para("Three", {ordered(1, true, false)}),
                        para("Sub", {ordered(1, false, false), bullet(true, true)}), para("Dot", {bullet(true, true)})}},
              0);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&f.view);
    QVERIFY(element);
    QCOMPARE(element->role(), QAccessible::EditableText);
    QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Chapter text"));
    // The language is a setting shared by all views, and a view takes its accessible name when it
    // is built. It is set back before the comparison, because a failing QCOMPARE returns at once
    // and would leave German on for later tests.
    quenbar::bindings::setInterfaceLanguage("de");
    const ProseTextView german;
    quenbar::bindings::setInterfaceLanguage("en");
    QCOMPARE(german.accessibleName(), QStringLiteral("Kapiteltext"));
    QAccessibleTextInterface* text = element->textInterface();
    QVERIFY(text);
    // The seven paragraphs hold 5, 3, 3, 9, 5, 3 and 3 characters, 31 in all, and the six breaks
    // between them make 37. No break is counted after the last.
    QCOMPARE(text->characterCount(), 37);
    QCOMPARE(text->text(0, 13), QStringLiteral("Intro\nOne\nTwo"));

    struct Expected {
        int offset;
        QString attributes;
        int start, end;
    };
    // A range covers a paragraph with its break, so "One" is 6 to 10. "Three" has index 3 although
    // it is the list's fourth paragraph, "Sub" is at level 1 with the inner marker, and offset 38
    // is past the end and gives -1 for both bounds.
    const Expected cases[] = {
        {2, QString(), 0, 6},
        {6, "list-item-prefix:1.;list-item-index:1;list-item-level:0;", 6, 10},
        {12, "list-item-prefix:2.;list-item-index:2;list-item-level:0;", 10, 14},
        {16, QString(), 14, 24},  // a further paragraph of the same item is no new item
        {24, "list-item-prefix:3.;list-item-index:3;list-item-level:0;", 24, 30},
        {31, QStringLiteral("list-item-prefix:\u25E6;list-item-index:1;list-item-level:1;"), 30, 34},
        {36, QStringLiteral("list-item-prefix:\u2022;list-item-index:1;list-item-level:0;"), 34, 37},
        {38, QString(), -1, -1},
    };
    for (const Expected& expected : cases) {
        // Starting both at 0 matters for the last case, where the call itself has to write -1.
        int start = 0, end = 0;
        QCOMPARE(text->attributes(expected.offset, &start, &end), expected.attributes);
        QCOMPARE(start, expected.start);
        QCOMPARE(end, expected.end);
    }

    // Offsets 6 to 9 are "One" without its break, so the paragraph stays an item with the same
    // flags.
    element->editableTextInterface()->replaceText(6, 9, QStringLiteral("First"));
    QCOMPARE(f.text().blocks.at(1), para("First", {ordered(1, true, true)}));
    QCOMPARE(f.view.undoActionName(), QStringLiteral("Typing"));
    // The replacement made the text two characters longer, but "Intro" lies before it and keeps
    // its offsets 0 to 5.
    text->setSelection(0, 0, 5);
    QCOMPARE(f.view.textCursor().selectedText(), QStringLiteral("Intro"));
}

// As the class with Q_OBJECT is declared in this .cpp file, its moc output is included at the end,
// after the declaration it refers to.
QTEST_MAIN(ProseTextViewTest)
#include "prose_text_view_test.moc"
