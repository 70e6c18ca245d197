// Stacked shares and column charts read along the line: right to left they start at the right.
#include <QtTest>

#include "analysis/ColumnChart.h"
#include "analysis/SegmentBar.h"
#include "support/themed_test.h"

class ChartDirectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;

private slots:
    // Built once, before the first row, and kept for every test in the class.
    void initTestCase() { themed_ = std::make_unique<ThemeFixture>(); }

    void segmentsStartAtTheLeadingEdge_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("firstAt");   // a point inside the first quarter of the reading line
        QTest::addColumn<int>("secondAt");  // a point inside the rest
        // The bar is 200 wide and the first share is 0.25, so it covers 50 pixels: 0 to 50 from
        // the left, or 150 to 200 when mirrored. The points 20 and 180 therefore swap segments
        // with the direction.
        QTest::newRow("left to right") << Qt::LeftToRight << 20 << 180;
        QTest::newRow("right to left") << Qt::RightToLeft << 180 << 20;
    }
    void segmentsStartAtTheLeadingEdge() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, firstAt);
        QFETCH(int, secondAt);
        SegmentBar bar({{.fraction = 0.25, .tone = quenbar::Tone::accent, .tooltip = "Dialogue", .label = std::nullopt},
                        {.fraction = 0.75, .tone = quenbar::Tone::success, .tooltip = "Narration", .label = std::nullopt}});
        bar.setLayoutDirection(direction);
        // The sample points are only right for this width, so the size is set before the hit tests
        // and the grab.
        bar.resize(200, 12);
        QCOMPARE(bar.segmentAt(QPoint(firstAt, 6)), 0);
        QCOMPARE(bar.segmentAt(QPoint(secondAt, 6)), 1);
        const QImage image = bar.grab().toImage();
        // Ties the painting to the hit test. Only a difference is asked for, so the theme's actual
        // colours do not matter.
        QVERIFY(image.pixelColor(firstAt, 6) != image.pixelColor(secondAt, 6));
    }

    void columnsStartAtTheLeadingEdge() {
        std::vector<quenbar::ColumnBar> columns;
        for (const char* key : {"one", "two", "three"})
            columns.push_back({.key = key, .value = "", .fraction = 0.5, .tone = quenbar::Tone::accent, .tooltip = key,
                               .detail = std::nullopt});
        ColumnChart ltr(columns);
        ColumnChart rtl(columns);
        rtl.setLayoutDirection(Qt::RightToLeft);
        // The mirror formula below uses one width for both charts, so they have to agree first.
        QCOMPARE(rtl.width(), ltr.width());
        for (int i = 0; i < 3; ++i) {
            const QRect forward = ltr.columnRect(i);
            const QRect mirrored = rtl.columnRect(i);
            // QRect::right() is the last pixel inside, hence the extra 1. In a chart 100 wide, a
            // column on pixels 10 to 19 mirrors to 80 to 89, and 100 - 19 - 1 = 80.
            QCOMPARE(mirrored.left(), ltr.width() - forward.right() - 1);
            QCOMPARE(rtl.columnAt(mirrored.center()), i);
        }
        // Indexes follow the data and not the screen, so column 0 is the rightmost one here.
        QVERIFY(rtl.columnRect(0).left() > rtl.columnRect(2).left());
        std::vector<std::string> chosen;
        connect(&rtl, &ColumnChart::chosen, this, [&chosen](const std::string& key) { chosen.push_back(key); });
        // The click lands on the right-hand column and must report the key of the first entry.
        QTest::mouseClick(&rtl, Qt::LeftButton, {}, rtl.columnRect(0).center());
        QCOMPARE(chosen, std::vector<std::string>{"one"});
    }
};

QTEST_MAIN(ChartDirectionTest)
#include "chart_direction_test.moc"
