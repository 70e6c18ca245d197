// The app's own style: control colours with enough contrast, thin scroll bars that show only
// when there is something to scroll, and controls that draw their states from the palette.
#include <QDBusVariant>
#include <QtTest>
#include <QtWidgets>

#include "theme/SystemColorScheme.h"
#include "theme/AppStyle.h"
#include "theme/ControlColors.h"
#include "theme/Palette.h"
#include "theme/Theme.h"

namespace {

// Grabbing draws the widget without showing it. The format has no alpha channel, so images compare
// by colour alone and a pixel can be held against QColor::rgb().
QImage render(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// The style is set once for the whole application and stays for every test. Qt Test runs the slots
// in the order they are declared, so a test that needs an untouched process has to stay at the
// top.
class AppStyleTest : public QObject {
    Q_OBJECT
private slots:
    // The application takes ownership of the style, so nothing here deletes it.
    void initTestCase() { QApplication::setStyle(new AppStyle); }

    // First, while nothing else in this process has read an image.
    void aMenuBarIsMadeWithoutImagePlugins() {
        QMainWindow window;
        QMenuBar* bar = window.menuBar();
        const QIcon overflow = bar->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, bar);
        // Asking for a pixmap makes the icon produce its picture now; an icon may otherwise put
        // off loading until it is drawn, and the check below would prove nothing.
        QVERIFY(!overflow.pixmap(16, 16).isNull());
        // Linux lists every file mapped into the process here, so a loaded image plugin would show
        // up by the folder in its path.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("/imageformats/"));
    }

    void darkOutlinesAndTracksStandOffTheirBackground() {
        const Palette& p = Palette::dark();
        // Both settings have to reach the ratio: the outline and track must be visible on dark
        // even when nobody asked for more contrast.
        for (bool increased : {false, true}) {
            const ControlColors c = ControlColors::of(p, increased);
            for (const QColor& background : {p.bg, p.bgSunken, p.surface, p.surfaceRaised}) {
                // A ratio of 3 to 1 is what the WCAG accessibility guidelines ask for the parts of
                // a control. The colour's name goes into the message because the loop covers four
                // backgrounds.
                QVERIFY2(contrastRatio(c.outline, background) >= 3.0, qPrintable(background.name()));
                QVERIFY2(contrastRatio(c.track, background) >= 3.0, qPrintable(background.name()));
            }
        }
        // The palette's own hairline is too faint on dark, which is why the outline is derived.
        QVERIFY(contrastRatio(p.borderStrong, p.bg) < 3.0);
        // The light themes keep their designed outline unless contrast is asked for.
        QCOMPARE(ControlColors::of(Palette::light(), false).outline, Palette::light().borderStrong);
        QVERIFY(contrastRatio(ControlColors::of(Palette::sepia(), true).outline, Palette::sepia().surface) >= 3.0);
        // These are the two ends of the scale. Black on white gives (1 + 0.05) / (0 + 0.05) = 21,
        // and a colour on itself gives 1.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(Qt::white, Qt::white), 1.0);
    }

    void scrollBarsShowOnlyWhenThereIsSomethingToScroll() {
        QScrollArea area;
        area.resize(200, 200);
        auto* content = new QWidget;
        // Content of 100 by 100 fits a 200 by 200 area in both directions, so neither bar may
        // show.
        content->setFixedSize(100, 100);
        area.setWidget(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(!area.verticalScrollBar()->isVisible());
        QVERIFY(!area.horizontalScrollBar()->isVisible());
        content->setFixedSize(100, 600);
        // Showing the bar may take a pass through the event loop after the resize, so this check
        // retries.
        QTRY_VERIFY(area.verticalScrollBar()->isVisible());
        // The vertical bar takes 10 of the 200 pixels, and content 100 wide still fits in what is
        // left. One bar appearing must not bring the other with it.
        QVERIFY(!area.horizontalScrollBar()->isVisible());
        // Thin, and without step arrows: the handle's groove is the whole bar.
        QScrollBar* bar = area.verticalScrollBar();
        QCOMPARE(bar->width(), 10);
        // The option is filled by hand because the scroll bar's own method for it is protected.
        // The range and page step decide the handle's length, and the slider position decides
        // where it sits.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->maximum();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        // At the maximum the handle has to touch the very end of the bar, which it could not do if
        // an arrow button took room there.
        QCOMPARE(handle.bottom(), bar->rect().bottom());
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
    }

    void controlsDrawTheirStatesFromThePalette() {
        QSettings preferences(QDir::temp().filePath("app-style-test.ini"), QSettings::IniFormat);
        // The choice has to be stored before the Theme is built, since the Theme reads it then.
        // The widgets are made after that, so they are drawn with the dark palette.
        preferences.setValue("theme", "dark");
        SystemColorScheme system;
        Theme theme(preferences, system);
        const ControlColors c = ControlColors::of(Palette::dark(), false);

        QPushButton live("Apply");
        QPushButton off("Apply");
        off.setEnabled(false);
        // The size is fixed so that the probed pixels below land on known parts of the button.
        for (QPushButton* button : {&live, &off}) button->resize(120, 32);
        const QImage liveImage = render(live);
        QVERIFY(liveImage != render(off));
        // Six pixels in at half height is inside the outline but left of the centred label, so it
        // shows the plain panel. The next probe, at the middle of the top row, falls on the
        // outline.
        QCOMPARE(liveImage.pixel(6, 16), c.button.rgb());
        QCOMPARE(liveImage.pixel(60, 0), c.outline.rgb());

        QProgressBar progress;
        progress.setTextVisible(false);
        // One step of four fills a quarter of the 200 pixels, about 50. The probe at x 20
        // therefore lies in the fill and the one at x 150 in the bare track.
        progress.setRange(0, 4);
        progress.setValue(1);
        progress.resize(200, 10);
        const QImage bar = render(progress);
        QCOMPARE(bar.pixel(20, 5), c.fill.rgb());
        QCOMPARE(bar.pixel(150, 5), c.track.rgb());

        QCheckBox box("Keep");
        box.setChecked(true);
        // The size is set once, before the first picture, so the two pictures can differ only
        // through the check mark.
        box.resize(box.sizeHint());
        const QImage checked = render(box);
        box.setChecked(false);
        QVERIFY(checked != render(box));
        preferences.remove("theme");
    }

    void increasedContrastRedrawsStandardControlsAtOnce() {
        QTemporaryDir dir;
        QSettings prefs(dir.filePath("prefs.ini"), QSettings::IniFormat);
        SystemColorScheme system;
        Theme theme(prefs, system);
        theme.setChoice(ThemeChoice::light);
        QWidget window;
        // Without focus nothing else, such as a blinking cursor, would paint it.
        auto* field = new QPushButton(QStringLiteral("Export"), &window);
        field->setFocusPolicy(Qt::NoFocus);
        field->setGeometry(10, 10, 200, 28);
        window.resize(220, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Counts paint events on their way to the button. Returning false lets each event go on,
        // so the button still paints as usual.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        // Installed only after the window is exposed, so the paints of its first showing are
        // mostly past before the change is made.
        field->installEventFilter(&counter);
        // Calls the slot by name with the arguments the desktop portal's settings signal carries,
        // so no session bus is needed. A contrast value of 1 is the portal's way of asking for
        // higher contrast.
        QVERIFY(QMetaObject::invokeMethod(&system, "portalSettingChanged",
                                          Q_ARG(QString, QStringLiteral("org.freedesktop.appearance")),
                                          Q_ARG(QString, QStringLiteral("contrast")), Q_ARG(QDBusVariant, QDBusVariant(1u))));
        QVERIFY(theme.increasedContrast());
        // The theme knows the new setting at once, but a repaint comes through the event loop, so
        // only this check waits.
        QTRY_VERIFY(counter.paints > 0);
    }

    void aMenuButtonsChevronStaysClearOfItsLabel() {
        QMenu menu;
        menu.addAction("One");
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QToolButton button;
            button.setLayoutDirection(direction);
            button.setText("Sort");
            button.setToolButtonStyle(Qt::ToolButtonTextOnly);
            button.setPopupMode(QToolButton::InstantPopup);
            button.setMenu(&menu);
            QToolButton plain;
            plain.setText("Sort");
            plain.setToolButtonStyle(Qt::ToolButtonTextOnly);
            // The menu must widen the button by exactly the indicator's width; a smaller gain
            // would leave the label and the chevron sharing room.
            QCOMPARE(button.sizeHint().width(),
                     plain.sizeHint().width() + button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator));
            button.resize(button.sizeHint());
            const QImage image = render(button);
            // The trailing strip, inside the outline, holds the chevron and nothing of the label.
            const int room = button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator);
            // The two strips mirror each other. With a button 60 wide and a room of 16, the strip
            // covers x 42 to 55 left to right and 4 to 17 right to left. Three rows at the top and
            // bottom are left out to keep the outline from counting as ink.
            const QRect strip = direction == Qt::LeftToRight ? QRect(image.width() - room - 2, 3, room - 2, image.height() - 6)
                                                             : QRect(4, 3, room - 2, image.height() - 6);
            // The strip's corner stands for the bare panel, and a pixel of another colour counts
            // as drawn.
            const QRgb panel = image.pixel(strip.left(), strip.top());
            bool chevron = false;
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x) chevron = chevron || image.pixel(x, y) != panel;
            QVERIFY(chevron);
        }
    }

    // Works on the picture alone: it marks the columns that hold ink, joins neighbours into runs,
    // and expects the run nearest the trailing edge to be the chevron. Each text is tried in both
    // layout directions, so text and layout may also run opposite ways.
    void aMenuButtonsLabelAndChevronDoNotMeetInEitherDirection() {
        QMenu menu;
        menu.addAction("One");
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const QString& text : {QStringLiteral("Review finding"),
                                        QStringLiteral("\u0645\u0631\u0627\u062c\u0639\u0629 \u0627\u0644\u0646\u062a\u064a\u062c\u0629")}) {
                QToolButton button;
                button.setLayoutDirection(direction);
                button.setText(text);
                button.setToolButtonStyle(Qt::ToolButtonTextOnly);
                button.setPopupMode(QToolButton::InstantPopup);
                button.setMenu(&menu);
                // At the hinted size the label has no room to spare. With 24 pixels more it could
                // be placed differently, and must still keep off the chevron.
                for (int extra : {0, 24}) {
                    button.resize(button.sizeHint() + QSize(extra, 0));
                    const QImage image = render(button);
                    // Columns inside the outline that hold any ink, as runs from the trailing edge.
                    const QRgb panel = image.pixel(4, 4);
                    // Each run holds its first and last step, counted from the trailing edge. Ink
                    // at steps 5, 6, 7, 12 and 13 gives the runs 5 to 7 and 12 to 13.
                    std::vector<std::pair<int, int>> runs;
                    const int width = image.width();
                    for (int step = 3; step < width - 3; ++step) {
                        // Turns a distance from the trailing edge into a column, so the checks
                        // below serve both directions. In a picture 80 wide, step 3 is column 76
                        // left to right and column 3 right to left.
                        const int x = direction == Qt::LeftToRight ? width - 1 - step : step;
                        bool ink = false;
                        for (int y = 3; y < image.height() - 3; ++y) ink = ink || image.pixel(x, y) != panel;
                        if (!ink) continue;
                        // Ink right after the last run lengthens it; a blank column in between
                        // starts a new one.
                        if (!runs.empty() && runs.back().second == step - 1)
                            runs.back().second = step;
                        else
                            runs.push_back({step, step});
                    }
                    const QString where = text + QStringLiteral(" rtl=%1 extra=%2").arg(direction).arg(extra);
                    // The chevron is the trailing run, the label the runs after a blank gap.
                    QVERIFY2(runs.size() >= 2, qPrintable(where));
                    const int room = button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator);
                    // The chevron has to end within its reserved room, counted from the three
                    // skipped outline columns. A label touching it would merge with it into one
                    // long run and break this bound.
                    QVERIFY2(runs.front().second < 3 + room, qPrintable(where));
                    QVERIFY2(runs[1].first > runs.front().second + 1, qPrintable(where));
                }
            }
        }
    }
};

QTEST_MAIN(AppStyleTest)
#include "app_style_test.moc"
