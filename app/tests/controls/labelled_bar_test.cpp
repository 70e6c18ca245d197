// The labelled bar: its text, the same text announced for the bar, and fractions
// clamped to the whole bar.

#include <QLabel>
#include <QtTest>

#include <cmath>
#include <limits>

#include "controls/LabelledBar.h"
#include "controls/ProgressBar.h"
#include "support/themed_test.h"

// Checks that a labelled bar passes its text on to both the label and the accessible name of the
// bar, and that it holds the fraction between 0 and 1. A further test finds where the text is
// drawn when the bar is built right to left. Every test function and data row runs between init
// and cleanup, with a theme fixture of its own.
class LabelledBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;

private slots:
    void init() { fixture_ = std::make_unique<ThemeFixture>(); }
    void cleanup() { fixture_.reset(); }

    void aLatinLabelKeepsToTheLeadingEdgeRightToLeft() {
        // The direction is right to left only while the bar is being constructed, so the result
        // rests on what the bar took from it then.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        LabelledBar bar(QStringLiteral("Arrival · 2"), 0.5);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        bar.resize(400, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage image = bar.label()->grab().toImage();
        const QColor paper = image.pixelColor(0, 0);
        // The image width stands for "no ink found yet". It also ends the outer loop, since the
        // break leaves only the inner one.
        int firstInked = image.width();
        for (int x = 0; x < image.width() && firstInked == image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != paper) {
                    firstInked = x;
                    break;
                }
        // Columns are scanned from the left, so a first inked column past the middle means the
        // text sits at the right, the leading edge here.
        QVERIFY2(firstInked > image.width() / 2, qPrintable(QString::number(firstInked)));
    }

    void showsItsTextAndAClampedFraction_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("shown");
        QTest::newRow("inside") << 0.25 << 0.25;
        QTest::newRow("over full") << 1.4 << 1.0;
        QTest::newRow("below empty") << -0.2 << 0.0;
        // NaN compares false with every number, so clamping has to deal with it explicitly or by
        // the order of its comparisons. It shows as an empty bar.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void showsItsTextAndAClampedFraction() {
        QFETCH(double, fraction);
        QFETCH(double, shown);
        LabelledBar bar("Act I · 24%", fraction);
        QCOMPARE(bar.label()->text(), QStringLiteral("Act I · 24%"));
        QCOMPARE(bar.bar()->accessibleName(), QStringLiteral("Act I · 24%"));
        QCOMPARE(bar.bar()->fraction(), shown);
        // One call replaces text and fraction together, and the accessible name must follow the
        // new text.
        bar.setValue("Act II", 0.5);
        QCOMPARE(bar.bar()->accessibleName(), QStringLiteral("Act II"));
        QCOMPARE(bar.bar()->fraction(), 0.5);
    }
};

QTEST_MAIN(LabelledBarTest)
#include "labelled_bar_test.moc"
