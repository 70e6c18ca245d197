// The sheet frame: where its actions sit in either direction, the danger colour, the
// close control, and the dimmed window behind it.
#include <QLabel>
#include <QtTest>

#include "controls/Sheet.h"
#include "support/themed_test.h"
#include "theme/Theme.h"

namespace {

// Whether some pixel of the widget is drawn in about this colour.
bool drawsIn(QWidget& widget, const QColor& colour) {
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) + std::abs(at.green() - colour.green()) +
                    std::abs(at.blue() - colour.blue()) <= 12)
                return true;
        }
    return false;
}

}  // namespace

class SheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;

private slots:
    void initTestCase() { themed_ = std::make_unique<ThemeFixture>(); }

    void placesActionsByKindInEitherDirection_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void placesActionsByKindInEitherDirection() {
        QFETCH(bool, rightToLeft);
        Sheet sheet("Delete chapter?");
        sheet.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        sheet.body()->addWidget(new QLabel("This cannot be undone.", &sheet));
        // Added out of order: the row places them by kind, not by call.
        SheetButton* primary = sheet.addActionButton(SheetAction::primary, "Save");
        SheetButton* remove = sheet.addActionButton(SheetAction::destructive, "Delete");
        SheetButton* other = sheet.addActionButton(SheetAction::secondary, "Keep");
        SheetButton* close = sheet.setCloseControl("Cancel");
        sheet.resize(520, 200);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));

        // All are the sheet's own children: their geometry is in its coordinates.
        const QRect p = primary->geometry(), r = remove->geometry(), o = other->geometry(), c = close->geometry();
        if (!rightToLeft) {
            QVERIFY(r.right() < sheet.width() / 4);
            QVERIFY(r.right() < o.left());
            QVERIFY(o.right() < p.left());
            QCOMPARE(p.right(), c.right());  // both at the trailing margin
        } else {
            QVERIFY(r.left() > sheet.width() * 3 / 4);
            QVERIFY(r.left() > o.right());
            QVERIFY(o.left() > p.right());
            QCOMPARE(p.left(), c.left());
        }
        QVERIFY(p.right() < sheet.width() && p.left() > 0);
        // The close control sits in the title row, above the content and the actions.
        const QRect title = sheet.titleLabel()->geometry();
        QVERIFY(c.top() <= title.bottom() && c.bottom() >= title.top());
        QVERIFY(c.bottom() < p.top());
    }

    void destructiveActionsTakeTheDangerColour() {
        for (ThemeChoice choice : {ThemeChoice::light, ThemeChoice::dark}) {
            themed_->theme.setChoice(choice);
            const Palette& palette = currentPalette();
            Sheet sheet("Delete chapter?");
            SheetButton* remove = sheet.addActionButton(SheetAction::destructive, "Delete");
            SheetButton* primary = sheet.addActionButton(SheetAction::primary, "Save");
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            QCOMPARE(remove->labelColour(), palette.danger);
            QVERIFY(drawsIn(*remove, palette.danger));
            QVERIFY(!drawsIn(*primary, palette.danger));
            QVERIFY(primary->labelColour() != palette.danger);
        }
        themed_->theme.setChoice(ThemeChoice::light);
    }

    void closeControlRejectsAndTheWindowBehindIsDimmedWhileOpen() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor before = window.grab().toImage().pixelColor(5, 5);

        auto* sheet = new Sheet("Export", &window);
        QSignalSpy rejected(sheet, &QDialog::rejected);
        sheet->open();
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(qGray(window.grab().toImage().pixel(5, 5)) < qGray(before.rgb()) - 20);

        sheet->setCloseControl("Close")->click();
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(window.grab().toImage().pixelColor(5, 5), before);
    }
};

QTEST_MAIN(SheetTest)
#include "sheet_test.moc"
