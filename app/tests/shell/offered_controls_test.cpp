// Every tab, rail button and menu item the main window offers leads somewhere: on
// the library home and in a book's workspace, each one pressed shows a view, a
// dialog or a sheet, or changes what the menu chooses.
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "library/AccountWorkspace.h"
#include "bible/PlanningDockView.h"
#include "controls/NavTab.h"
#include "controls/Segmented.h"
#include "draft/DraftSidePanel.h"
#include "library/LibraryModel.h"
#include "navigation/SidePanel.h"
#include "navigation/ToolRail.h"
#include "shell/ContentView.h"
#include "shell/MainWindow.h"
#include "workspace/BookView.h"
#include "workspace/ScreenContent.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

namespace {

// Presses what the main window offers and checks after a press that something came of it. offered
// collects the visible widgets of a type, name gives a label for failure messages, and
// menusLeadSomewhere triggers menu items and calls settle after each, so that one item's sheet
// can't count for the next. The home case goes through the tabs, the workspace switch and then the
// menus. The book case goes through the stages, on each first the side panels and then the
// screens, with the menus last.
template <class T>
QList<T*> offered(QWidget* root) {
    QList<T*> shown;
    // isVisibleTo asks whether the widget would show if root did, so a tab hidden for want of a
    // screen is left out, as is one inside a hidden parent.
    for (T* widget : root->findChildren<T*>())
        if (widget->isVisibleTo(root)) shown.append(widget);
    return shown;
}

// Buttons with only an icon have no text, so their accessible name stands in.
QString name(QAbstractButton* button) { return button->text().isEmpty() ? button->accessibleName() : button->text(); }

}  // namespace

class OfferedControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<AccountWorkspace> account_;
    RecordingPresenter presenter_;

    LibraryModel& model() { return account_->activeLibrary(); }

    // Whatever a menu item opened is closed again, so the next one starts afresh.
    void settle() {
        // Events run before the clearing, so that what the item queued is there to be cleared, and
        // again after it, so that the window catches up.
        QApplication::processEvents();
        model().setBookForm(std::nullopt);
        model().setDialog(std::nullopt);
        model().setExportID(std::nullopt);
        QApplication::processEvents();
    }

    // Each item of each visible menu button opens a dialog or a sheet, or changes the theme.
    void menusLeadSomewhere(MainWindow& window) {
        for (QToolButton* button : offered<QToolButton>(&window)) {
            if (!button->menu()) continue;
            const QList<QAction*> items = button->menu()->actions();
            QVERIFY2(!items.isEmpty(), qPrintable(name(button) + ": an empty menu"));
            for (QAction* item : items) {
                if (item->isSeparator() || !item->isVisible()) continue;
                // Noted before the item is triggered: a dialog may be answered and gone by the
                // time of the check, and only the longer record shows that it ran.
                const size_t shown = presenter_.alerts.size();
                const ThemeChoice theme = fixture_->theme.choice();
                item->trigger();
                QApplication::processEvents();
                // isChecked lets the item of the current choice through: picking what is already
                // on changes nothing, yet the item stays checked.
                const bool opened = presenter_.alerts.size() > shown || model().bookForm().has_value() ||
                                    model().exportID().has_value() ||
                                    fixture_->theme.choice() != theme || item->isChecked();
                QVERIFY2(opened, qPrintable(name(button) + " › " + item->text() + " opens nothing"));
                settle();
            }
        }
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("model.ini"), QSettings::IniFormat);
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), *prefs_, std::nullopt, nullptr, nullptr));
        // An empty library starts on the first run; these cases begin past it.
        model().setNeedsFirstRun(false);
        // -1 is no button's index, so the dialogs that menu items open are answered without
        // choosing one of their buttons.
        presenter_.next = {-1, {}};
    }
    void cleanup() {
        // The model uses prefs_, and the files of both lie in the fixture's directory, hence this
        // order.
        account_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void theLibraryHomeOffersOnlyWhatLeadsSomewhere() {
        // Made in the library and not by createBook, which would open the book's workspace and
        // leave the home.
        model().library()->booksCreate({"The Lighthouse", "en"});
        model().reloadBooks();
        MainWindow window(*account_, fixture_->theme, presenter_);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<NavTab*> tabs = offered<NavTab>(window.content()->header());
        QVERIFY(!tabs.isEmpty());
        for (NavTab* tab : tabs) {
            const QString label = tab->text();
            tab->click();
            QApplication::processEvents();
            QVERIFY2(window.content()->mainContent(), qPrintable(label + " shows nothing"));
        }
        // The workspace switch: each side shows a screen.
        const QList<SegmentButton*> workspaces = offered<SegmentButton>(window.content()->header());
        QCOMPARE(workspaces.size(), 2);
        for (SegmentButton* side : workspaces) {
            side->click();
            QApplication::processEvents();
            QVERIFY2(window.content()->mainContent(), qPrintable(side->text() + " shows nothing"));
        }
        // The loop leaves the switch on its last side, so the writer's side is set again before
        // the menus are tried.
        model().setWorkspace(LibraryModel::Workspace::writer);
        QApplication::processEvents();
        menusLeadSomewhere(window);
    }

    void aBookWorkspaceOffersOnlyWhatLeadsSomewhere() {
        model().createBook("The Lighthouse", "en");
        MainWindow window(*account_, fixture_->theme, presenter_);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* book = qobject_cast<BookView*>(window.content()->mainContent());
        QVERIFY(book);

        // Every stage, and on each every screen of its row, shows a view.
        const int stages = offered<SegmentButton>(window.content()->header()).size();
        QVERIFY(stages > 1);
        for (int s = 0; s < stages; ++s) {
            // Fetched again by index each round, since pressing a stage may rebuild the row; the
            // screens below are treated the same.
            SegmentButton* stage = offered<SegmentButton>(window.content()->header()).at(s);
            const QString stageName = name(stage);
            stage->click();
            QApplication::processEvents();
            // Each rail button opens a panel with its section in it, and closes it again.
            for (RailButton* button : offered<RailButton>(&window)) {
                // A click on an open button would close its panel, so one that is already open is
                // left as it is.
                if (!button->open()) button->click();
                QApplication::processEvents();
                QWidget* content = book->sidePanel() ? book->sidePanel()->content() : nullptr;
                auto* panel = qobject_cast<DraftSidePanel*>(content);
                // A draft panel must hold a section, the guardian or the copilot; a planning dock
                // counts by being there.
                const bool filled = (panel && (panel->section() || panel->guardianPanel() || panel->copilot())) ||
                                    qobject_cast<PlanningDockView*>(content);
                QVERIFY2(filled, qPrintable(stageName + " › " + name(button) + " opens an empty panel"));
                // The second click must take the panel away, so that the next button is judged by
                // its own panel.
                button->click();
                QApplication::processEvents();
                QVERIFY(!book->sidePanel());
            }
            const QList<NavTab*> screens = offered<NavTab>(book);
            QVERIFY2(!screens.isEmpty(), qPrintable(stageName + " offers no screen"));
            for (int t = 0; t < screens.size(); ++t) {
                NavTab* screen = offered<NavTab>(book).at(t);
                const QString screenName = screen->text();
                screen->click();
                QApplication::processEvents();
                QVERIFY2(book->content()->current(), qPrintable(stageName + " › " + screenName + " shows nothing"));
            }
        }
        menusLeadSomewhere(window);
    }
};

QTEST_MAIN(OfferedControlsTest)
#include "offered_controls_test.moc"
