// An AI report's screen as its plan page shows it, before a first run.

#include "Backstage.h"
#include "ai_reports/AIManuscriptReport.h"
#include "planning/PlanningView.h"
#include "scenes.h"

QWidget& aiReportEmpty(Backstage& stage) {
    LibraryModel& model = stage.model();
    const auto sample = model.library()->sampleBook();
    model.reloadBooks();
    model.selectBook(sample.book.id);
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{"publishing:cover-copy", "publishing", "cover-copy",
                                                          "Cover Copy", true});
    stage.show(host, QSize(900, 700));
    if (!qobject_cast<AIManuscriptReport*>(host.content())) throw SceneError("the report screen did not open");
    settle();
    return *host.window();
}
