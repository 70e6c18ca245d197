// A symbol's icon draws its pictures on request, yet answers every request with the very
// pixels, sizes and ratios of an icon that holds its 1× and 2× pictures from the start.
#include <QPainter>
#include <QtTest>
#include <functional>

#include "theme/AppStyle.h"
#include "theme/Icons.h"

namespace {

// The icons under test are drawn in ink. Pictures added to them later use faint, so a wrongly
// chosen picture differs in its pixels and not just in its size.
const QColor ink(55, 65, 81);
const QColor faint(201, 206, 214);

// The reference. Adding pixmaps to an empty icon leaves Qt's own pixmap engine to choose, scale
// and grey them, and its answers are what the on-request icon has to match.
QIcon twoPictureIcon(const QString& symbol, const QColor& color, int pixelSize) {
    QIcon result;
    result.addPixmap(icons::pixmap(symbol, color, pixelSize, 1.0));
    result.addPixmap(icons::pixmap(symbol, color, pixelSize, 2.0));
    return result;
}

// Gives device pixels and ratio, as in "32x32@2".
QString describe(const QPixmap& picture) {
    return QStringLiteral("%1x%2@%3").arg(picture.width()).arg(picture.height()).arg(picture.devicePixelRatio());
}

// An empty answer means the two are alike. The ratio is compared on its own because image equality
// looks at the pixels, and two pictures with the same pixels may still be shown at different
// sizes.
QString sameOrWhy(const QPixmap& expected, const QPixmap& actual) {
    if (expected.size() != actual.size() || expected.devicePixelRatio() != actual.devicePixelRatio())
        return describe(expected) + " against " + describe(actual);
    if (expected.toImage() != actual.toImage()) return QStringLiteral("other pixels at ") + describe(actual);
    return {};
}

// Covers painting straight into a painter, a separate route from asking for a pixmap. The box is
// in logical units: at ratio 2 the target has 80 by 80 pixels but is still addressed as 40 by 40.
// The clear background makes any shift in position show up as a difference.
QImage painted(const QIcon& icon, qreal ratio, const QRect& box, QIcon::Mode mode, QIcon::State state) {
    QImage target(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    icon.paint(&painter, box, Qt::AlignCenter, mode, state);
    return target;
}

// A change made alike to the reference and to the icon under test after both exist. The on-request
// icon must then behave as if its pictures had been there from the start.
struct Variant {
    const char* name;
    std::function<void(QIcon&, const QString&, int)> change;
};

const Variant variants[] = {
        {"as made", [](QIcon&, const QString&, int) {}},
        {"with its own disabled picture",
         [](QIcon& icon, const QString& symbol, int size) {
             // A picture given for the disabled mode has to be used in place of one greyed from
             // the normal picture.
             icon.addPixmap(icons::pixmap(symbol, faint, size), QIcon::Disabled);
         }},
        {"with its 1× picture replaced",
         [](QIcon& icon, const QString& symbol, int size) { icon.addPixmap(icons::pixmap(symbol, faint, size)); }},
        {"with a picture of the same pixels at another ratio",
         [](QIcon& icon, const QString& symbol, int size) {
             // Only the ratio differs from the pixels of a plain picture, so the icon has to tell
             // pictures apart by more than their pixel size.
             QPixmap picture = icons::pixmap(symbol, faint, size);
             picture.setDevicePixelRatio(1.5);
             icon.addPixmap(picture);
         }},
        {"with a larger picture added",
         [](QIcon& icon, const QString& symbol, int size) {
             // Added for the On state alone, at three times the size: 42 pixels for an icon of 14.
             // Requests in the Off state have to weigh it just as Qt's engine does.
             icon.addPixmap(icons::pixmap(symbol, faint, size * 3, 1.0), QIcon::Normal, QIcon::On);
         }},
};

const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
const QIcon::State states[] = {QIcon::Off, QIcon::On};

}  // namespace

// Each test builds a pair of icons and asks both the same questions. The comparing method stands
// outside the private slots section, since Qt Test would otherwise try to treat it as a test.
class SymbolIconEngineTest : public QObject {
    Q_OBJECT

    void compare(QIcon& expected, QIcon& actual, int pixelSize, const QString& icon) {
        // For a 16 pixel icon these are 8, 14, 16, 20, 32 and 48 square, and 16 by 32. They cover
        // shrinking, an exact fit, sizes between and beyond the pictures, and a box that is not
        // square.
        const QList<QSize> sizes{QSize(8, 8),
                                 QSize(pixelSize - 2, pixelSize - 2),
                                 QSize(pixelSize, pixelSize),
                                 QSize(pixelSize + 4, pixelSize + 4),
                                 QSize(pixelSize * 2, pixelSize * 2),
                                 QSize(pixelSize * 3, pixelSize * 3),
                                 QSize(pixelSize, pixelSize * 2)};
        for (const QIcon::Mode mode : modes)
            for (const QIcon::State state : states) {
                const QString request = QStringLiteral("%1, mode %2 state %3").arg(icon).arg(mode).arg(state);
                // The sizes on offer are compared first, since callers can see them without
                // drawing anything.
                QCOMPARE(actual.availableSizes(mode, state), expected.availableSizes(mode, state));
                for (const QSize& size : sizes) {
                    QCOMPARE(actual.actualSize(size, mode, state), expected.actualSize(size, mode, state));
                    // Ratios 1 and 2 have pictures of their own. 1.5 and 3 do not, so the nearest
                    // choice and the ratio set on the result have to agree too.
                    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
                        const QString why = sameOrWhy(expected.pixmap(size, ratio, mode, state),
                                                      actual.pixmap(size, ratio, mode, state));
                        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("%1, %2x%3 at %4: %5")
                                                                   .arg(request)
                                                                   .arg(size.width())
                                                                   .arg(size.height())
                                                                   .arg(ratio)
                                                                   .arg(why)));
                    }
                }
                // The second box is larger than the icon and not square, so centring is compared
                // as well as the pixels.
                for (const qreal ratio : {1.0, 2.0})
                    for (const QRect& box : {QRect(2, 2, pixelSize, pixelSize), QRect(0, 0, 36, 30)})
                        QVERIFY2(painted(actual, ratio, box, mode, state) == painted(expected, ratio, box, mode, state),
                                 qPrintable(request + " painted"));
            }
    }

private slots:
    void initTestCase() {
        // The style has a part in making disabled and selected pictures, so both icons are
        // compared under the app's own.
        QApplication::setStyle(new AppStyle);
        // Symbols are drawn from this font, so it has to be loaded before any icon is made.
        QVERIFY(icons::loadFont());
    }

    void answersEveryRequestAsTheTwoPictureIcon() {
        // A mirrored symbol, a plain one, and an unknown one that draws nothing.
        for (const QString symbol : {"chevron.right", "pencil", "no.such.symbol"})
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
                for (const int pixelSize : {14, 16})
                    for (const Variant& variant : variants) {
                        // Set before either icon is made, because a mirrored symbol takes its
                        // direction then.
                        QGuiApplication::setLayoutDirection(direction);
                        QIcon expected = twoPictureIcon(symbol, ink, pixelSize);
                        QIcon actual = icons::icon(symbol, ink, pixelSize);
                        // The direction the icon was made in holds, whatever the application's is later.
                        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
                        // Both icons get the same change, made after the direction is back to left
                        // to right.
                        variant.change(expected, symbol, pixelSize);
                        variant.change(actual, symbol, pixelSize);
                        const QString icon = QStringLiteral("%1 %2 %3px %4")
                                                     .arg(symbol, direction == Qt::RightToLeft ? "rtl" : "ltr")
                                                     .arg(pixelSize)
                                                     .arg(variant.name);
                        // Holds for the unknown symbol too: its pictures are blank, but the icon
                        // still has them.
                        QVERIFY(!actual.isNull());
                        compare(expected, actual, pixelSize, icon);
                        // A failed check inside compare() returns only from compare(), so the
                        // loops have to be left here, or one fault would be reported for case
                        // after case.
                        if (QTest::currentTestFailed()) return;
                    }
    }

    void anIconWithoutPicturesIsNull() {
        // A size of 0 leaves nothing to draw, and the caller can tell this by isNull().
        QVERIFY(icons::icon("pencil", ink, 0).isNull());
    }

    // Copies of an icon share their data until one is changed. Adding a picture to the copy must
    // therefore give it an engine of its own, with the original untouched.
    void aCopyChangedLaterLeavesTheOriginalAsItWas() {
        const QIcon original = icons::icon("pencil", ink, 16);
        // No disabled picture has been added yet, so this one is derived from the normal picture.
        const QImage before = original.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
        QIcon copy = original;
        copy.addPixmap(icons::pixmap("pencil", faint, 16), QIcon::Disabled);
        QCOMPARE(original.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage(), before);
        QVERIFY(copy.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage() != before);
        // A derived picture is not listed as available; only one that was added is, which is why
        // the copy reports a size here and the original reports none.
        QCOMPARE(original.availableSizes(QIcon::Disabled), QList<QSize>());
        QCOMPARE(copy.availableSizes(QIcon::Disabled), QList<QSize>{QSize(16, 16)});
    }
};

QTEST_MAIN(SymbolIconEngineTest)
#include "symbol_icon_engine_test.moc"
