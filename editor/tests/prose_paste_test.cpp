// Copy and paste: the editor's own HTML keeps marks and comments, HTML from
// elsewhere pastes as blocks, plain text goes through the core's paste conversion,
// and addresses become links.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include "ProseTextView.h"

using namespace quenbar;
using namespace quenbar::editor;

namespace {

BlockType paragraph() { return BlockType{BlockType::paragraph{}}; }
TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{std::move(text), std::move(marks)}; }
DocBlock para(std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return DocBlock{paragraph(), std::move(containers), std::move(runs)};
}
const Mark bold{Mark::bold{}};
const Mark italic{Mark::italic{}};
Mark link(std::string href) { return Mark{Mark::link{std::move(href)}}; }
Mark comment() { return Mark{Mark::comment{"c-1", "Check this"}}; }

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
        Fixture source(Document{{para({run("Plain "), run("bold", {bold}), run(" noted", {comment()})}),
                                 para({run("Second "), run("line", {italic})})}},
                       0, 28);
        source.view.copy();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied->hasFormat("com.quenbar.html"));
        QVERIFY(copied->hasHtml());
        QCOMPARE(copied->text(), QStringLiteral("Plain bold noted\nSecond line"));

        Fixture target(Document{{para({run("Start end")})}}, 6);
        target.view.paste();
        const Document pasted = target.text();
        QCOMPARE(pasted.blocks.size(), size_t(2));
        QCOMPARE(pasted.blocks[0].runs,
                 (std::vector<TextRun>{run("Start Plain "), run("bold", {bold}), run(" noted", {comment()})}));
        QCOMPARE(pasted.blocks[1].runs, (std::vector<TextRun>{run("Second "), run("line", {italic}), run("end")}));
        QCOMPARE(target.view.undoActionName(), QStringLiteral("Paste"));
    }

    void htmlFromElsewhereAndMarkdownStyleText() {
        Fixture html(Document{{para({})}}, 0);
        auto* data = new QMimeData;
        data->setHtml("<html><body><h2>Title</h2><p>One <b>two</b></p><ul><li>item</li></ul></body></html>");
        data->setText("Title One two item");
        QApplication::clipboard()->setMimeData(data);
        html.view.paste();
        const Document fromHtml = html.text();
        QVERIFY(fromHtml.blocks.size() >= 3);
        QVERIFY(std::holds_alternative<BlockType::heading>(fromHtml.blocks[0].kind.value));
        QCOMPARE(fromHtml.blocks[1].runs, (std::vector<TextRun>{run("One "), run("two", {bold})}));
        QVERIFY(!fromHtml.blocks[2].containers.empty());

        Fixture plain(Document{{para({})}}, 0);
        QApplication::clipboard()->setText("**b** and _i_");
        plain.view.paste();
        QCOMPARE(plain.text().blocks.at(0).runs, (std::vector<TextRun>{run("b", {bold}), run(" and "), run("i", {italic})}));
    }

    void addressesBecomeLinks() {
        Fixture selected(Document{{para({run("Read this word now")})}}, 10, 14);
        QApplication::clipboard()->setText("  https://example.com/page ");
        selected.view.paste();
        QCOMPARE(selected.text().blocks.at(0).runs,
                 (std::vector<TextRun>{run("Read this "), run("word", {link("https://example.com/page")}), run(" now")}));
        QCOMPARE(selected.view.undoActionName(), QStringLiteral("Link"));

        Fixture typed(Document{{para({})}}, 0);
        QTest::keyClicks(&typed.view, "see example.com ");
        QCOMPARE(typed.text().blocks.at(0).runs,
                 (std::vector<TextRun>{run("see "), run("example.com", {link("http://example.com")}), run(" ")}));
        QCOMPARE(typed.view.undoActionName(), QStringLiteral("Link"));
        typed.view.undo();
        QCOMPARE(typed.text().blocks.at(0).runs, (std::vector<TextRun>{run("see example.com ")}));
    }

    // The caret sits either before or after the rule character; the paste opens a
    // paragraph on that side and lands in it, an escape step of its own before "Paste".
    void pastingOnARuleOpensAParagraphBesideIt() {
        const DocBlock rule{BlockType{BlockType::horizontalRule{}}, {}, {}};
        const Document start{{para({run("Above")}), rule, para({run("Below")})}};
        for (const bool after : {true, false}) {
            Fixture fixture(start, after ? 7 : 6);
            QApplication::clipboard()->setText("Pasted");
            fixture.view.paste();
            const Document pasted = fixture.text();
            QCOMPARE(pasted.blocks.size(), size_t(4));
            const std::size_t rulePlace = after ? 1 : 2;
            QVERIFY(std::holds_alternative<BlockType::horizontalRule>(pasted.blocks[rulePlace].kind.value));
            QCOMPARE(pasted.blocks[after ? 2 : 1].runs, (std::vector<TextRun>{run("Pasted")}));
            QCOMPARE(pasted.blocks[0].runs, (std::vector<TextRun>{run("Above")}));
            QCOMPARE(pasted.blocks[3].runs, (std::vector<TextRun>{run("Below")}));
            QCOMPARE(fixture.view.undoActionName(), QStringLiteral("Paste"));
            fixture.view.undo();
            QCOMPARE(fixture.view.undoActionName(), QStringLiteral("Typing"));
            fixture.view.undo();
            QCOMPARE(fixture.text(), start);
        }
    }
};

QTEST_MAIN(ProsePasteTest)
#include "prose_paste_test.moc"
