// Copy and paste: the editor's own HTML keeps marks and comments, HTML from
// elsewhere pastes flattened, plain text goes through the core's paste conversion,
// and addresses become links.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include "ProseTextView.h"

using namespace quenbar;
using namespace quenbar::editor;

namespace {

// Checks what reaches the document when content passes through the clipboard, the HTML importer or
// the keyboard. The clipboard tests load a small document into a fresh view, place the caret or
// selection, fill the application's clipboard and paste, then compare the blocks read back from
// the view with values built by the helpers below. The name of the newest undo step tells which
// path handled the input, such as "Paste" or "Link". The clipboard is shared by the whole
// application, so a test has to fill it before it pastes.
BlockType paragraph() { return BlockType{BlockType::paragraph{}}; }
TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{std::move(text), std::move(marks)}; }
DocBlock para(std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return DocBlock{paragraph(), std::move(containers), std::move(runs)};
}
const Mark bold{Mark::bold{}};
const Mark italic{Mark::italic{}};
Mark link(std::string href) { return Mark{Mark::link{std::move(href)}}; }
Mark comment() { return Mark{Mark::comment{"c-1", "Check this"}}; }

// Positions count characters from the start of the document, and the break between two blocks
// counts as one. With "Above" as the first block, the second begins at position 6.
struct Fixture {
    ProseTextView view;
    explicit Fixture(const Document& start, int from, int to = -1) {
        view.resize(600, 400);
        view.load(start);
        select(from, to);
    }
    void select(int from, int to = -1) {
        QTextCursor cursor(view.document());
        cursor.setPosition(from);
        // A negative end leaves only a caret at the first position. Otherwise the anchor stays at
        // the first position and the caret stands at the end.
        cursor.setPosition(to < 0 ? from : to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    Document text() const { return AttributedDocument::document(*view.document()); }
};

}  // namespace

class ProsePasteTest : public QObject {
    Q_OBJECT

private slots:
    void copyWritesTheThreeTypesAndPastesBackMarksAndComments() {
        // The selection 0 to 28 is the whole document: 16 characters in the first paragraph, one
        // break and 11 in the second.
        Fixture source(Document{{para({run("Plain "), run("bold", {bold}), run(" noted", {comment()})}),
                                 para({run("Second "), run("line", {italic})})}},
                       0, 28);
        source.view.copy();
        // The clipboard owns this object, and the pointer holds only until the clipboard's
        // contents change, so it is read before anything else is copied.
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied->hasFormat("com.quenbar.html"));
        QVERIFY(copied->hasHtml());
        QCOMPARE(copied->text(), QStringLiteral("Plain bold noted\nSecond line"));

        Fixture target(Document{{para({run("Start end")})}}, 6);
        target.view.paste();
        const Document pasted = target.text();
        QCOMPARE(pasted.blocks.size(), size_t(2));
        // Caret 6 stands between "Start " and "end". The first pasted paragraph joins the text
        // before the caret, and as "Start " and "Plain " both carry no marks they come back as one
        // run.
        QCOMPARE(pasted.blocks[0].runs,
                 (std::vector<TextRun>{run("Start Plain "), run("bold", {bold}), run(" noted", {comment()})}));
        // The last pasted paragraph takes in the text that stood after the caret. "end" does not
        // pick up the italic of the run before it.
        QCOMPARE(pasted.blocks[1].runs, (std::vector<TextRun>{run("Second "), run("line", {italic}), run("end")}));
        QCOMPARE(target.view.undoActionName(), QStringLiteral("Paste"));
    }

    // Rich text from another program keeps only paragraphs, lists and the marks its
    // fonts show.
    void foreignHtmlIsFlattened() {
        const Mark strike{Mark::strike{}};
        const Mark underline{Mark::underline{}};
        // The first flag says that the paragraph begins an item, the second that this item begins
        // a list. A paragraph inside an item already begun has both false.
        const Container bulletStarts{Container::bulletItem{true, true}};
        const Container bulletInner{Container::bulletItem{false, false}};
        const Container bulletNextItem{Container::bulletItem{true, false}};
        struct Case {
            const char* html;
            std::vector<DocBlock> blocks;
        };
        // Containers are listed from the outermost inwards. For "b" in the nested list, the first
        // entry continues the item of "a" and the second begins the inner list.
        const std::vector<Case> cases{
            {"<h2>Title</h2><p>One <b>two</b></p>", {para({run("Title", {bold})}), para({run("One "), run("two", {bold})})}},
            {"<blockquote><p>Quoted</p></blockquote>", {para({run("Quoted")})}},
            {"<pre><code>let x</code></pre>", {para({run("let x")})}},
            {"<p><span style=\"font-weight:700\">b</span><i>i</i><s>s</s><u>u</u><a href=\"https://x.org/\">l</a></p>",
             {para({run("b", {bold}), run("i", {italic}), run("s", {strike}), run("u", {underline}),
                    run("l", {link("https://x.org/")})})}},
            {"<p><mark>lit</mark> <span style=\"background:yellow;color:red;font-size:30pt\">up</span></p>",
             {para({run("lit up")})}},
            {"<p>a<br>b<img src=\"/etc/hostname\">c</p>", {para({run("a\nbc")})}},
            {"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>",
             {para({run("a")}, {bulletStarts}), para({run("b")}, {bulletInner, bulletStarts}),
              para({run("c")}, {bulletNextItem})}},
            {"<ol type=\"a\"><li>x</li><li>y</li></ol>",
             {para({run("x")}, {Container{Container::orderedItem{1, "a", true, true}}}),
              para({run("y")}, {Container{Container::orderedItem{1, "a", true, false}}})}},
            {"<html><head><meta charset=\"utf-8\"><title>Page</title><style>p{color:red}</style></head><body>\n"
             "<!--StartFragment--><b style=\"font-weight:normal\" id=\"docs-guid\"><p>Plain <span "
             "style=\"font-style:italic\">slanted</span></p></b><script>x()</script><!--EndFragment-->\n</body></html>",
             {para({run("Plain "), run("slanted", {italic})})}},
            {"<ol><li>one</li></ol><p>after</p>",
             {para({run("one")}, {Container{Container::orderedItem{1, std::nullopt, true, true}}}), para({run("after")})}},
        };
        for (const Case& test : cases) {
            Fixture fixture(Document{{para({})}}, 0);
            auto* data = new QMimeData;
            data->setHtml(QString::fromUtf8(test.html));
            // Plain text is offered beside the HTML, so a paste that took it instead would give
            // "plain" and fail. The clipboard takes ownership of the object in setMimeData, which
            // is why nothing deletes it here.
            data->setText("plain");
            QApplication::clipboard()->setMimeData(data);
            fixture.view.paste();
            QVERIFY2(fixture.text().blocks == test.blocks, test.html);
            QCOMPARE(fixture.view.undoActionName(), QStringLiteral("Paste"));
        }
        QVERIFY(AttributedDocument::blocksImportingHtml(QString()).empty());
    }

    // Pasted HTML that names a stylesheet on disk must not make the editor read it.
    void foreignHtmlLoadsNothing() {
        QTemporaryDir folder;
        QFile sheet(folder.filePath("style.css"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("p { font-weight: bold; font-style: italic }");
        // Closing flushes the rule to disk, so the file has its full content by the time the
        // importer is given its address.
        sheet.close();
        const QString html = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" +
                             QUrl::fromLocalFile(sheet.fileName()).toString() + "\"></head><body><p>Plain</p></body></html>";
        // Were the sheet applied, the run would come back bold and italic. The importer is called
        // directly, without a view or the clipboard.
        QCOMPARE(AttributedDocument::blocksImportingHtml(html), (std::vector<DocBlock>{para({run("Plain")})}));
    }

    // Ctrl+Shift+V takes the plain text and the marks at the caret, never the source's.
    void pastingAsPlainText() {
        Fixture fixture(Document{{para({run("ab", {italic})})}}, 1);
        auto* data = new QMimeData;
        data->setHtml("<h1>Big <b>bold</b></h1>");
        data->setText("Big bold");
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(&fixture.view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        // The caret stood between "a" and "b", both italic. The pasted text takes that italic, so
        // all three pieces merge into one run, and neither the heading nor the bold of the HTML
        // shows.
        QCOMPARE(fixture.text(), (Document{{para({run("aBig boldb", {italic})})}}));
        QCOMPARE(fixture.view.undoActionName(), QStringLiteral("Paste"));
    }

    void markdownStyleTextPastesWithMarks() {
        Fixture plain(Document{{para({})}}, 0);
        // setText offers plain text only, so there is no HTML to prefer and the markup characters
        // themselves have to be converted.
        QApplication::clipboard()->setText("**b** and _i_");
        plain.view.paste();
        QCOMPARE(plain.text().blocks.at(0).runs, (std::vector<TextRun>{run("b", {bold}), run(" and "), run("i", {italic})}));
    }

    void addressesBecomeLinks() {
        // "Read this " is 10 characters long, so 10 to 14 selects exactly "word".
        Fixture selected(Document{{para({run("Read this word now")})}}, 10, 14);
        QApplication::clipboard()->setText("  https://example.com/page ");
        selected.view.paste();
        // An address pasted over a selection keeps the selected text and links it. The spaces
        // around the address are not part of the link.
        QCOMPARE(selected.text().blocks.at(0).runs,
                 (std::vector<TextRun>{run("Read this "), run("word", {link("https://example.com/page")}), run(" now")}));
        QCOMPARE(selected.view.undoActionName(), QStringLiteral("Link"));

        Fixture typed(Document{{para({})}}, 0);
        QTest::keyClicks(&typed.view, "see example.com ");
        QCOMPARE(typed.text().blocks.at(0).runs,
                 (std::vector<TextRun>{run("see "), run("example.com", {link("http://example.com")}), run(" ")}));
        QCOMPARE(typed.view.undoActionName(), QStringLiteral("Link"));
        // Linking is a step of its own: undoing it removes the link but leaves the typed text,
        // with its last space.
        typed.view.undo();
        QCOMPARE(typed.text().blocks.at(0).runs, (std::vector<TextRun>{run("see example.com ")}));
    }

    // The caret sits either before or after the rule character; the paste opens a
    // paragraph on that side and lands in it, an escape step of its own before "Paste".
    void pastingOnARuleOpensAParagraphBesideIt() {
        const DocBlock rule{BlockType{BlockType::horizontalRule{}}, {}, {}};
        const Document start{{para({run("Above")}), rule, para({run("Below")})}};
        for (const bool after : {true, false}) {
            // "Above" and its break fill positions 0 to 5 and the rule is the one character at 6,
            // so caret 6 is before it and 7 after it.
            Fixture fixture(start, after ? 7 : 6);
            QApplication::clipboard()->setText("Pasted");
            fixture.view.paste();
            const Document pasted = fixture.text();
            QCOMPARE(pasted.blocks.size(), size_t(4));
            // With the caret after the rule the order is Above, rule, Pasted, Below. Before it,
            // the pasted paragraph pushes the rule to index 2.
            const std::size_t rulePlace = after ? 1 : 2;
            QVERIFY(std::holds_alternative<BlockType::horizontalRule>(pasted.blocks[rulePlace].kind.value));
            QCOMPARE(pasted.blocks[after ? 2 : 1].runs, (std::vector<TextRun>{run("Pasted")}));
            QCOMPARE(pasted.blocks[0].runs, (std::vector<TextRun>{run("Above")}));
            QCOMPARE(pasted.blocks[3].runs, (std::vector<TextRun>{run("Below")}));
            QCOMPARE(fixture.view.undoActionName(), QStringLiteral("Paste"));
            // The first undo takes back the pasted text and leaves the step that opened the
            // paragraph, named "Typing". The second brings back the loaded document.
            fixture.view.undo();
            QCOMPARE(fixture.view.undoActionName(), QStringLiteral("Typing"));
            fixture.view.undo();
            QCOMPARE(fixture.text(), start);
        }
    }
};

// QTEST_MAIN supplies the main function with its application object. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(ProsePasteTest)
#include "prose_paste_test.moc"
