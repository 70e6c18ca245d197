// Writing progress: the library's progress card and its statistics sheet, the library
// sprint, a book's dashboard, the draft's word-count bar with a running sprint, the
// milestone banner and the starters for a stalled writer.

#include <QDateTime>
#include <QProcess>
#include <QToolButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "progress/DailyGoalControl.h"
#include "draft/DraftProgress.h"
#include "draft/StatusBar.h"
#include "planning/PlanningView.h"
#include "progress/AnalyticsSheet.h"
#include "progress/LibraryProgress.h"
#include "progress/LibrarySprints.h"
#include "progress/ManuscriptMilestoneBanner.h"
#include "progress/ProgressDashboardView.h"
#include "progress/StuckStartersCard.h"
#include "scenes.h"

namespace {

// A day in milliseconds: 24 × 60 × 60 × 1000.
constexpr int64_t dayMs = 86'400'000;

// Changes the stage's library file from a separate process, behind the model's back, so callers
// reload the books afterwards. The path and the statement travel as separate arguments, so only
// SQL's own quoting matters.
void runSql(Backstage& stage, const std::string& sql) {
    QProcess shell;
    shell.start(QStringLiteral(QUENBAR_SQL_SHELL), {stage.path("library.sqlite"), QString::fromStdString(sql)});
    // The three tests cover different failures: the shell did not start or ran past 60 seconds, it
    // crashed, or it ended with an error code. The wait comes first because the other two mean
    // nothing until the process has ended.
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw SceneError("the database shell could not run: " + shell.readAllStandardError().trimmed().toStdString());
}

// A book of four chapters and five weeks of writing, most days at or near the goal.
LibraryModel& writtenBook(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse Keeper", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    // The title must match the one in the SQL below, which finds chapters by title.
    library.libraryRenameChapter(*model.openChapterID(), "The Lamp in the Window");
    library.libraryAddChapter(book, "Fog on the Pier", std::nullopt);
    library.libraryAddChapter(book, "The Keeper's Log", std::nullopt);
    library.libraryAddChapter(book, "Low Tide", std::nullopt);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // One entry a day, oldest first, 35 in all, with the last standing for today. A 0 is a day
    // without writing and gets no session row.
    const int words[] = {820, 0, 1140, 960, 1310, 0, 0, 700, 1020, 1250, 880, 0, 1490, 1100, 640, 0, 930,
                         1210, 1060, 0, 0, 1350, 990, 1180, 720, 0, 1420, 1050, 1270, 610, 0, 890, 1150, 1300, 480};
    // Sets the counts directly, without any chapter text. Low Tide falls to the ELSE branch, so
    // the book totals 4,200 + 3,900 + 9,800 + 800 = 18,700. The doubled quote is SQL's escape for
    // an apostrophe.
    std::string sql = "UPDATE chapter SET word_count = CASE title WHEN 'The Lamp in the Window' THEN 4200 WHEN "
                      "'Fog on the Pier' THEN 3900 WHEN 'The Keeper''s Log' THEN 9800 ELSE 800 END;";
    const int days = static_cast<int>(std::size(words));
    for (int i = 0; i < days; ++i) {
        if (words[i] == 0) continue;
        // Counts back whole days from now, then 0 to 4 hours more so the times vary. For i = 0
        // that is 34 days back exactly; for i = 33 it is one day and three hours.
        const int64_t at = now - static_cast<int64_t>(days - 1 - i) * dayMs - (i % 5) * 3'600'000;
        // The values are positional and must follow the table's column order. The local date and
        // the timestamp both come from the same instant, so they agree.
        sql += "INSERT INTO writing_session VALUES ('s" + std::to_string(i) + "', '" + book + "', " +
               std::to_string(words[i]) + ", " + std::to_string(900 + 60 * (i % 20)) + ", '" +
               QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "', " +
               std::to_string(at) + ");";
    }
    runSql(stage, sql);
    // The model still holds the figures from before the shell ran, so it reads the books again.
    model.reloadBooks();
    return model;
}

// Puts a widget in a window with a 24-pixel margin and shows it. The window becomes the content's
// parent and so owns it; callers pass a widget made with plain new. The stretch below keeps the
// content at the top.
QWidget& framed(Backstage& stage, QWidget* content, QSize size) {
    auto& window = stage.make<QWidget>();
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    content->setParent(&window);
    column->addWidget(content);
    column->addStretch(1);
    stage.show(window, size);
    return window;
}

}  // namespace

QWidget& progressCard(Backstage& stage) {
    LibraryModel& model = writtenBook(stage);
    auto* card = new LibraryProgress(model);
    card->toggle();
    // Opening the card is expected to load its page at once, so a missing page here is a failure,
    // not something to wait for.
    if (!card->page()) throw SceneError("the progress card did not load");
    return framed(stage, card, {900, 260});
}

QWidget& progressAnalytics(Backstage& stage) {
    LibraryModel& model = writtenBook(stage);
    auto& sheet = stage.make<AnalyticsSheet>(model.library()->statsLoad(QDateTime::currentMSecsSinceEpoch()));
    stage.show(sheet, QSize(600, 1180));
    return sheet;
}

QWidget& progressSprints(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto& library = *model.library();
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Two logged sprints, and one running for ten minutes with 240 words entered.
    library.statsRecordSession(quenbar::bindings::sprintNew({1500, 500}, std::nullopt, 0, now - 2 * dayMs), 250,
                               now - 2 * dayMs + 1'500'000);
    // Each logged sprint ends exactly its own length after it starts: 900 seconds here, 1,500 in
    // the one above, given in milliseconds.
    library.statsRecordSession(quenbar::bindings::sprintNew({900, 250}, std::nullopt, 0, now - dayMs), 410,
                               now - dayMs + 900'000);
    model.setSprintWords(240);
    // Starting 605,000 ms ago puts the sprint at 10 minutes 5 seconds, leaving 14:55 of its 1,500
    // seconds.
    model.setLibrarySprint(quenbar::bindings::sprintNew({1500, 500}, std::nullopt, 0, now - 605'000));
    auto& screen = stage.make<LibrarySprints>(model, quenbar::bindings::sprintLengthOptions());
    stage.show(screen, QSize(760, 620));
    return screen;
}

QWidget& progressDashboard(Backstage& stage) {
    LibraryModel& model = writtenBook(stage);
    const auto book = *model.selectedBook();
    // The deadline is set relative to today, so it stays 40 days ahead whenever the scene is
    // rendered.
    model.library()->statusSetDeadline(
        book.id, QDateTime::currentDateTime().addDays(40).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    // There is no WHERE clause, which is fine for a library with one book. Against the 18,700
    // words written, the target puts the book at about 23%.
    runSql(stage, "UPDATE project SET target_word_count = 80000;");
    model.reloadBooks();
    // The host is built after the reload so that it receives the book with its new deadline and
    // target. It is not shown itself; the dashboard needs it, and framed moves the dashboard into
    // its own window.
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{"outline:none", "outline", "none", "None", false});
    auto* view = new ProgressDashboardView(host);
    if (!view->dashboard()) throw SceneError("the dashboard did not load");
    // The chapter risks opened, as a writer looking for what to revise would.
    for (auto* header : view->findChildren<QToolButton*>(QStringLiteral("dashboard-disclosure")))
        if (header->text().contains(QStringLiteral("Risk"))) header->setChecked(true);
    return framed(stage, view, {820, 1150});
}

QWidget& progressStatusBar(Backstage& stage) {
    LibraryModel& model = writtenBook(stage);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    model.library()->progressSetTypewriter(true);
    // The setting was written through the library, so the model has to read it again before the
    // bar is built.
    model.reloadWritingSettings();
    // The 18,000 passed here is 700 below the book's total of 18,700.
    model.setDraftSprint(quenbar::bindings::sprintNew({1500, 500}, model.selectedBookID(), 18000, now - 605'000));
    auto* bar = new StatusBar(model);
    // With the 24-pixel margins on both sides this needs 1,008 pixels, which fits the 1,010 of the
    // window.
    bar->setMinimumWidth(960);
    return framed(stage, bar, {1010, 100});
}

QWidget& progressBanner(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse Keeper", "en");
    runSql(stage, "UPDATE chapter SET word_count = 620;");
    model.reloadBooks();
    auto* banner = new ManuscriptMilestoneBanner(model, *model.selectedBook());
    // The offer may not be there as soon as the banner is built, so the scene waits for it before
    // framing.
    waitFor([banner] { return banner->offer().has_value(); }, "the milestone offer");
    return framed(stage, banner, {900, 130});
}

QWidget& progressStarters(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse Keeper", "en");
    // Set before the card is made, so the card starts with the nudge on.
    model.setShowStuckNudge(true);
    auto* card = new StuckStartersCard(model);
    return framed(stage, card, {900, 110});
}
