// Work kept from a window's first frame: it runs at once for a window that is hidden
// or painted already, and once, after the first expose, for one shown but not painted.
#include <QWindow>
#include <QtTest>

#include "controls/AfterFirstFrame.h"

class AfterFirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void runsAtOnceForAHiddenOrPaintedWindow() {
        QWidget window;
        QWidget child(&window);
        int runs = 0;
        afterFirstFrame(child, [&] { ++runs; });
        QCOMPARE(runs, 1);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        afterFirstFrame(child, [&] { ++runs; });
        QCOMPARE(runs, 2);
    }

    void waitsForTheFirstExposeOfAShownWindow() {
        QWidget window;
        window.resize(320, 200);
        QWidget child(&window);
        window.show();
        int runs = 0;
        bool exposedWhenRun = false;
        afterFirstFrame(child, [&] {
            ++runs;
            exposedWhenRun = window.windowHandle()->isExposed();
        });
        QTRY_COMPARE(runs, 1);
        QVERIFY(exposedWhenRun);
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }

    void dropsTheJobWhenTheWidgetGoesFirst() {
        QWidget window;
        auto* child = new QWidget(&window);
        window.show();
        int runs = 0;
        afterFirstFrame(*child, [&] { ++runs; });
        const bool waiting = runs == 0;
        delete child;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QCOMPARE(runs, waiting ? 0 : 1);
    }
};

QTEST_MAIN(AfterFirstFrameTest)
#include "after_first_frame_test.moc"
