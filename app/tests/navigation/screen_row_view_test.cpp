// The screen row and its tabs: which tab is selected, the add and revision-plan
// buttons, choices, scrolling, and the tab's looks.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "controls/NavTab.h"
#include "theme/Palette.h"
#include "navigation/ScreenRowView.h"
#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

namespace {

// Fills the struct by position, so the values must stay in the order of its fields. Only the id
// and the label vary between tests.
quenbar::Screen screen(std::string id, std::string label) { return {std::move(id), "write", std::nullopt, std::move(label), false}; }

// The last id ends in a colon, which lets a test try the same id without it and expect no match.
std::vector<quenbar::Screen> draftScreens() {
    return {screen("write", "Write"), screen("outline", "Outline"), screen("story-bible:", "Story bible")};
}

quenbar::ProjectSummary book(bool sample) {
    return {"b1", "The Hollow", 0, 0, 0, std::nullopt, "en", std::nullopt, std::nullopt, sample, std::nullopt};
}

// Stands in for the revision-plan button, which loads what it shows by itself.
ScreenRowView::RevisionPlanButtonMaker planButton() {
    // The label is made without a parent. The tests look it up below the row, so the row has to
    // adopt it.
    return [](const quenbar::ProjectSummary& book) {
        auto* button = new QLabel(QStringLiteral("Revision plan"));
        button->setObjectName(QString::fromStdString("plan-" + book.id));
        return button;
    };
}

// Returns a list rather than one id, so that two tabs selected at once would fail a comparison.
QStringList selectedTabs(const ScreenRowView& row) {
    QStringList ids;
    for (NavTab* tab : row.tabs())
        if (tab->selected()) ids << tab->property("screenId").toString();
    return ids;
}

}  // namespace

class ScreenRowViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    Theme* theme_ = nullptr;

private slots:
    // Runs once before the first test, so the one theme fixture serves the whole class while each
    // test builds its own row or tab.
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void oneTabPerScreenInRowOrder() {
        ScreenRowView row(planButton());
        // The id is set while the row has no tabs yet. The row has to remember it and select the
        // matching tab once the screens arrive.
        row.setScreenId("outline");
        row.setScreens(draftScreens());
        QStringList labels;
        for (NavTab* tab : row.tabs()) labels << tab->text();
        QCOMPARE(labels, QStringList({"Write", "Outline", "Story bible"}));
        QCOMPARE(selectedTabs(row), QStringList({"outline"}));
        row.setScreenId("story-bible:");
        QCOMPARE(selectedTabs(row), QStringList({"story-bible:"}));
        // Exact equality: an id of another area or a prefix selects nothing.
        row.setScreenId("story-bible");
        QCOMPARE(selectedTabs(row), QStringList());
        row.setScreenId("");
        QCOMPARE(selectedTabs(row), QStringList());
        QCOMPARE(row.accessibleName(), QString("Screens"));
    }

    void revisionPlanButton_data() {
        QTest::addColumn<int>("which");  // 0 none, 1 sample, 2 real book
        QTest::addColumn<bool>("shown");
        QTest::newRow("no book") << 0 << false;
        QTest::newRow("sample book") << 1 << false;
        QTest::newRow("real book") << 2 << true;
    }
    void revisionPlanButton() {
        QFETCH(int, which);
        QFETCH(bool, shown);
        ScreenRowView row(planButton());
        row.setScreens({});
        // For 0 no book is set at all, which tests the row as constructed. For 1 the sample flag
        // is true, and for 2 it is false.
        if (which > 0) row.setBook(book(which == 1));
        // A stage without screens still has its add button.
        QVERIFY(row.tabs().isEmpty());
        QVERIFY(row.addButton());
        // The accessor and the search through the children must agree, so a button that is
        // reported but not in the row, or left in it unreported, is caught.
        QCOMPARE(row.revisionPlanButton() != nullptr, shown);
        QCOMPARE(row.findChild<QLabel*>("plan-b1") != nullptr, shown);
        // Deselecting the book takes the button away again.
        row.setBook(std::nullopt);
        QVERIFY(!row.revisionPlanButton());
        // No events are processed in between, so the button must be out of the row's children by
        // the time setBook returns.
        QVERIFY(!row.findChild<QLabel*>("plan-b1"));
    }

    void tabsAndButtonsInOrder() {
        ScreenRowView row(planButton());
        row.setScreens(draftScreens());
        row.setBook(book(false));
        row.resize(800, 38);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QWidget* plan = row.revisionPlanButton();
        // Positions are relative to the parent widget, so these comparisons need the tabs and both
        // buttons to share one parent.
        const int lastTabRight = row.tabs().last()->geometry().right();
        QVERIFY(row.addButton()->x() > lastTabRight);
        QVERIFY(plan->x() > row.addButton()->geometry().right());
        QCOMPARE(row.tabs().first()->x(), 12);
        // right() is the last pixel inside the tab, hence the extra 1. A tab covering 12 to 61
        // with the next at 66 gives 66 - 61 - 1 = 4.
        QCOMPARE(row.tabs().at(1)->x() - row.tabs().at(0)->geometry().right() - 1, 4);
        QCOMPARE(row.addButton()->objectName(), QString("quenbar-tour-surface-picker"));
        QCOMPARE(row.addButton()->accessibleName(), QString("Add screen"));
        QCOMPARE(row.addButton()->toolTip(), QString("Add a screen to this row"));
        // The strip lets the row's ground and bottom line show through.
        const QImage image = row.grab().toImage();
        // The row is 38 high, so y 37 is its last line of pixels, where the border is drawn. The
        // point at y 20 lies on the ground above it.
        QCOMPARE(image.pixelColor(790, 37), Palette::light().border);
        QCOMPARE(image.pixelColor(790, 20), Palette::light().bg);
    }

    void choicesAreReportedNotApplied() {
        ScreenRowView row(planButton());
        row.setScreens(draftScreens());
        row.setScreenId("write");
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QSignalSpy chosen(&row, &ScreenRowView::selectScreen);
        // A click one pixel in from the corner shows that the whole tab takes the press, not just
        // its label.
        QTest::mouseClick(row.tabs().at(2), Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseClick(row.tabs().at(0), Qt::LeftButton);
        // The second click hit the tab that was already selected, and it is reported all the same.
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).first().toString(), QString("story-bible:"));
        QCOMPARE(chosen.at(1).first().toString(), QString("write"));
        // The selection has not moved, because the signal is only a request. The owner answers it
        // by calling setScreenId.
        QCOMPARE(selectedTabs(row), QStringList({"write"}));
        // Space on a focused tab presses it.
        row.tabs().at(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row.tabs().at(1), Qt::Key_Space);
        QCOMPARE(chosen.last().first().toString(), QString("outline"));
    }

    void theAddButtonRaisesThePicker() {
        ScreenRowView row(planButton());
        QSignalSpy picking(&row, &ScreenRowView::pickingChanged);
        QVERIFY(!row.picking());
        row.addButton()->click();
        QVERIFY(row.picking());
        // A second press while the picker is up changes nothing and emits nothing, so the count
        // stays at 1. The button raises the picker and does not toggle it.
        row.addButton()->click();
        QCOMPARE(picking.count(), 1);
        QCOMPARE(picking.first().first().toBool(), true);
        // Dismissing the picker's sheet.
        row.setPicking(false);
        QVERIFY(!row.picking());
        QCOMPARE(picking.count(), 2);
        QCOMPARE(picking.last().first().toBool(), false);
    }

    // Thirty tabs cannot fit into 500 pixels, so the strip must scroll. The scroll bar stays
    // hidden but still holds the range and the position.
    void manyScreensScrollSideways() {
        std::vector<quenbar::Screen> screens;
        for (int i = 0; i < 30; ++i) screens.push_back(screen("s" + std::to_string(i), "Screen number " + std::to_string(i)));
        ScreenRowView row(planButton());
        row.setScreens(screens);
        row.resize(500, 38);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Overflow must not make the row taller, and the tabs at both ends must keep the same
        // height.
        QCOMPARE(row.height(), 38);
        QScrollBar* bar = row.scroller()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QVERIFY(!bar->isVisible());
        QCOMPARE(row.tabs().first()->height(), row.tabs().last()->height());
        // A plain mouse wheel moves the row sideways.
        QWheelEvent wheel(QPointF(100, 19), row.mapToGlobal(QPointF(100, 19)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the position can be read on the next line. The event
        // carries only a vertical step of -120, which the row has to turn into a sideways move.
        QCoreApplication::sendEvent(row.scroller()->viewport(), &wheel);
        QVERIFY(bar->value() > 0);
    }

    void tabLooks_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("hovered");
        // An empty fill means that the tab paints nothing and the ground shows through.
        QTest::addColumn<QString>("fill");  // palette role at the tab's edge
        QTest::addColumn<QString>("ink");
        QTest::newRow("idle, muted") << false << true << false << "" << "muted";
        QTest::newRow("idle, not muted") << false << false << false << "" << "ink";
        // Hovering lifts a muted label to full ink. The rows below show that a selected tab keeps
        // its surface fill under the pointer.
        QTest::newRow("hovered") << false << true << true << "bgSunken" << "ink";
        QTest::newRow("selected") << true << true << false << "surface" << "ink";
        QTest::newRow("selected, hovered") << true << true << true << "surface" << "ink";
    }
    void tabLooks() {
        QFETCH(bool, selected);
        QFETCH(bool, muted);
        QFETCH(bool, hovered);
        QFETCH(QString, fill);
        QFETCH(QString, ink);
        const Palette& p = Palette::light();
        const std::map<QString, QColor> roles{{"", p.bgCanvas}, {"bgSunken", p.bgSunken}, {"surface", p.surface},
                                              {"ink", p.ink}, {"muted", p.muted}};
        // On a ground of its own, so a transparent tab shows it.
        QWidget ground;
        QPalette colors = ground.palette();
        // Pure magenta stands for no fill, which keeps a see-through tab distinct from one painted
        // in a palette colour.
        colors.setColor(QPalette::Window, QColor(255, 0, 255));
        ground.setPalette(colors);
        ground.setAutoFillBackground(true);
        // The straight strokes of the letter H give solid pixels in the full ink colour, where
        // thin or curved shapes might leave only blended ones.
        auto* tab = new NavTab("HHHHHHHH", selected, 12, 4, 6, muted, &ground);
        tab->move(0, 0);
        tab->resize(tab->sizeHint());
        ground.resize(tab->size());
        ground.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ground));
        // Offscreen, the pointer may rest over the new window.
        hover(tab, hovered);
        // The ground is grabbed rather than the tab, so the picture includes what lies behind a
        // see-through tab.
        const QImage image = ground.grab().toImage();
        const QColor edge = image.pixelColor(4, tab->height() / 2);
        QCOMPARE(edge, fill.isEmpty() ? QColor(255, 0, 255) : roles.at(fill));
        // The darkest pixel of the label is its colour.
        QColor darkest = Qt::white;
        // Ten pixels are left out on either side, which skips the side edges, but the top and
        // bottom lines are scanned. The ink must therefore be darker than the border and the
        // ground. Magenta has a lightness of 127, so muted ink has to lie below that to be found.
        for (int x = 10; x < tab->width() - 10; ++x)
            for (int y = 0; y < tab->height(); ++y)
                if (image.pixelColor(x, y).lightness() < darkest.lightness()) darkest = image.pixelColor(x, y);
        QCOMPARE(darkest, roles.at(ink));
        // Taken at the middle of the top edge, away from the corners.
        if (selected) QCOMPARE(image.pixelColor(tab->width() / 2, 0), p.border);
        QCOMPARE(tab->isChecked(), selected);
    }

    void tabKeepsItsLabelWhole() {
        NavTab tab("A long screen name", false, 12, 4, 6, true);
        const int idle = tab.sizeHint().width();
        // With the minimum equal to the hint, a layout cannot squeeze the tab below the width of
        // its label.
        QCOMPARE(tab.minimumSizeHint(), tab.sizeHint());
        tab.setSelected(true);
        // Semibold is wider; the tab grows rather than truncating.
        QVERIFY(tab.sizeHint().width() >= idle);
        QSignalSpy pressed(&tab, &NavTab::clicked);
        tab.click();
        QCOMPARE(pressed.count(), 1);
        // A click on a checked button would normally be able to uncheck it. Here it only emits the
        // signal, and the selection stays as setSelected left it.
        QVERIFY(tab.selected());
    }
};

QTEST_MAIN(ScreenRowViewTest)
#include "screen_row_view_test.moc"
