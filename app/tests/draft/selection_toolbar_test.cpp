// Where the selection bar goes: above a selection with room for it, below when
// the viewport has room there, else nowhere floating; and its left edge kept
// inside the editor surface.

#include <QtTest>

#include "draft/SelectionToolbar.h"

using quenbar::editor::ProseSelection;

class SelectionToolbarTest : public QObject {
    Q_OBJECT

private slots:
    void topAboveBelowOrNone() {
        QCOMPARE(SelectionToolbar::toolbarTop(std::nullopt), std::optional<qreal>());
        // 34 is the bar and its gap: a selection at y 34 gets the bar above it at 0.
        QCOMPARE(SelectionToolbar::toolbarTop(ProseSelection{QRectF(10, 34, 50, 20), QSizeF(600, 400)}),
                 std::optional<qreal>(0));
        QCOMPARE(SelectionToolbar::toolbarTop(ProseSelection{QRectF(10, 33, 50, 20), QSizeF(600, 400)}),
                 std::optional<qreal>(59));
        QCOMPARE(SelectionToolbar::toolbarTop(ProseSelection{QRectF(10, 10, 50, 300), QSizeF(600, 330)}),
                 std::optional<qreal>());
    }

    void leftEdgeInsideTheSurface() {
        QCOMPARE(SelectionToolbar::barLeft(5, 100, 600), qreal(0));
        QCOMPARE(SelectionToolbar::barLeft(300, 100, 600), qreal(250));
        QCOMPARE(SelectionToolbar::barLeft(590, 100, 600), qreal(500));
        QCOMPARE(SelectionToolbar::barLeft(40, 100, 80), qreal(0));
    }
};

QTEST_MAIN(SelectionToolbarTest)
#include "selection_toolbar_test.moc"
