// Every screen tour over its own screen in the main window: the steps the overlay
// keeps, counted against the tour's steps, so a step whose element no widget marks
// is caught; and the book's help entries at the foot of the tool rail.
#include <QAbstractButton>
#include <QDateTime>
#include <QMenu>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "controls/ButtonStyles.h"
#include "navigation/ToolRail.h"
#include "progress/AnalyticsSheet.h"
#include "series/SeriesLibrary.h"
#include "settings/DesktopHelp.h"
#include "shell/ContentView.h"
#include "shell/MainWindow.h"
#include "shell/ScreenTourHost.h"
#include "controls/TourSpotlight.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

// The cases open a real MainWindow over a fresh library, bring a screen into view, start its tour
// and wait until the spotlight holds as many steps as helpTourSteps lists. The book and series
// tours go through expectWholeTour, while the library and analytics tours start another way and
// are checked in place. init makes only the fixture and the account; each case opens the window
// itself, which lets the library case create books first. The metatype lets a WriterTour travel
// through the data table's columns.
Q_DECLARE_METATYPE(quenbar::WriterTour)

namespace {

// The anchors of the tour's steps that the overlay left out.
QStringList missing(const TourSpotlight& spotlight, quenbar::WriterTour tour) {
    QStringList out;
    for (const auto& step : quenbar::bindings::helpTourSteps(tour)) {
        bool kept = false;
        for (const auto& shown : spotlight.steps()) kept = kept || shown.id == step.id;
        if (!kept) out << QString::fromStdString(step.anchor);
    }
    return out;
}

}  // namespace

class ScreenToursTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<AccountWorkspace> account_;
    std::unique_ptr<MainWindow> window_;
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }
    ScreenTourHost& tours() { return window_->content()->tours(); }

    void openWindow() {
        // Cleared before the window is built, so the window never starts on a model that still
        // asks for its first run.
        model().setNeedsFirstRun(false);
        window_ = std::make_unique<MainWindow>(*account_, fixture_->theme, presenter_);
        // A fixed size keeps the layout, and with it the elements in view, the same from run to
        // run.
        window_->resize(1240, 820);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Starts the tour of the screen in view and waits until every step is shown.
    void expectWholeTour(quenbar::WriterTour tour) {
        // No current tour reads as the library tour here. The callers pass only book and series
        // tours, so a missing tour fails the comparison instead of slipping through.
        QCOMPARE(tours().currentTour().value_or(quenbar::WriterTour::library), tour);
        // This item names no tour: the screen in view decides which one runs, which is why the
        // current tour is checked first.
        model().setHelpItem(quenbar::HelpItem{quenbar::HelpAction::thisScreen, "Tour this screen", false});
        TourSpotlight* spotlight = tours().spotlight();
        QVERIFY(spotlight);
        const std::size_t all = quenbar::bindings::helpTourSteps(tour).size();
        // Without this, a tour with no steps would pass the count below as 0 == 0.
        QVERIFY(all > 0);
        QTRY_VERIFY2(spotlight->steps().size() == all,
                     qPrintable("not shown: " + missing(*spotlight, tour).join(", ")));
        // Each step's element is a real place on screen.
        for (const auto& step : spotlight->steps()) {
            // A frame that is partly outside the window still passes; one wholly outside it, or a
            // null one, fails.
            const QRect frame = spotlight->frames().at(QString::fromStdString(step.anchor));
            QVERIFY2(frame.intersects(window_->content()->rect()), step.anchor.c_str());
        }
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr, nullptr));
    }
    void cleanup() {
        // The window was built from the account, the theme and the presenter, so it goes first,
        // and the account goes before the fixture whose preferences and folder its model was
        // given.
        window_.reset();
        account_.reset();
        fixture_.reset();
    }

    void everyBookTourShowsAllItsSteps_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<quenbar::WriterTour>("tour");
        // The screen ids are compared whole with what the model reports, so they must be spelled
        // as screenId() returns them, with the colon even when nothing follows it.
        QTest::newRow("write") << "write:" << quenbar::WriterTour::write;
        QTest::newRow("outline") << "outline:home" << quenbar::WriterTour::outline;
        QTest::newRow("characters") << "characters:home" << quenbar::WriterTour::characters;
        QTest::newRow("analysis") << "analysis:analysis" << quenbar::WriterTour::analysis;
        QTest::newRow("publishing") << "publishing:home" << quenbar::WriterTour::publishing;
        QTest::newRow("story bible") << "story-bible:" << quenbar::WriterTour::storyBible;
        QTest::newRow("preview") << "preview:" << quenbar::WriterTour::preview;
    }
    void everyBookTourShowsAllItsSteps() {
        QFETCH(QString, screen);
        QFETCH(quenbar::WriterTour, tour);
        openWindow();
        model().createBook("The Lighthouse", "en");
        // The screens in the table belong to a book, so the new book has to be selected before one
        // is shown.
        QTRY_VERIFY(model().selectedBookID());
        model().showScreen(screen.toStdString());
        QTRY_COMPARE(QString::fromStdString(model().screenId()), screen);
        expectWholeTour(tour);
    }

    void theLibraryTourShowsAllItsSteps() {
        // Search shows from six books on, the way back to the last one once it has words.
        for (const char* title : {"One", "Two", "Three", "Four", "Five"}) model().createBook(title, "en");
        openWindow();
        // The sample is the sixth book, 5 + 1, which brings up the search. Opening it also leaves
        // the library a last book to lead back to.
        model().openSampleBook();
        QTRY_VERIFY(!model().importing());
        // Opening the sample leaves the library screen; with no book selected the library is in
        // view again.
        model().selectBook(std::nullopt);
        QTRY_COMPARE(model().selectedBookID(), std::nullopt);
        model().setHelpItem(quenbar::HelpItem{quenbar::HelpAction::quickTour, "Quick tour", false});
        QCOMPARE(tours().offeredHelp(), std::optional(quenbar::WriterTour::library));
        TourSpotlight* spotlight = tours().spotlight();
        QTRY_VERIFY2(spotlight->steps().size() == quenbar::bindings::helpTourSteps(quenbar::WriterTour::library).size(),
                     qPrintable("not shown: " + missing(*spotlight, quenbar::WriterTour::library).join(", ")));
    }

    void theSeriesTourShowsAllItsSteps() {
        openWindow();
        model().library()->seriesCreate("The Long Voyage", "");
        model().setLibrarySection(LibraryModel::LibrarySection::series);
        SeriesLibrary* series = nullptr;
        // Each retry looks the widget up again, because the section may not have been built yet,
        // and the null check comes before tab() is called.
        QTRY_VERIFY((series = window_->content()->findChild<SeriesLibrary*>()) && series->tab());
        QCOMPARE(series->tab()->cards.size(), size_t(1));
        // The only card is the series created above. Its page must be open before the tour starts,
        // as the tour is that of the screen in view.
        series->openSeries(series->tab()->cards.front());
        QTRY_VERIFY(series->page());
        expectWholeTour(quenbar::WriterTour::series);
    }

    void theAnalyticsTourShowsAllItsStepsOverTheSheet() {
        openWindow();
        bool finished = false;
        AnalyticsSheet sheet(model().library()->statsLoad(QDateTime::currentMSecsSinceEpoch()),
                             [&finished] { finished = true; }, window_.get());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.tourButton()->click();
        TourSpotlight* spotlight = sheet.spotlight();
        QVERIFY(spotlight);
        QTRY_VERIFY2(spotlight->steps().size() == quenbar::bindings::helpTourSteps(quenbar::WriterTour::analytics).size(),
                     qPrintable("not shown: " + missing(*spotlight, quenbar::WriterTour::analytics).join(", ")));
        // The first move goes on to the second step and the second move past the end, so these
        // checks hold for a tour of two steps. A step added to the analytics tour needs one more
        // move here.
        spotlight->move(1);
        QVERIFY(!finished);
        spotlight->move(1);
        QVERIFY(finished);
        QTRY_VERIFY(!sheet.spotlight());
    }

    void theRailsHelpListsTheBooksHelpEntries() {
        openWindow();
        model().createBook("The Lighthouse", "en");
        model().showScreen("write:");
        ToolRail* rail = nullptr;
        QTRY_VERIFY((rail = window_->content()->findChild<ToolRail*>()) && rail->isVisible());
        QVERIFY(rail->helpButton()->isVisible());
        // At the foot of the rail, below every panel button.
        QVERIFY(rail->helpButton()->y() > rail->buttons().back()->y());
        // The last flag follows whether there are release notes, so the expected list is right
        // with and without them.
        const auto items = quenbar::bindings::helpMenu(
            quenbar::HelpSurface::bookPanel,
            {true, true, quenbar::bindings::helpReleaseNotes().has_value()});
        QStringList expected;
        for (const auto& item : items) expected << QString::fromStdString(item.label);
        QMenu* menu = rail->helpMenu();
        QStringList shown;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) shown << action->text();
        // Compares the order as well as the labels; separators were left out of the shown list.
        QCOMPARE(shown, expected);
        // Guards the loop below, which would trigger nothing, without a word, if the label
        // changed.
        QVERIFY(shown.contains("Tour this screen"));

        // A tour entry runs the tour over the screen; any other opens its help window.
        for (QAction* action : menu->actions())
            if (action->text() == "Tour this screen") action->trigger();
        QCOMPARE(tours().offeredHelp(), std::optional(quenbar::WriterTour::write));
        // The tour is ended first, so the next entry is tried on a screen without an overlay.
        tours().closeTour(false);
        menu = rail->helpMenu();
        for (QAction* action : menu->actions())
            if (action->text() == "Keyboard shortcuts") action->trigger();
        DesktopHelp* help = nullptr;
        QTRY_VERIFY((help = window_->findChild<DesktopHelp*>()) && help->isVisible());
        QCOMPARE(help->item().action, quenbar::HelpAction::keyboardShortcuts);
        help->reject();
        // Dismissing the window must also clear the model's help item, or the model would go on
        // asking for help that is no longer shown.
        QTRY_COMPARE(model().helpItem(), std::nullopt);
    }
};

QTEST_MAIN(ScreenToursTest)
#include "screen_tours_test.moc"
