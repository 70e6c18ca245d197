// The capsule progress bar: how much of the track the fill covers, and its size.
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <limits>

#include "theme/Palette.h"
#include "controls/ProgressBar.h"
#include "theme/ControlColors.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

// Checks the bar first as arithmetic, through fillWidth, and then as painted, by grabbing it and
// reading pixels on or near its middle row. Colours are passed as pointers to Palette members, and
// the expected values come from the light or dark palette. One theme fixture serves the whole
// class, so a test that changes the theme has to put it back before the next one runs.
class ProgressBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    // Points into the fixture above and owns nothing, so it is valid only as long as the fixture
    // lives.
    Theme* theme_ = nullptr;

private slots:
    // Runs once before all tests, not before each one, so the chosen theme carries over from one
    // test to the next.
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void fill_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("filled");  // columns of fill in a bar 200 wide
        QTest::newRow("none") << 0.0 << 0;
        QTest::newRow("negative") << -0.5 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
        // 0.25 of 200 columns is 50. Values outside 0 to 1 are clamped, infinity included, and NaN
        // counts as empty.
        QTest::newRow("a quarter") << 0.25 << 50;
        QTest::newRow("full") << 1.0 << 200;
        QTest::newRow("over") << 1.7 << 200;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 200;
    }
    void fill() {
        QFETCH(double, fraction);
        QFETCH(int, filled);
        QCOMPARE(ProgressBar::fillWidth(fraction, 200), qreal(filled));
        ProgressBar bar(fraction, &Palette::accent, &Palette::border, 6);
        bar.resize(200, 6);
        const QImage image = bar.grab().toImage();
        const Palette& p = Palette::light();
        // Counts the columns of row 3 that have exactly the accent colour. Blended pixels at the
        // rounded ends don't match, hence the tolerance of 4 columns.
        int accent = 0;
        for (int x = 0; x < 200; ++x)
            if (image.pixelColor(x, 3) == p.accent) ++accent;
        // The capsule ends are antialiased; the body is solid.
        QVERIFY2(qAbs(accent - filled) <= 4, qPrintable(QString::number(accent)));
        // Column 196 is near the right end and must show plain track. Full bars are left out
        // because the fill reaches that column.
        if (filled < 190) QCOMPARE(image.pixelColor(196, 3), p.border);
    }

    void fillsFromTheLeadingEdge() {
        ProgressBar bar(0.25, &Palette::accent, &Palette::border, 6);
        bar.setLayoutDirection(Qt::RightToLeft);
        bar.resize(200, 6);
        const QImage image = bar.grab().toImage();
        // Right to left, the 50 filled columns are 150 to 199, so 175 is fill and 25 is track.
        QCOMPARE(image.pixelColor(175, 3), Palette::light().accent);
        QCOMPARE(image.pixelColor(25, 3), Palette::light().border);
    }

    void theTrackStandsOffItsBackgroundOnDark_data() {
        QTest::addColumn<int>("track");
        // The number only selects a Palette member in the test below: 0 for border, 1 for
        // bgSunken.
        QTest::newRow("border track") << 0;
        QTest::newRow("sunken track") << 1;
    }
    void theTrackStandsOffItsBackgroundOnDark() {
        QFETCH(int, track);
        theme_->setChoice(ThemeChoice::dark);
        const Palette& p = Palette::dark();
        // A fraction of 0 leaves no fill, so the pixel sampled in the middle is the track itself.
        ProgressBar bar(0, &Palette::accent, track == 0 ? &Palette::border : &Palette::bgSunken, 6);
        bar.resize(200, 6);
        const QColor drawn = bar.grab().toImage().pixelColor(100, 3);
        // Set back before the checks, because a failing QVERIFY2 returns at once and would leave
        // the dark theme to later tests. The colour has already been read, so the change does not
        // affect it.
        theme_->setChoice(ThemeChoice::light);
        for (const QColor& background : {p.bg, p.bgSunken, p.surface, p.surfaceRaised})
            QVERIFY2(contrastRatio(drawn, background) >= 3.0, qPrintable(drawn.name() + " on " + background.name()));
        // The light theme keeps its designed hairline track.
        ProgressBar light(0, &Palette::accent, &Palette::border, 6);
        light.resize(200, 6);
        QCOMPARE(light.grab().toImage().pixelColor(100, 3), Palette::light().border);
    }

    void takesTheOfferedWidthAndExactlyItsHeight() {
        QWidget box;
        auto* column = new QVBoxLayout(&box);
        column->setContentsMargins(10, 10, 10, 10);
        auto* thin = new ProgressBar(0.5, &Palette::accent, &Palette::border, 3);
        auto* thick = new ProgressBar(0.5, &Palette::successSolid, &Palette::border, 6);
        column->addWidget(thin);
        column->addWidget(thick);
        column->addStretch();
        box.resize(300, 200);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The width is 300 less two margins of 10. The height stays at 3 although the column has
        // room to spare, which goes to the stretch.
        QCOMPARE(thin->geometry(), QRect(10, 10, 280, 3));
        QCOMPARE(thick->height(), 6);
        QCOMPARE(thick->width(), 280);
        // A reached target swaps the fill colour.
        thin->setFill(&Palette::successSolid);
        // Half of 280 is 140, so column 100 lies within the fill, and row 1 is the middle of the
        // three.
        QCOMPARE(thin->grab().toImage().pixelColor(100, 1), Palette::light().successSolid);
    }
};

QTEST_MAIN(ProgressBarTest)
#include "progress_bar_test.moc"
