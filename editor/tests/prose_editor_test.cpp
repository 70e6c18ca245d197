// The editor view: loading by identity, edit reports with their captures, reveals,
// selection anchors, and how a chapter looks in the light and dark themes.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "ProseEditor.h"
#include "quenbar/bindings.h"

using namespace quenbar;
using namespace quenbar::editor;

namespace {

BlockType paragraph() { return BlockType{BlockType::paragraph{}}; }
// Text without marks by default; a formatted sentence is built from several such runs in a row.
TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{std::move(text), std::move(marks)}; }
DocBlock block(BlockType kind, std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return DocBlock{std::move(kind), std::move(containers), std::move(runs)};
}
DocBlock para(std::string text, std::vector<Container> containers = {}) {
    return block(paragraph(), {run(std::move(text))}, std::move(containers));
}
// With true a new quote opens, with false the block stays in the one already open. {quote(false),
// quote(true)} is therefore a quote begun inside a running one.
Container quote(bool starts) { return Container{Container::blockquote{starts}}; }
// Containers go from the outermost inwards. (true, true) is the first item of a new list, (true,
// false) the next item of the same list, and (false, false) stays within the current item, as the
// outer level of a nested list does.
Container bullet(bool item, bool list) { return Container{Container::bulletItem{item, list}}; }
Container ordered(uint32_t start, bool item, bool list) { return Container{Container::orderedItem{start, std::nullopt, item, list}}; }

// Starts from the default theme, so whatever is not set here stays the same in both looks. The
// name also goes into the file name of the saved picture.
ProseTheme darkTheme() {
    ProseTheme theme = defaultProseTheme();
    theme.name = QStringLiteral("dark");
    theme.ink = QColor(232, 228, 223);
    theme.muted = QColor(154, 148, 141);
    theme.link = QColor(212, 162, 122);
    theme.highlight = QColor(107, 84, 32);
    theme.commentTint = QColor(79, 59, 28);
    theme.commentTint.setAlphaF(0.7f);
    theme.rule = QColor(42, 40, 38);
    theme.background = QColor(24, 22, 20);
    return theme;
}

// Brings together headings, marks, nested lists, quotes, a rule and code. Block 3, "First point",
// is looked up by number in the drawing test, so blocks added before it would shift that check.
Document sampleChapter() {
    const Mark bold{Mark::bold{}}, italic{Mark::italic{}};
    return Document{{
        block(BlockType{BlockType::heading{1}}, {run("Chapter One")}),
        block(paragraph(), {run("It was a "), run("bold", {bold}), run(" and "), run("quiet", {italic}), run(" night, with "),
                            run("a link", {Mark{Mark::link{"https://example.org"}}}), run(", a "),
                            run("highlight", {Mark{Mark::highlight{std::nullopt}}}), run(", "),
                            run("code", {Mark{Mark::code{}}}), run(" and "), run("struck", {Mark{Mark::strike{}}}), run(" words.")}),
        block(BlockType{BlockType::heading{2}}, {run("Lists")}),
        para("First point", {bullet(true, true)}),
        para("Nested point", {bullet(false, false), bullet(true, true)}),
        para("Numbered inside", {bullet(false, false), bullet(false, false), ordered(1, true, true)}),
        para("Numbered again", {bullet(false, false), bullet(false, false), ordered(1, true, false)}),
        para("Second point", {bullet(true, false)}),
        para("One", {ordered(3, true, true)}),
        para("Two", {ordered(3, true, false)}),
        block(paragraph(), {run("A quoted line\nwith a break.")}, {quote(true)}),
        para("Quote inside the quote.", {quote(false), quote(true)}),
        DocBlock{BlockType{BlockType::horizontalRule{}}, {}, {}},
        block(BlockType{BlockType::codeBlock{"text"}}, {run("let words = 1200;\nsave(words);")}),
        para("The end."),
    }};
}

// Holds an editor with the inputs it was last given. A test changes a field of inputs and applies
// them again, as an owner would, and the callbacks collect edits and selection anchors in the
// order they come.
struct Host {
    ProseEditor editor;
    std::vector<ProseEdit> edits;
    std::vector<std::optional<ProseSelection>> anchors;
    ProseEditorInputs inputs;
    Host(QString id, Document document) {
        inputs.id = std::move(id);
        inputs.document = std::move(document);
        inputs.onEdit = [this](const ProseEdit& edit) { edits.push_back(edit); };
        inputs.onSelectionAnchor = [this](std::optional<ProseSelection> anchor) { anchors.push_back(anchor); };
        editor.resize(720, 900);
        editor.apply(inputs);
    }
    // Reads the view's own document, not inputs.document, which may have moved on without being
    // loaded.
    Document text() const { return AttributedDocument::document(*editor.textView()->document()); }
};

}  // namespace

class ProseEditorTest : public QObject {
    Q_OBJECT
private slots:
    void reloadsOnlyForANewIdentity();
    void reportsEditsWithALiveCapture();
    void revealsOncePerRevision();
    void marksArePlacedAndClearedByTyping();
    void selectionAnchorIsReportedOncePerChange();
    void looksRightInLightAndDark();
    void rightToLeftItemsHaveTheirMarkerOnTheRight();
    void pageKeepsTheManuscriptsDirectionInAMirroredWindow();
    void placeholderShowsOnlyWhileEmpty();
    void typewriterKeepsTheCaretLineInPlace();
    void compositionIsReportedWhenCommitted();
};

void ProseEditorTest::reloadsOnlyForANewIdentity() {
    Host host(QStringLiteral("token-1"), Document{{para("first")}});
    QTest::keyClicks(host.editor.textView(), QStringLiteral("X"));
    host.inputs.document = Document{{para("other")}};
    // The identity is unchanged, so the new document is ignored and the typed X survives. Loading
    // it here would wipe out the writer's text.
    host.editor.apply(host.inputs);
    QCOMPARE(host.text(), Document{{para("Xfirst")}});
    host.inputs.id = QStringLiteral("token-2");
    // A new identity replaces the text, clears the undo history and puts the caret at the start,
    // so undo cannot bring back the previous chapter.
    host.editor.apply(host.inputs);
    QCOMPARE(host.text(), Document{{para("other")}});
    QVERIFY(!host.editor.textView()->document()->isUndoAvailable());
    QCOMPARE(host.editor.textView()->textCursor().position(), 0);
}

void ProseEditorTest::reportsEditsWithALiveCapture() {
    Host host(QStringLiteral("t"), Document{{para("ab")}});
    QVERIFY(host.edits.empty());  // loading is no edit, nor is restyling for another theme
    // Only the theme differs in this second apply. Restyling must not look like writing.
    host.inputs.theme = darkTheme();
    host.editor.apply(host.inputs);
    QVERIFY(host.edits.empty());
    QTest::keyClicks(host.editor.textView(), QStringLiteral("c"));
    QCOMPARE(host.edits.size(), size_t(1));
    QCOMPARE(host.edits[0].id, QStringLiteral("t"));
    // The caret starts at 0, so the key lands in front. This text belongs to the moment of the
    // edit, whereas the capture below reads the current state.
    QCOMPARE(host.edits[0].text, QStringLiteral("cab"));
    // Shift+Return adds a line break inside the paragraph, so the capture still has a single
    // block.
    QTest::keyClick(host.editor.textView(), Qt::Key_Return, Qt::ShiftModifier);
    // The capture copies the text when it is called, not when the edit happened.
    QCOMPARE(host.edits[0].capture().document(), Document{{para("c\nab")}});
    // Undo is reported like any edit; the plain typing above is one coalesced step.
    host.editor.textView()->undo();
    QCOMPARE(host.edits.back().text, QStringLiteral("ab"));
}

void ProseEditorTest::revealsOncePerRevision() {
    Host host(QStringLiteral("t"), Document{{para("one"), para("two words")}});
    // The span names a block and two offsets in it. Block 3 does not exist in a text of two
    // paragraphs.
    host.inputs.reveal = TextSpan{3, 0, 2};
    host.inputs.revealRevision = 1;
    host.editor.apply(host.inputs);  // no such paragraph yet: nothing happens
    QVERIFY(!host.editor.textView()->textCursor().hasSelection());
    host.inputs.reveal = TextSpan{1, 4, 99};
    // Still revision 1, and it works: a reveal that found no paragraph does not use up its
    // revision. The end at 99 is cut to the paragraph's length of 9, which selects 4 to 9.
    host.editor.apply(host.inputs);
    QCOMPARE(host.editor.textView()->textCursor().selectedText(), QStringLiteral("words"));
    host.editor.textView()->moveCursor(QTextCursor::Start);
    host.editor.apply(host.inputs);  // the same revision does not reveal again
    QVERIFY(!host.editor.textView()->textCursor().hasSelection());
    // Both offsets lie beyond the three letters of "one" and are cut to 3, which leaves a caret at
    // the end and no selection.
    host.inputs.reveal = TextSpan{0, 9, 12};
    host.inputs.revealRevision = 2;
    host.editor.apply(host.inputs);
    QCOMPARE(host.editor.textView()->textCursor().position(), 3);
    QVERIFY(!host.editor.textView()->textCursor().hasSelection());
}

void ProseEditorTest::marksArePlacedAndClearedByTyping() {
    Host host(QStringLiteral("t"), Document{{para("Anna met Bob."), para("Later.")}});
    // "Bob" stands at 9 to 12, so this quote matches. The next one reaches 14 in a paragraph of 13
    // characters, and the third has the right span but different letters; both are left out.
    StorySource fits{"c", "Chapter", "Bob", TextSpan{0, 9, 12}};
    StorySource edited{"c", "Chapter", "Bobby", TextSpan{0, 9, 14}};
    StorySource stale{"c", "Chapter", "Bab", TextSpan{0, 9, 12}};
    host.inputs.guardianAnnotations = {{QStringLiteral("k1"), fits}, {QStringLiteral("k2"), edited}, {QStringLiteral("k3"), stale}};
    ProofreadIssue issue;
    issue.span = TextSpan{1, 0, 5};
    ProofreadIssue empty;
    // A span of no length has nothing to underline and gives no hit.
    empty.span = TextSpan{1, 2, 2};
    host.inputs.proofIssues = {issue, empty};
    host.inputs.proofRevision = 1;
    host.editor.apply(host.inputs);
    ProseTextView* view = host.editor.textView();
    QCOMPARE(view->guardianHits().size(), size_t(1));
    QCOMPARE(view->guardianHits()[0].key, QStringLiteral("k1"));
    QCOMPARE(view->guardianHits()[0].range.location, 9);
    QCOMPARE(view->proofreadingHits().size(), size_t(1));
    // The first paragraph has 13 characters and its break counts one, so the second begins at 14.
    QCOMPARE(view->proofreadingHits()[0].range.location, 14);
    // Underlined at layout only: the stored text and its undo history are untouched.
    QTextBlock first = view->document()->firstBlock();
    auto formats = first.layout()->formats();
    QVERIFY(std::any_of(formats.begin(), formats.end(), [](const QTextLayout::FormatRange& r) {
        return r.start == 9 && r.format.underlineStyle() == QTextCharFormat::DashUnderline;
    }));
    QVERIFY(!view->document()->isUndoAvailable());
    QVERIFY(host.edits.empty());

    // Typing in the first paragraph also clears the proofreading mark in the second. This is the
    // first edit reported, so placing the marks was not taken for one.
    QTest::keyClicks(view, QStringLiteral("x"));
    QVERIFY(view->guardianHits().empty());
    QVERIFY(view->proofreadingHits().empty());
    QCOMPARE(host.edits.size(), size_t(1));
    host.editor.apply(host.inputs);  // nothing new: the marks stay off
    QVERIFY(view->guardianHits().empty());
    // Has to come before the new revision: with the x in front, 9 to 12 would read " Bo" and the
    // quote would not match.
    view->undo();
    host.inputs.guardianRevision = 5;  // a completed save brings them back
    host.editor.apply(host.inputs);
    QCOMPARE(view->guardianHits().size(), size_t(1));
}

void ProseEditorTest::selectionAnchorIsReportedOncePerChange() {
    Host host(QStringLiteral("t"), Document{{para("a few words to select")}});
    host.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.editor));
    QTextCursor cursor = host.editor.textView()->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    host.editor.textView()->setTextCursor(cursor);
    // Setting the same selection again must not add a second report.
    host.editor.textView()->setTextCursor(cursor);
    QVERIFY(QTest::qWaitFor([&] { return !host.anchors.empty(); }));
    // Gives a surplus report the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(host.anchors.size(), size_t(1));
    QVERIFY(host.anchors[0]);
    QVERIFY(host.anchors[0]->bounds.width() > 0);
    QCOMPARE(host.anchors[0]->viewport, QSizeF(host.editor.textView()->viewport()->size()));
    host.editor.textView()->moveCursor(QTextCursor::End);
    QVERIFY(QTest::qWaitFor([&] { return host.anchors.size() == 2; }));
    // An anchor without a value says that the selection is gone.
    QVERIFY(!host.anchors[1]);

    // Dragging reports nothing until the button is released.
    QWidget* surface = host.editor.textView()->viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(2, 10));
    QTest::mouseMove(surface, QPoint(80, 10));
    QCoreApplication::processEvents();
    // Still the two earlier reports, although the drag has already passed over text.
    QCOMPARE(host.anchors.size(), size_t(2));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(80, 10));
    QVERIFY(QTest::qWaitFor([&] { return host.anchors.size() == 3; }));
    QVERIFY(host.anchors[2]);
}

void ProseEditorTest::looksRightInLightAndDark() {
    for (const ProseTheme& theme : {defaultProseTheme(), darkTheme()}) {
        Host host(QStringLiteral("t"), sampleChapter());
        host.inputs.theme = theme;
        host.editor.apply(host.inputs);
        host.editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.editor));
        QImage picture = host.editor.grab().toImage();
        // The theme's name keeps the two pictures from overwriting each other.
        QString path = QDir::temp().filePath(QStringLiteral("prose-editor-%1.png").arg(theme.name));
        QVERIFY(picture.save(path));
        // The canvas takes the theme's background; the margin left of a list item holds its marker.
        QCOMPARE(picture.pixelColor(picture.width() - 30, picture.height() - 5).rgb(), theme.background.rgb());
        ProseTextView* view = host.editor.textView();
        QTextBlock item = view->document()->findBlockByNumber(3);
        // The text's rectangle in document coordinates, used below as picture pixels. That holds
        // while the view is not scrolled, starts at the editor's top left corner and is drawn at
        // one pixel per unit.
        QRectF line = item.layout()->lineAt(0).naturalTextRect().translated(item.layout()->position());
        bool markerDrawn = false;
        // Scans the strip from the left edge to where the text begins, at the height of the item's
        // first line. One pixel that differs from the background is enough.
        for (int x = 0; x < int(line.left()); ++x) {
            for (int y = int(line.top()); y < int(line.bottom()); ++y) {
                markerDrawn = markerDrawn || picture.pixelColor(x, y).rgb() != theme.background.rgb();
            }
        }
        QVERIFY(markerDrawn);
    }
}

void ProseEditorTest::rightToLeftItemsHaveTheirMarkerOnTheRight() {
    Host host(QStringLiteral("t"), Document{{para("\u0645\u0631\u062D\u0628\u0627", {ordered(1, true, true)}), para("")}});
    // The manuscript's language turns the page from right to left, which moves the margin for
    // markers to the other side.
    host.inputs.manuscriptLanguage = QStringLiteral("ar");
    host.editor.apply(host.inputs);
    host.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.editor));
    QImage picture = host.editor.grab().toImage();
    picture.save(QDir::temp().filePath(QStringLiteral("prose-editor-rtl.png")));
    QTextBlock item = host.editor.textView()->document()->firstBlock();
    QRectF line = item.layout()->lineAt(0).naturalTextRect().translated(item.layout()->position());
    auto inked = [&](int fromX, int toX) {
        // Kept within the picture, because the strip beside the text may reach past its edge.
        for (int x = std::max(fromX, 0); x < std::min(toX, picture.width()); ++x) {
            for (int y = int(line.top()); y < int(line.bottom()); ++y) {
                if (picture.pixelColor(x, y).rgb() != host.inputs.theme.background.rgb()) return true;
            }
        }
        return false;
    };
    // Starts 2 pixels away from the text, so that the edge of a letter is not mistaken for the
    // marker.
    QVERIFY(inked(int(line.right()) + 2, int(line.right()) + 60));
    QVERIFY(!inked(int(line.left()) - 60, int(line.left()) - 2));
}

void ProseEditorTest::pageKeepsTheManuscriptsDirectionInAMirroredWindow() {
    // Applies to the whole application, so it is put back at the end for the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const struct {
        const char* language;
        Qt::LayoutDirection page;
    } rows[] = {{"en", Qt::LeftToRight}, {"und", Qt::LeftToRight}, {"ar", Qt::RightToLeft}, {"en", Qt::LeftToRight}};
    Host host(QStringLiteral("t"), Document{{para("An English line.")}});
    for (const auto& row : rows) {
        host.inputs.manuscriptLanguage = QString::fromLatin1(row.language);
        host.editor.apply(host.inputs);
        QCOMPARE(host.editor.textView()->layoutDirection(), row.page);
    }
    // The English line starts at the page's left edge although the window is mirrored.
    host.inputs.manuscriptLanguage = QStringLiteral("en");
    host.editor.apply(host.inputs);
    host.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.editor));
    const QTextBlock first = host.editor.textView()->document()->firstBlock();
    QVERIFY(first.layout()->lineAt(0).naturalTextRect().left() < host.editor.width() / 4);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

void ProseEditorTest::placeholderShowsOnlyWhileEmpty() {
    // No blocks at all, which the editor has to treat as empty text.
    Host host(QStringLiteral("t"), Document{});
    host.inputs.placeholder = QStringLiteral("Start writing");
    host.editor.apply(host.inputs);
    host.editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.editor));
    // Takes a new picture on each call and searches the top left corner, where the placeholder is
    // drawn. Typed text is drawn in the ink colour, so it does not count as a match.
    auto mutedInk = [&] {
        QImage picture = host.editor.grab().toImage();
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (picture.pixelColor(x, y).rgb() == host.inputs.theme.muted.rgb()) return true;
            }
        }
        return false;
    };
    QVERIFY(mutedInk());
    QTest::keyClicks(host.editor.textView(), QStringLiteral("A"));
    QVERIFY(!mutedInk());
    // Deleting the last character makes the text empty again, so the placeholder depends on the
    // content and not on whether anything was ever typed.
    QTest::keyClick(host.editor.textView(), Qt::Key_Backspace);
    QVERIFY(mutedInk());
}

void ProseEditorTest::typewriterKeepsTheCaretLineInPlace() {
    Document chapter;
    for (int i = 0; i < 80; ++i) chapter.blocks.push_back(para("Line " + std::to_string(i)));
    Host host(QStringLiteral("t"), chapter);
    host.editor.resize(600, 400);
    host.editor.show();
    host.editor.activateWindow();
    host.editor.textView()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&host.editor));
    host.inputs.typewriter = true;
    host.editor.apply(host.inputs);
    ProseTextView* view = host.editor.textView();
    QTextCursor cursor(view->document());
    cursor.setPosition(view->document()->findBlockByNumber(40).position());
    view->setTextCursor(cursor);
    double middle = view->cursorRect().center().y();
    // Allows one pixel, since the scroll position and the caret's rectangle are whole numbers
    // while the ratio is not.
    QVERIFY(std::abs(middle - quenbar::bindings::typewriterCaretRatio() * view->viewport()->height()) <= 1);
    cursor.setPosition(0);
    view->setTextCursor(cursor);
    QCOMPARE(view->verticalScrollBar()->value(), 0);  // the scroll stops at the top edge
}

void ProseEditorTest::compositionIsReportedWhenCommitted() {
    Host host(QStringLiteral("t"), Document{{para("")}});
    ProseTextView* view = host.editor.textView();
    // Text being composed is shown in place but is not yet part of the document, so no edit may be
    // reported for it.
    QInputMethodEvent composing(QStringLiteral("-"), {});
    QCoreApplication::sendEvent(view, &composing);
    QVERIFY(host.edits.empty());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("\u00E9"));
    QCoreApplication::sendEvent(view, &committed);
    QCOMPARE(host.text(), Document{{para("\u00E9")}});
    QCOMPARE(host.edits.back().text, QStringLiteral("\u00E9"));
}

QTEST_MAIN(ProseEditorTest)
#include "prose_editor_test.moc"
