// The product tour: the steps kept for the marks on screen, the callout's side and
// buttons, the arrows in both directions, clicks swallowed, the not-ready case, and
// in the main window the write tour offered, shown and stored as seen.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "controls/PromptSurface.h"
#include "controls/TourAnchors.h"
#include "library/LibraryModel.h"
#include "shell/ContentView.h"
#include "shell/MainWindow.h"
#include "shell/ScreenTourHost.h"
#include "controls/TourSpotlight.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

namespace {

// Most tests here build a bare host widget, give it named child widgets as marks, lay a
// TourSpotlight over it and then compare its index, labels and geometry. The last two go through a
// MainWindow and its ScreenTourHost instead, over a library file in the fixture's folder. Both
// kinds drive the tour with key presses, button clicks or direct calls. How a bare spotlight ended
// reaches the test through the callback from recordClose, which writes closed_; init empties that
// field before each test.
quenbar::TourStep step(const char* id, const char* anchor) { return {id, anchor, std::string("Title ") + id, "Body."}; }

// The object name, prefix plus anchor, is what ties the widget to a step. The frame is in the
// parent's coordinates, and the parent owns the widget. Marks are made before the host is shown,
// because Qt does not show a child added to a parent that is already visible.
QWidget* marked(QWidget& host, const char* anchor, QRect frame) {
    auto* widget = new QWidget(&host);
    widget->setObjectName(QString::fromLatin1(tourAnchorPrefix) + QLatin1String(anchor));
    widget->setGeometry(frame);
    return widget;
}

QString labelText(QWidget& spotlight, const char* name) {
    auto* label = spotlight.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Returns null when no button has that name. Callers dereference the result directly, so a renamed
// button crashes the test instead of failing a check.
QAbstractButton* button(QWidget& spotlight, const char* name) {
    return spotlight.findChild<QAbstractButton*>(QLatin1String(name));
}

// Reduces steps to their ids in tour order, so one list comparison covers which steps stayed and
// how they are sorted.
QStringList ids(const std::vector<quenbar::TourStep>& steps) {
    QStringList out;
    for (const auto& item : steps) out << QString::fromStdString(item.id);
    return out;
}

}  // namespace

class ProductTourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // Three states: empty while the tour runs, true when it was gone through to the end, false
    // when it was closed early.
    std::optional<bool> closed_;

    // The callback holds a pointer to this test object. The spotlights that receive it are locals
    // of the test functions, so they are gone before the object is.
    std::function<void(bool)> recordClose() {
        return [this](bool finished) { closed_ = finished; };
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        closed_.reset();
    }
    // Runs after the test function has returned, so windows and models that refer to the fixture's
    // theme and prefs are already destroyed.
    void cleanup() { fixture_.reset(); }

    // Each mark stands for one case: a duplicate, a plain one, one without height, a hidden one
    // and one nested in another.
    void onlyShownMarksKeepTheirStepsAndTheEarlierMarkWins() {
        QWidget host;
        host.resize(800, 600);
        marked(host, "top", {20, 20, 100, 40});
        marked(host, "top", {300, 500, 100, 40});
        marked(host, "middle", {20, 250, 100, 100});
        marked(host, "flat", {20, 100, 100, 0});
        // Hidden explicitly before the host is shown, so showing the host leaves it hidden.
        marked(host, "hidden", {20, 150, 100, 40})->hide();
        auto* nested = marked(host, "outer", {400, 20, 200, 100});
        // Its frame is relative to "outer": 400 + 10 and 20 + 10 give the host position (410, 30)
        // expected below.
        marked(*nested, "inner", {10, 10, 50, 20});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        const auto frames = collectTourAnchors(host);
        // Two marks are called "top"; the one at (20, 20), created first, is kept and the one at
        // (300, 500) is ignored.
        QCOMPARE(frames.at("top"), QRect(20, 20, 100, 40));
        QCOMPARE(frames.at("inner"), QRect(410, 30, 50, 20));
        QVERIFY(!frames.count("hidden"));
        const std::vector<quenbar::TourStep> tour = {step("a", "top"),    step("b", "missing"), step("c", "flat"),
                                                     step("d", "hidden"), step("e", "middle"),  step("f", "inner")};
        // Of six steps three remain: "b" has no mark, the mark of "c" has zero height and that of
        // "d" is hidden. The order of the rest is unchanged.
        QCOMPARE(ids(TourSpotlight::keptSteps(tour, frames)), (QStringList{"a", "e", "f"}));

        // Gets the full tour, not the filtered list, so the constructor has to drop the steps
        // without a usable mark itself.
        TourSpotlight spotlight(host, tour, recordClose());
        QCOMPARE(spotlight.geometry(), host.rect());
        QCOMPARE(spotlight.spotlight(), QRect(20, 20, 100, 40));
        // An element in the top half puts the callout at the bottom; one whose midpoint
        // sits exactly at half height puts it at the top.
        QVERIFY(!spotlight.calloutAtTop());
        QVERIFY(spotlight.callout()->geometry().bottom() > 500);
        // From "a" one move lands on "e", since the three steps between were dropped. Its mark
        // starts at 250 and is 100 high, so the midpoint is 300, exactly half of the host's 600.
        // The first mark's midpoint was 20 + 20 = 40, well in the upper half.
        spotlight.move(1);
        QCOMPARE(spotlight.currentStep()->id, std::string("e"));
        QVERIFY(spotlight.calloutAtTop());
        QVERIFY(spotlight.callout()->geometry().top() < 100);
    }

    void theButtonsAndArrowsStepThroughAndEndTheTour() {
        QWidget host;
        host.resize(800, 600);
        marked(host, "one", {20, 20, 100, 40});
        marked(host, "two", {20, 400, 100, 40});
        // Covers x 600 to 700 and y 300 to 330, so the click at (650, 315) further down would hit
        // its centre if the overlay let it through.
        auto* behind = new QPushButton("Behind", &host);
        behind->setGeometry(600, 300, 100, 30);
        QSignalSpy pressed(behind, &QAbstractButton::clicked);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        TourSpotlight spotlight(host, {step("a", "one"), step("b", "two")}, recordClose());
        // Focus arrives through the event loop, so it is waited for before keys are sent.
        QTRY_VERIFY(spotlight.hasFocus());

        QCOMPARE(labelText(spotlight, "tour-counter"), QString("1 / 2"));
        QCOMPARE(labelText(spotlight, "tour-title"), QString("Title a"));
        QVERIFY(!button(spotlight, "tour-back")->isEnabled());
        QCOMPARE(button(spotlight, "tour-next")->text(), QString("Next"));
        // On the first step the backward arrow has nowhere to go: the index stays 0 and does not
        // wrap to the last step.
        QTest::keyClick(&spotlight, Qt::Key_Left);
        QCOMPARE(spotlight.index(), 0);
        QTest::keyClick(&spotlight, Qt::Key_Right);
        QCOMPARE(spotlight.index(), 1);
        QCOMPARE(labelText(spotlight, "tour-counter"), QString("2 / 2"));
        QCOMPARE(button(spotlight, "tour-next")->text(), QString("Done"));
        QVERIFY(button(spotlight, "tour-back")->isEnabled());

        // Right to left swaps the arrows; the buttons keep their meaning.
        spotlight.setLayoutDirection(Qt::RightToLeft);
        // The index is 1 here, and under right to left the Right key goes back, to 0; Left then
        // goes forward to 1 again.
        QTest::keyClick(&spotlight, Qt::Key_Right);
        QCOMPARE(spotlight.index(), 0);
        QTest::keyClick(&spotlight, Qt::Key_Left);
        QCOMPARE(spotlight.index(), 1);
        button(spotlight, "tour-back")->click();
        QCOMPARE(spotlight.index(), 0);
        // Restored so that the Right keys at the end of the test mean forward again.
        spotlight.setLayoutDirection(Qt::LeftToRight);

        // Clicks on the dimmed window reach nothing behind it and keep the tour.
        QTest::mouseClick(&spotlight, Qt::LeftButton, {}, QPoint(650, 315));
        QCOMPARE(pressed.count(), 0);
        QVERIFY(!closed_);

        // The first press goes from index 0 to 1, the last step; the second has no step left to go
        // to and ends the tour as finished.
        QTest::keyClick(&spotlight, Qt::Key_Right);
        QTest::keyClick(&spotlight, Qt::Key_Right);
        QCOMPARE(closed_, std::optional(true));
    }

    void theStepTitleTakesAccessibilityFocusOnEachStep() {
        QWidget host;
        host.resize(800, 600);
        marked(host, "one", {20, 20, 100, 40});
        marked(host, "two", {20, 400, 100, 40});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        TourSpotlight spotlight(host, {step("a", "one"), step("b", "two")}, recordClose());
        auto* title = spotlight.findChild<QLabel*>("tour-title");
        // Kept across the step change below: the same interface must report the new title, which
        // holds only while the label is reused and not rebuilt for each step.
        QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
        QVERIFY(heading);
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), QString("Title a"));
        // Attached after construction, so the first step is not counted and one key press must
        // give exactly one announcement.
        QSignalSpy announced(&spotlight, &TourSpotlight::announced);
        QTest::keyClick(&spotlight, Qt::Key_Right);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(0).value<QWidget*>(), static_cast<QWidget*>(title));
        QCOMPARE(heading->text(QAccessible::Name), QString("Title b"));
        // The keys stay with the overlay.
        QTRY_VERIFY(spotlight.hasFocus());
    }

    void closeAndEscapeEndTheTourUnfinished() {
        QWidget host;
        host.resize(600, 400);
        marked(host, "one", {20, 20, 100, 40});
        host.show();
        {
            // The inner scope destroys this overlay before the second one is laid over the same
            // host.
            TourSpotlight spotlight(host, {step("a", "one")}, recordClose());
            QTest::keyClick(&spotlight, Qt::Key_Escape);
            QCOMPARE(closed_, std::optional(false));
        }
        // Without this the false left by Escape would satisfy the check on the close button.
        closed_.reset();
        TourSpotlight spotlight(host, {step("a", "one")}, recordClose());
        button(spotlight, "tour-close")->click();
        QCOMPARE(closed_, std::optional(false));
    }

    void aTourWithoutMarksOnScreenIsNotReady() {
        QWidget host;
        host.resize(600, 400);
        host.show();
        // Neither anchor has a widget in the host, so no step is kept. The overlay still exists,
        // with an empty step list, no current step and a null spotlight rectangle.
        TourSpotlight spotlight(host, {step("a", "gone"), step("b", "away")}, recordClose());
        QVERIFY(spotlight.steps().empty());
        QVERIFY(!spotlight.currentStep());
        QVERIFY(spotlight.spotlight().isNull());
        QCOMPARE(labelText(spotlight, "tour-not-ready"),
                 QString("The tour is not ready yet. Finish loading or close the open dialog, then try again."));
        QStringList buttons;
        // findChildren returns hidden buttons too; the visibility filter leaves what the user can
        // see, here a single "Close".
        for (auto* item : spotlight.callout()->findChildren<QAbstractButton*>())
            if (item->isVisibleTo(&spotlight)) buttons << item->text();
        QCOMPARE(buttons, QStringList{"Close"});
        // The host is 400 high, so the callout must reach into the lowest quarter even though
        // there is no mark to place it by.
        QVERIFY(spotlight.callout()->geometry().bottom() > 300);
        // Not gone through: the arrows do not end it as finished.
        QTest::keyClick(&spotlight, Qt::Key_Right);
        QTest::keyClick(&spotlight, Qt::Key_Left);
        QVERIFY(!closed_);
        button(spotlight, "tour-close")->click();
        QCOMPARE(closed_, std::optional(false));
    }

    void theWriteTourIsOfferedShownAndStoredAsSeen() {
        const QString path = fixture_->dir.filePath("library.sqlite");
        RecordingPresenter presenter;
        AccountWorkspace account(
            std::make_unique<LibraryModel>(path.toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr));
        LibraryModel& model = account.activeLibrary();
        // Turned off so that the window opens on the library screen, where the first tour check
        // expects to be.
        model.setNeedsFirstRun(false);
        MainWindow window(account, fixture_->theme, presenter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ScreenTourHost& tours = window.content()->tours();
        // The library's own tour is never offered by the strip.
        QCOMPARE(tours.currentTour(), std::optional(quenbar::WriterTour::library));
        QVERIFY(!tours.offerStrip()->isVisible());

        // Creating the book also opens it, which changes the current tour from library to write
        // without any call to the tour host.
        model.createBook("The Lighthouse", "en");
        QCOMPARE(tours.currentTour(), std::optional(quenbar::WriterTour::write));
        const auto steps = quenbar::bindings::helpTourSteps(quenbar::WriterTour::write);
        QCOMPARE(steps.size(), size_t(18));
        QCOMPARE(steps.front().id, std::string("chapters"));
        QCOMPARE(steps.back().id, std::string("settings"));
        QTRY_VERIFY(tours.offerStrip()->isVisible());
        QStringList offer;
        // Labels are gathered before buttons, so the expected list has the question first and then
        // the two answers.
        for (auto* item : tours.offerStrip()->findChildren<QLabel*>()) offer << item->text();
        for (auto* item : tours.offerStrip()->findChildren<QAbstractButton*>()) offer << item->text();
        QCOMPARE(offer, (QStringList{"See how this screen works?", "Show me", "Not now"}));

        tours.offerStrip()->findChild<QAbstractButton*>("screen-tour-show")->click();
        // Read from the database file, not from the model. Showing the tour from the strip stores
        // the mark at once, before any step is gone through; a tour started from the help menu, in
        // the next test, stores it only when finished.
        QCOMPARE(runSql(path, "SELECT value FROM app_setting WHERE key='tour.project-write.seen'"), QString("1"));
        QVERIFY(!tours.offerStrip()->isVisible());
        TourSpotlight* spotlight = tours.spotlight();
        QVERIFY(spotlight && spotlight->isVisible());
        // The draft shows the chapter list first, the book's settings button last.
        QTRY_VERIFY(spotlight->currentStep());
        QCOMPARE(spotlight->currentStep()->anchor, std::string("chapter-list"));
        QCOMPARE(spotlight->steps().back().anchor, std::string("project-settings"));
        QVERIFY(!spotlight->spotlight().isNull());
        const QImage shot = window.grab().toImage();
        QVERIFY(shot.save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/product-tour-write.png"));
        QTest::keyClick(spotlight, Qt::Key_Escape);
        // The overlay may go away a little after the key press, so its removal is waited for.
        QTRY_VERIFY(!tours.spotlight());
        QCOMPARE(tours.offeredHelp(), std::nullopt);

        // Answered, the strip stays away from this screen.
        QVERIFY(!tours.offersTour());
    }

    void aQuickTourFromTheHelpMenuStartsOverTheScreenInView() {
        RecordingPresenter presenter;
        AccountWorkspace account(std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr));
        LibraryModel& model = account.activeLibrary();
        model.setNeedsFirstRun(false);
        MainWindow window(account, fixture_->theme, presenter);
        window.show();
        ScreenTourHost& tours = window.content()->tours();
        model.setHelpItem(quenbar::HelpItem{quenbar::HelpAction::quickTour, "Quick tour", false});
        // The item is a one-time request: the window takes it and clears it, so the same tour can
        // be asked for again later.
        QCOMPARE(model.helpItem(), std::nullopt);
        // No book is open, so the quick tour resolves to the library's own tour, the one the strip
        // never offers.
        QCOMPARE(tours.offeredHelp(), std::optional(quenbar::WriterTour::library));
        QVERIFY(tours.spotlight());
        // Only finishing the last step marks the tour as seen.
        const auto library = model.library();
        // Closing with false stands for leaving early and must store nothing. The second round
        // starts the tour by the other help action and closes it with true, which does store the
        // mark.
        tours.closeTour(false);
        QVERIFY(!library->guideTourSeen(quenbar::WriterTour::library));
        model.setHelpItem(quenbar::HelpItem{quenbar::HelpAction::thisScreen, "Tour this screen", false});
        QVERIFY(tours.spotlight());
        tours.closeTour(true);
        QVERIFY(library->guideTourSeen(quenbar::WriterTour::library));
        QVERIFY(!tours.spotlight());
    }
};

// Supplies main with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ProductTourTest)
#include "product_tour_test.moc"
