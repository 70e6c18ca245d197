// The tool rail, its panel buttons and the side panel's frame.
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "theme/Icons.h"
#include "theme/Palette.h"
#include "navigation/SidePanel.h"
#include "theme/Theme.h"
#include "navigation/ToolRail.h"
#include "theme/SystemColorScheme.h"
#include "support/themed_test.h"

namespace {

using quenbar::RailPanel;

// The order matters: the titles are compared in this order, and the geometry test uses the list as
// a full rail.
const std::vector<RailPanel> allPanels{RailPanel::outline, RailPanel::bible,   RailPanel::research,
                                       RailPanel::comments, RailPanel::history, RailPanel::copilot,
                                       RailPanel::continuity, RailPanel::tools};

// Collects every open button instead of stopping at the first, so two open at once would fail the
// comparison.
QList<RailPanel> openButtons(const ToolRail& rail) {
    QList<RailPanel> open;
    for (RailButton* button : rail.buttons())
        if (button->open()) open << button->panel();
    return open;
}

}  // namespace

class ToolRailTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;
    Theme* theme_ = nullptr;

private slots:
    void initTestCase() {
        themed_ = std::make_unique<ThemeFixture>();
        theme_ = &themed_->theme;
    }

    void everyPanelHasASymbolAndTheCoreTitle() {
        QStringList labels;
        for (RailPanel panel : allPanels) {
            // A symbol missing from the icon table would come back as an empty ligature, and its
            // button would have no icon.
            QVERIFY(!icons::ligature(ToolRail::railSymbol(panel)).isEmpty());
            labels << QString::fromStdString(quenbar::bindings::railPanelTitle(panel));
        }
        QCOMPARE(labels, QStringList({"Outline", "Story bible", "Research", "Comments", "History", "Copilot",
                                      "Continuity", "Tools"}));
        // Every name of the icon table is one glyph of the icon font.
        QVERIFY(icons::loadFont());
        for (const auto& [symbol, glyph] : icons::table()) {
            // The icon font replaces a whole name with one glyph. A name it does not know is laid
            // out letter by letter, so a three-letter one would count 3 instead of 1. The line has
            // to be created between beginLayout and endLayout before there are glyph runs to
            // count.
            QTextLayout layout(glyph, icons::font(24));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            int glyphs = 0;
            for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes().size();
            // The message names the entry, since the loop would otherwise not tell which one
            // failed.
            QVERIFY2(glyphs == 1, qPrintable(symbol + " -> " + glyph));
        }
    }

    void buttonsFollowTheRailAndTheOpenPanel() {
        ToolRail rail;
        rail.setRail({RailPanel::research, RailPanel::comments, RailPanel::history});
        QCOMPARE(rail.buttons().size(), 3);
        QCOMPARE(rail.buttons().first()->accessibleName(), QString("Research"));
        QCOMPARE(rail.accessibleName(), QString("Tools"));
        // Setting a rail opens nothing by itself.
        QCOMPARE(openButtons(rail), QList<RailPanel>());
        rail.setOpenPanel(RailPanel::comments);
        QCOMPARE(openButtons(rail), QList<RailPanel>({RailPanel::comments}));
        // The open panel survives a new rail that still holds it.
        rail.setRail({RailPanel::comments, RailPanel::tools});
        QCOMPARE(openButtons(rail), QList<RailPanel>({RailPanel::comments}));
        // An open panel outside the rail opens no button.
        rail.setOpenPanel(RailPanel::outline);
        QCOMPARE(openButtons(rail), QList<RailPanel>());
        rail.setOpenPanel(std::nullopt);
        QCOMPARE(openButtons(rail), QList<RailPanel>());
    }

    void pressingReportsTheToggleAndLeavesTheStateToTheOwner() {
        ToolRail rail;
        rail.setRail({RailPanel::research, RailPanel::comments});
        rail.setOpenPanel(RailPanel::research);
        rail.resize(72, 400);
        rail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rail));
        QSignalSpy toggled(&rail, &ToolRail::togglePanel);
        RailButton* open = rail.buttons().at(0);
        // Pressed near its corner, so the whole button has to react and not just the icon or the
        // label.
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(rail.buttons().at(1), Qt::LeftButton);
        QCOMPARE(toggled.count(), 2);
        // An open and a closed panel send the same signal with only the panel in it. The owner
        // decides whether that means opening or closing.
        QCOMPARE(toggled.at(0).first().value<RailPanel>(), RailPanel::research);
        QCOMPARE(toggled.at(1).first().value<RailPanel>(), RailPanel::comments);
        // A checked button that is pressed would normally flip its state. Both buttons must stay
        // as they were until setOpenPanel is called.
        QVERIFY(open->open());
        QVERIFY(!rail.buttons().at(1)->open());
    }

    void railGeometry() {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        // This filler is the only item given a stretch, so it takes up the spare width: 760 - 280
        // - 72 leaves it 408. Panel and rail must keep their widths at every window size.
        row->addWidget(new QWidget, 1);
        auto* panel = new SidePanel(RailPanel::history);
        row->addWidget(panel);
        auto* rail = new ToolRail;
        rail->setRail(allPanels);
        row->addWidget(rail);
        for (int width : {760, 1240, 2000}) {
            window.resize(width, 820);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // From the second round on the window is already exposed, so the wait may return at
            // once. Activating the layout makes sure the new sizes are applied before they are
            // read.
            window.layout()->activate();
            QCOMPARE(rail->width(), 72);
            QCOMPARE(panel->width(), 280);
            QCOMPARE(rail->height(), 820);
        }
        const auto buttons = rail->buttons();
        // Buttons fill the inner width, top down from an inset of 8, 2 apart.
        QCOMPARE(buttons.first()->geometry(), QRect(5, 8, 62, buttons.first()->height()));
        // bottom() is the last pixel inside the button, so adding 3 leaves a gap of 2. A button at
        // y 8 and 50 high ends at 57, and the next starts at 60.
        QCOMPARE(buttons.at(1)->y(), buttons.first()->geometry().bottom() + 3);
        const QImage image = rail->grab().toImage();
        const Palette& p = Palette::light();
        // Column 0 is the line along the rail's left side. At y 810 the buttons must have ended,
        // so that x 30 shows bare ground.
        QCOMPARE(image.pixelColor(0, 810), p.border);
        QCOMPARE(image.pixelColor(30, 810), p.bgSunken);
    }

    void emptyRailShowsOnlyItsBackground() {
        ToolRail rail;
        rail.setRail({});
        rail.resize(72, 200);
        QVERIFY(rail.buttons().isEmpty());
        const QImage image = rail.grab().toImage();
        // With no buttons, a point near the top shows the ground where the first button would
        // otherwise be.
        QCOMPARE(image.pixelColor(36, 20), Palette::light().bgSunken);
        QCOMPARE(image.pixelColor(0, 20), Palette::light().border);
    }

    void buttonLooks_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QString>("fill");
        QTest::newRow("idle") << false << false << "bgSunken";
        QTest::newRow("hovered") << false << true << "bg";
        QTest::newRow("open") << true << false << "surface";
    }
    void buttonLooks() {
        QFETCH(bool, open);
        QFETCH(bool, hovered);
        QFETCH(QString, fill);
        const Palette& p = Palette::light();
        const std::map<QString, QColor> roles{{"bgSunken", p.bgSunken}, {"bg", p.bg}, {"surface", p.surface}};
        ToolRail rail;
        rail.setRail({RailPanel::history});
        if (open) rail.setOpenPanel(RailPanel::history);
        rail.resize(72, 100);
        rail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rail));
        RailButton* button = rail.buttons().first();
        // Set in both directions, because the pointer may already rest over the new window and
        // colour the idle case.
        hover(button, hovered);
        QCOMPARE(button->isChecked(), open);
        const QImage image = rail.grab().toImage();
        // Four pixels in from the left at half height, which is meant to hit the fill beside the
        // icon and the label.
        QCOMPARE(image.pixelColor(button->x() + 4, button->y() + button->height() / 2), roles.at(fill));
        // Buttons are 62 wide in a rail of 72, so x 31 is the middle of the top edge, clear of the
        // corners.
        if (open) QCOMPARE(image.pixelColor(button->x() + 31, button->y()), p.border);
    }

    void longLabelsStayOnOneLine() {
        RailButton button(RailPanel::continuity, false);
        const int oneLine = button.sizeHint().height();
        button.resize(62, oneLine);
        // A minimum width of 0 lets the rail hold the button at its own width, however long the
        // text is.
        QCOMPARE(button.minimumSizeHint().width(), 0);
        button.setText("Continuity and consistency of the story");
        // Wrapping would raise the height hint, so an unchanged one shows that the longer text
        // still takes one line.
        QCOMPARE(button.sizeHint().height(), oneLine);
    }

    void sidePanelFrame() {
        SidePanel panel(RailPanel::comments);
        QCOMPARE(panel.title()->text(), QString("Comments"));
        QCOMPARE(panel.accessibleName(), QString("Comments"));
        QCOMPARE(panel.closeButton()->kind(), ButtonKind::quiet);
        QCOMPARE(panel.closeButton()->accessibleName(), QString("Close panel"));
        QCOMPARE(panel.closeButton()->toolTip(), QString("Close panel"));
        QSignalSpy toggled(&panel, &SidePanel::togglePanel);
        // Closing goes through the same toggle signal as the rail, and it carries the panel the
        // frame was made for.
        panel.closeButton()->click();
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.first().first().value<RailPanel>(), RailPanel::comments);

        // Content fills the space below the divider; a new content replaces the old.
        auto* first = new QLabel("first");
        panel.setContent(first);
        // A QPointer turns null when its object is destroyed. The check after the replacement runs
        // without any event processing, so the old content must be deleted within setContent.
        QPointer<QLabel> watch(first);
        auto* second = new QLabel("second");
        panel.setContent(second);
        QVERIFY(watch.isNull());
        panel.resize(280, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The panel is 600 high, so 599 is its last line of pixels and the content reaches the
        // very bottom. Its width of 279 leaves one of the 280 columns free.
        QCOMPARE(second->geometry().bottom(), 599);
        QCOMPARE(second->width(), 279);
        auto* divider = panel.findChild<QWidget*>("divider");
        QCOMPARE(divider->height(), 1);
        // The content starts on the line right after the divider, with no gap between them.
        QCOMPARE(second->y(), divider->geometry().bottom() + 1);
        // The title's position is relative to its parent, so the parent's offset is added to get
        // the distance from the panel's edge.
        QCOMPARE(panel.title()->x() + panel.title()->parentWidget()->x(), 14);
        panel.setContent(nullptr);
        QVERIFY(!panel.content());
        // Passing null clears the content, and the divider must keep its height of 1 instead of
        // growing into the free space.
        QCOMPARE(divider->height(), 1);
    }
};

QTEST_MAIN(ToolRailTest)
#include "tool_rail_test.moc"
