// Each book's dashboard: the core's lines, the goal and deadline fields, and a risk
// row that opens its chapter.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "progress/ProgressDashboardView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

// Puts a dashboard view on a PlanningView host and checks the lines it shows, what its fields
// store and where a risk row leads. Tests first change the database or the language and then call
// show(), so the view loads with those settings in place. After that they call the view's save
// methods directly and compare its reloaded dashboard() with the stored value. cleanup() drops the
// host before the fixture, whose model and theme the host was built with.
class ProgressDashboardViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Replaced by each call of show(), so a view returned by an earlier call should not be used
    // after the next one.
    std::unique_ptr<PlanningView> host_;

    QString sql(const QString& statement) const { return runSql(fixture_->libraryPath(), statement); }
    LibraryModel& model() const { return *fixture_->model; }

    // Builds the host first because the view is constructed on it. The generous height of 1200 and
    // showing both widgets put the view in the state a user would see, and the tests take the
    // returned pointer from there.
    ProgressDashboardView* show() {
        host_ = std::make_unique<PlanningView>(model(), fixture_->theme.theme, *model().selectedBook(),
                                               quenbar::Screen{"outline:none", "outline", "none", "None", false});
        auto* view = new ProgressDashboardView(*host_);
        host_->resize(800, 1200);
        view->resize(800, 1200);
        host_->show();
        view->show();
        return view;
    }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() {
        host_.reset();
        fixture_.reset();
    }

    void aGoalOfZeroAndTheDeadlineFields() {
        sql("INSERT INTO app_setting (key, value) VALUES ('writing.daily_goal', '0')");
        auto* view = show();
        QVERIFY(view->dashboard());
        // The stored 0 stays in the database, but the button shows a goal of at least one word.
        QCOMPARE(view->dashboard()->goalButton, std::string("Goal: 1w"));
        const QStringList lines = view->lines();
        QVERIFY(lines.contains("Writing Progress"));
        QVERIFY(lines.contains("Milestone Coach · Planning"));
        QVERIFY(lines.contains("Streak · 0 days in a row"));
        QVERIFY(lines.contains("Set a deadline to see how many words you need to write each day."));
        // Streak and finish lead the card lines.
        QVERIFY(lines.indexOf("Streak · 0 days in a row") < lines.indexOf("30-day total · 0 words written"));

        for (const char* refused : {"0", "abc", " 750", "-5", "4294967296"}) {
            // saveGoal() returns true for refused text as well, so its result does not tell
            // whether anything was stored; the query after it does. A leading space is refused
            // although a leading plus is accepted, and 4294967296 is one more than 32 bits can
            // hold.
            QVERIFY(view->saveGoal(refused));
            QCOMPARE(sql("SELECT value FROM app_setting WHERE key = 'writing.daily_goal'"), QStringLiteral("0"));
        }
        QVERIFY(view->saveGoal("+750"));
        QCOMPARE(sql("SELECT value FROM app_setting WHERE key = 'writing.daily_goal'"), QStringLiteral("750"));
        QCOMPARE(view->dashboard()->goalButton, std::string("Goal: 750w"));

        QVERIFY(view->saveDeadline("2099-1-2"));
        // A date typed without leading zeros is accepted and kept in padded form: 2099-1-2 becomes
        // 2099-01-02.
        QCOMPARE(view->dashboard()->deadline, std::optional<std::string>("2099-01-02"));
        // Empty text is a valid entry that clears the deadline. The daily pace goes with it and
        // the hint to set a deadline returns.
        QVERIFY(view->saveDeadline(""));
        QVERIFY(!view->dashboard()->pace);
        QVERIFY(view->lines().contains("Set a deadline to see how many words you need to write each day."));
    }

    void aRiskRowOpensItsChapter() {
        fixture_->nameChapters({"Arrival", "The Keeper"});
        auto* view = show();
        QVERIFY(view->dashboard());
        QCOMPARE(view->dashboard()->risk.size(), size_t(2));
        // Copied, not referenced, so the row stays usable below even if opening the chapter
        // reloads the dashboard.
        const auto row = view->dashboard()->risk.back();
        view->openRiskChapter(row);
        QCOMPARE(model().screenId(), std::string("write:"));
        // The screen changes at once, while the chapter may open later, hence a plain check above
        // and a polling one here.
        QTRY_COMPARE(model().openChapterID(), std::optional<std::string>(row.chapterId));
    }

    void inArabicItsFiguresAndFoldTrianglesFollowTheLanguage() {
        // Three separate settings are needed: the core's language, Qt's default locale and the
        // layout direction. All belong to the whole process, so the guard puts each one back even
        // if a check fails.
        quenbar::bindings::setInterfaceLanguage("ar");
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const auto backToEnglish = qScopeGuard([] {
            quenbar::bindings::setInterfaceLanguage("en");
            QLocale::setDefault(QLocale(QLocale::English));
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        });
        fixture_->nameChapters({"Arrival", "The Keeper"});
        auto* view = show();
        QVERIFY(view->dashboard());
        const QStringList lines = view->lines();
        // The words stay English but the count must already be in Arabic-Indic digits, so the
        // figure follows the language on its own.
        QVERIFY(lines.contains(QStringLiteral("Streak \u00b7 \u0660 days in a row")));
        const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
        // Goes over every line, so a single figure that skips localisation is enough to fail, and
        // the message prints the line it is in.
        for (const QString& line : lines) QVERIFY2(!line.contains(latinDigit), qPrintable(line));

        const auto headers = view->findChildren<QToolButton*>(QStringLiteral("dashboard-disclosure"));
        QVERIFY(!headers.isEmpty());
        QToolButton* header = headers.front();
        // A closed section points along the reading direction, which is left here (U+25C2). Once
        // opened it points down (U+25BE), whatever the direction.
        QVERIFY2(header->text().startsWith(QStringLiteral("\u25C2 ")), qPrintable(header->text()));
        header->click();
        QVERIFY2(header->text().startsWith(QStringLiteral("\u25BE ")), qPrintable(header->text()));
    }
};

QTEST_MAIN(ProgressDashboardViewTest)
#include "progress_dashboard_view_test.moc"
