// The full-screen flag of a window: changes reported once each, other windows ignored.
#include <QtTest>

#include "platform/WindowChrome.h"

// Changes the state of plain widgets and records what the controller reports through its callback,
// which should be changes of the full-screen flag and not of the window state as a whole.
class WindowChromeTest : public QObject {
    Q_OBJECT
private slots:
    void reportsEnteringAndLeavingFullScreenOnce() {
        QWidget window;
        QWidget other;
        std::vector<bool> reported;
        // Made with new so the test can delete it while the window lives on and see the reports
        // stop.
        auto* chrome = new WindowChromeController(&window, std::nullopt, [&](bool on) { reported.push_back(on); });
        QVERIFY(!chrome->isFullScreen());
        window.setWindowState(Qt::WindowFullScreen);
        other.setWindowState(Qt::WindowFullScreen);
        // The state changes but full screen stays set, so nothing is reported; the recorded list
        // is true, then false.
        window.setWindowState(Qt::WindowFullScreen | Qt::WindowMaximized);
        window.setWindowState(Qt::WindowNoState);
        QCOMPARE(reported, std::vector<bool>({true, false}));
        QVERIFY(!chrome->isFullScreen());
        delete chrome;
        window.setWindowState(Qt::WindowFullScreen);
        QCOMPARE(reported.size(), size_t(2));
    }

    void startsFromTheWindowsOwnStateWithoutReportingIt() {
        QWidget window;
        window.setWindowState(Qt::WindowFullScreen);
        int reports = 0;
        WindowChromeController chrome(&window, std::nullopt, [&](bool) { ++reports; });
        QVERIFY(chrome.isFullScreen());
        // Here the starting value is passed in; above, nullopt leaves the controller to read it
        // from the window.
        WindowChromeController told(&window, true, [&](bool) { ++reports; });
        QVERIFY(told.isFullScreen());
        QCOMPARE(reports, 0);
    }
};

QTEST_MAIN(WindowChromeTest)
#include "window_chrome_test.moc"
