// The chapter sidebar's fold handle: its press, texts, direction and hover look.
#include <QHBoxLayout>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "draft/FoldHandle.h"
#include "theme/Palette.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

namespace {

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }

// Without a parent the caller owns the handle, and the tests wrap it in a unique_ptr; with one,
// the parent deletes it.
FoldHandle* handle(bool folded, QWidget* parent = nullptr) {
    return new FoldHandle(folded, copy(quenbar::CopyKey::hideChapters), copy(quenbar::CopyKey::showChapters), parent);
}

// How far two pictures of the handle differ, over the chevron's box.
int difference(const QImage& a, const QImage& b) {
    int total = 0;
    // The box is centred in the 24 by 48 handle, so a half turn maps it onto itself: x goes to 23
    // - x, which swaps 2 and 21, and y to 47 - y, which swaps 12 and 35. Off-centre bounds would
    // compare different parts of the chevron.
    for (int y = 12; y < 36; ++y)
        for (int x = 2; x < 22; ++x) total += qAbs(a.pixelColor(x, y).lightness() - b.pixelColor(x, y).lightness());
    return total;
}

// Smoothed edges blend the stroke with the lighter fill, so the darkest pixel comes nearest to the
// chevron's own colour. A box that is white throughout gives white.
QColor darkestInk(const QImage& image) {
    QColor darkest = Qt::white;
    for (int y = 12; y < 36; ++y)
        for (int x = 2; x < 22; ++x)
            if (image.pixelColor(x, y).lightness() < darkest.lightness()) darkest = image.pixelColor(x, y);
    return darkest;
}

}  // namespace

// One fixture serves all the tests, as initTestCase runs once; each test makes its own handle.
class FoldHandleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    Theme* theme_ = nullptr;

private slots:
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void textsAndDirectionFollowTheOwner() {
        std::unique_ptr<FoldHandle> fold(handle(false));
        QCOMPARE(fold->size(), QSize(24, 48));
        QCOMPARE(fold->toolTip(), QString("Hide chapters"));
        QCOMPARE(fold->accessibleName(), QString("Hide chapters"));
        // Hovering changes the fill and the ink, so the state is fixed before the pictures are
        // taken; otherwise they could differ by more than direction.
        hover(fold.get(), false);
        const QImage open = fold->grab().toImage();
        fold->setFolded(true);
        QCOMPARE(fold->toolTip(), QString("Show chapters"));
        QCOMPARE(fold->accessibleName(), QString("Show chapters"));
        // Folded, the chevron is the open one turned round: it points right.
        const QImage folded = fold->grab().toImage();
        // Mirroring on both axes is a half turn.
        const QImage turned = open.mirrored(true, true);
        // The folded picture must be more than four times closer to the turned one: a difference
        // of 100 there needs over 400 here. A chevron that had not changed would make the right
        // side 0 and fail.
        QVERIFY(difference(folded, turned) * 4 < difference(folded, open));
    }

    void eachClickTogglesOnce() {
        QWidget window;
        auto* fold = handle(false, &window);
        window.resize(60, 80);
        fold->move(18, 16);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy toggled(fold, &FoldHandle::clicked);
        // The first press lands near the top edge, above the chevron, and the second on its
        // middle, so the area around the drawing has to respond too.
        QTest::mouseClick(fold, Qt::LeftButton, {}, QPoint(12, 2));
        QTest::mouseClick(fold, Qt::LeftButton, {}, QPoint(12, 24));
        QCOMPARE(toggled.count(), 2);
        // Nothing flips until the owner says so.
        QVERIFY(!fold->folded());
        QCOMPARE(fold->toolTip(), QString("Hide chapters"));
    }

    void hoverLook() {
        std::unique_ptr<FoldHandle> fold(handle(false));
        const Palette& p = Palette::light();
        hover(fold.get(), false);
        QImage image = fold->grab().toImage();
        // This point lies above the chevron's box and shows the plain fill; the next one, on the
        // left edge, shows the border.
        QCOMPARE(image.pixelColor(12, 8), p.bg);
        QCOMPARE(image.pixelColor(0, 24), p.border);
        hover(fold.get(), true);
        QVERIFY(fold->hovering());
        image = fold->grab().toImage();
        QCOMPARE(image.pixelColor(12, 8), p.bgSunken);
        const QColor lit = darkestInk(image);
        hover(fold.get(), false);
        QVERIFY(!fold->hovering());
        image = fold->grab().toImage();
        QCOMPARE(image.pixelColor(12, 8), p.bg);
        // Muted at 70% over the fill is lighter than muted itself; ink is darker still.
        const QColor idle = darkestInk(image);
        // The muted colour is the dividing line: the idle chevron has to be lighter and the
        // hovered one darker, so the two looks cannot pass for each other.
        QVERIFY(idle.lightness() > p.muted.lightness());
        QVERIFY(lit.lightness() < p.muted.lightness());
    }
};

QTEST_MAIN(FoldHandleTest)
#include "fold_handle_test.moc"
