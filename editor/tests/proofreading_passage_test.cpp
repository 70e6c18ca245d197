// The passage around the caret that goes to the model for proofreading: its bounds, the
// document position it begins at, and whether the text still holds it.
#include <QTest>
#include <QTextCursor>

#include "ProseTextView.h"

using namespace quenbar;
using namespace quenbar::editor;

namespace {

// The model's text is UTF-8, while the positions in these tests count the UTF-16 units of the Qt
// document.
DocBlock para(const QString& text) {
    return DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{text.toStdString(), {}}}};
}

struct Fixture {
    ProseTextView view;
    // The text is loaded before the caret is set, since a position beyond the end of the document
    // would be refused.
    explicit Fixture(const QStringList& paragraphs, int caret) {
        Document document;
        for (const auto& p : paragraphs) document.blocks.push_back(para(p));
        view.load(document);
        QTextCursor cursor(view.document());
        cursor.setPosition(caret);
        view.setTextCursor(cursor);
    }
};

// One unit for each letter, so a count is also a length and a position.
QString letters(int count) { return QString(count, u'a'); }

}  // namespace

class ProofreadingPassageTest : public QObject {
    Q_OBJECT

private slots:
    void boundsAndStart_data() {
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("length");
        QTest::addColumn<uint>("block");
        QTest::addColumn<uint>("offset");
        // The passage starts 1,000 units before the caret, at 4000, and runs to the end of the
        // text at 5100.
        QTest::newRow("near the end") << QStringList{letters(5100)} << 5000 << 4000 << 1100 << 0u << 4000u;
        // With just 200 units before the caret the start stops at 0. The passage ends at 500,
        // which is 300 beyond the caret.
        QTest::newRow("near the start") << QStringList{letters(5100)} << 200 << 0 << 500 << 0u << 0u;
        // Paragraph breaks count one unit each; the start is in the third paragraph.
        QTest::newRow("later paragraph") << QStringList{letters(100), letters(100), letters(2000)} << 1402 << 402
                                         << 1200 << 2u << 200u;
    }
    void boundsAndStart() {
        QFETCH(QStringList, paragraphs);
        QFETCH(int, caret);
        Fixture f(paragraphs, caret);
        const auto passage = f.view.proofreadingPassage();
        // Stops here when there is no passage, before the lines below reach into it.
        QVERIFY(passage);
        QTEST(passage->range.location, "location");
        QTEST(passage->range.length, "length");
        QTEST(passage->start.block, "block");
        QTEST(passage->start.offset, "offset");
        QCOMPARE(passage->text.size(), passage->range.length);
        QVERIFY(f.view.isPassageCurrent(*passage));
    }

    void tooLittleTextGivesNone() {
        // 62 characters, but the trailing spaces do not count, which leaves 59, one below the
        // minimum that the second fixture just meets.
        Fixture f({letters(59) + QStringLiteral("   ")}, 10);
        QVERIFY(!f.view.proofreadingPassage());
        Fixture enough({letters(60)}, 10);
        QVERIFY(enough.view.proofreadingPassage());
    }

    void aCharacterIsNeverCut() {
        // The emoji's two units sit across the start 1,000 units before the caret.
        const QString text = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x8C\x8A") + letters(1100);
        // 1002 - 1000 = 2 lies between the emoji's units at 1 and 2. The start moves back to 1, so
        // the letter at 0 stays outside.
        Fixture f({text}, 1002);
        const auto passage = f.view.proofreadingPassage();
        QVERIFY(passage);
        QCOMPARE(passage->range.location, 1);
        QVERIFY(passage->text.startsWith(QString::fromUtf8("\xF0\x9F\x8C\x8A")));
    }

    void anEditInsideOrBeforeMakesItStale() {
        Fixture f({letters(1100), letters(300)}, 1300);
        const auto passage = f.view.proofreadingPassage();
        QVERIFY(passage);
        // The caret at 1300 is in the second paragraph, which begins at 1101, while the start at
        // 300 is still in the first.
        QCOMPARE(passage->start.offset, 300u);
        QTest::keyClicks(&f.view, QStringLiteral("b"));
        QVERIFY(!f.view.isPassageCurrent(*passage));
        // Undoing makes the passage current again, so the check looks at what the text holds and
        // not at how many edits were made.
        f.view.undo();
        QVERIFY(f.view.isPassageCurrent(*passage));
        // The same text at the same place, but a paragraph break in front moved it into
        // another block.
        QTextCursor cursor(f.view.document());
        cursor.setPosition(5);
        f.view.setTextCursor(cursor);
        // The break adds one unit in front of the passage and the Delete below removes one, so
        // position 300 and the text there agree again. The start is now offset 295 of block 1
        // instead of 300 of block 0, and that alone makes the passage stale.
        QTest::keyClick(&f.view, Qt::Key_Return);
        cursor.setPosition(0);
        f.view.setTextCursor(cursor);
        QTest::keyClick(&f.view, Qt::Key_Delete);
        QCOMPARE(f.view.document()->toPlainText().mid(passage->range.location, passage->range.length), passage->text);
        QVERIFY(!f.view.isPassageCurrent(*passage));
    }
};

QTEST_MAIN(ProofreadingPassageTest)
#include "proofreading_passage_test.moc"
