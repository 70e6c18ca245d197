// The local analyses of the sample book, each as its plan page shows it.

#include <algorithm>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "analysis/ManuscriptReports.h"
#include "planning/PlanningView.h"
#include "scenes.h"

namespace {

// Opens a local analysis of the sample book on its plan page and waits until it has a report or an
// error, the latter ending the scene. The screen id is split at its colon: in
// "analysis:reading-time" the colon is at 8, so the mode is the first 8 characters, "analysis",
// and the name starts at 9, "reading-time". Most scenes return the window around the report at
// once; the rhetorical one goes on to change an input and choose a column.
ManuscriptReports& reportOf(Backstage& stage, const std::string& screen, const char* label, QSize size) {
    LibraryModel& model = stage.model();
    const auto sample = model.library()->sampleBook();
    model.reloadBooks();
    model.selectBook(sample.book.id);
    const std::string mode = screen.substr(0, screen.find(':'));
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{screen, mode, screen.substr(screen.find(':') + 1), label, false});
    stage.show(host, size);
    auto* reports = qobject_cast<ManuscriptReports*>(host.content());
    if (!reports) throw SceneError("the tool report did not open");
    waitFor([reports] { return reports->report().has_value() || reports->error().has_value(); }, "the report");
    if (reports->error()) throw SceneError(*reports->error());
    return *reports;
}

}  // namespace

QWidget& analysisReadability(Backstage& stage) {
    return *reportOf(stage, "analysis:readability", "Readability", QSize(900, 900)).window();
}

QWidget& analysisPacing(Backstage& stage) {
    return *reportOf(stage, "analysis:pacing", "Pacing", QSize(900, 900)).window();
}

QWidget& analysisWords(Backstage& stage) {
    return *reportOf(stage, "analysis:words", "Word Frequency", QSize(900, 900)).window();
}

QWidget& analysisReadingTime(Backstage& stage) {
    return *reportOf(stage, "analysis:reading-time", "Reading Time", QSize(900, 900)).window();
}

// The alliterations chart with the fourth chapter's column chosen.
QWidget& analysisRhetorical(Backstage& stage) {
    ManuscriptReports& reports = reportOf(stage, "analysis:rhetorical", "Rhetorical Devices", QSize(900, 760));
    // The count is taken before the input changes. The old report may still be there afterwards,
    // and only a higher count shows that a new run has finished.
    const int runs = reports.runs();
    reports.setInput("device", "alliterations");
    // The chosen card tells the report apart in any interface language.
    waitFor([&reports, runs] {
        // At least two blocks are required here because the columns are read from the second one
        // below.
        if (reports.runs() <= runs || !reports.report() || reports.report()->blocks.size() < 2) return false;
        const auto* stats = std::get_if<quenbar::ReportBlock::stats>(&reports.report()->blocks[0].value);
        return stats && std::any_of(stats->cards.begin(), stats->cards.end(), [](const quenbar::ReportStat& card) {
            return card.selected && card.select && card.select->value == "alliterations";
        });
    }, "the alliterations report");
    // The second block must hold columns; std::get throws if it holds anything else.
    const auto& columns = std::get<quenbar::ReportBlock::columns>(reports.report()->blocks[1].value).columns;
    // Index 3 is the fourth chapter; with three columns or fewer none is chosen and the chart is
    // pictured as it stands.
    if (columns.size() > 3) reports.chooseColumn(columns[3].key);
    settle();
    return *reports.window();
}

QWidget& analysisWordCloud(Backstage& stage) {
    // This id has another mode before the colon, "publishing", but runs through the same report
    // screen.
    return *reportOf(stage, "publishing:word-cloud", "Word Cloud", QSize(900, 900)).window();
}
