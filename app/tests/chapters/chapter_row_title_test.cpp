// A chapter row's title keeps to one line and ends in "…" when the row is too narrow.
#include <QtTest>

#include "chapters/ChapterRowTitle.h"
#include "theme/Font.h"

class ChapterRowTitleTest : public QObject {
    Q_OBJECT

private slots:
    void elidesAtTheTailOnlyWhenTooNarrow() {
        const QString title = QStringLiteral("2 · The Science of Deduction");
        ChapterRowTitle label;
        label.setFont(Font::system(13));
        label.setText(title);
        // Fonts with fractional advances need the next whole pixel to fit.
        const int full = qCeil(QFontMetricsF(label.font()).horizontalAdvance(title));
        const struct {
            int width;
            bool elided;
        } cases[] = {{full + 10, false}, {full, false}, {full - 1, true}, {60, true}};
        for (const auto& c : cases) {
            label.resize(c.width, 20);
            const QString shown = label.shownText();
            QCOMPARE(shown.endsWith(QChar(0x2026)), c.elided);
            QVERIFY(QFontMetrics(label.font()).horizontalAdvance(shown) <= c.width);
            if (!c.elided) QCOMPARE(shown, title);
        }
        // The full title stays the label's text, and the row may squeeze it to nothing.
        QCOMPARE(label.text(), title);
        QCOMPARE(label.minimumSizeHint().width(), 0);
    }
};

QTEST_MAIN(ChapterRowTitleTest)
#include "chapter_row_title_test.moc"
