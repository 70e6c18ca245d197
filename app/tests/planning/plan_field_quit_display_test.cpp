// A real copy of the app under a virtual display, open on the outline board of a
// book with one scene card: a title typed into the card and the window closed
// before the field's own pause runs out is stored all the same.
#include <QProcess>
#include <QtTest>

#include <quenbar/bindings.h>

#include "support/app_home.h"
#include "support/sql_shell.h"
#include "support/x11_desktop.h"

class PlanFieldQuitDisplayTest : public QObject {
    Q_OBJECT

    AppHome home_;
    std::string oldTitle_;
    Desktop display_;

    QString storedTitle() { return runSql(home_.library, "SELECT group_concat(title, '|') FROM outline_card;"); }

private slots:
    void initTestCase() {
        QVERIFY2(display_.open(), "run under a virtual display");
        QVERIFY(home_.makeFolders());
        // A book left on the plan stage, whose first screen is the outline board, with one scene card.
        quenbar::bindings::BookLibrary library(home_.library.toStdString());
        const std::string id = library.booksCreate(quenbar::NewBook{"The Lighthouse", "en"}).id;
        library.librarySetStage(id, quenbar::Stage::plan);
        oldTitle_ = library.outlineAddCard(id).title;
        // A screen's tour offer would push the card below where the test clicks.
        for (const auto tour : {quenbar::WriterTour::write, quenbar::WriterTour::outline})
            library.guideMarkTourSeen(tour);
        QVERIFY(!oldTitle_.empty());
        home_.reopenAtStart(id);
    }

    void aTitleTypedJustBeforeClosingIsStored() {
        QProcess app;
        QVERIFY(home_.start(app));
        Window main = 0;
        QTRY_VERIFY_WITH_TIMEOUT((main = display_.find(app.processId(), "Quenbar")) != 0, 15000);
        QTest::qWait(1000);
        QCOMPARE(storedTitle(), QString::fromStdString(oldTitle_));

        // The card's title field heads the first card on the board.
        display_.click(main, 300, 299);
        QStringList erase{"End"};
        for (size_t i = 0; i < oldTitle_.size(); ++i) erase << "BackSpace";
        display_.keys(main, erase);
        display_.type(main, "the keeper wakes");

        // Well inside the field's pause: only the quit can store the title now.
        QTest::qWait(300);
        display_.close(main);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(storedTitle(), QStringLiteral("the keeper wakes"));
    }
};

QTEST_MAIN(PlanFieldQuitDisplayTest)
#include "plan_field_quit_display_test.moc"
