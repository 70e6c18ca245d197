// A book's revision plan sheet: a plan under way with a note, and the fresh plan
// that stands in for a stored one the core cannot read.

#include <QProcess>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "scenes.h"
#include "workspace/BookRevisionSheet.h"
#include "workspace/BookView.h"

namespace {

QWidget& sheetOver(Backstage& stage, LibraryModel& model) {
    auto& view = stage.make<BookView>(model, stage.theme(), *model.selectedBook());
    stage.show(view, QSize(1240, 768));
    model.setRevisionPlanBook(*model.selectedBookID());
    BookRevisionSheet* sheet = view.revisionSheet();
    if (!sheet) throw SceneError("the revision plan sheet did not open");
    stage.show(*sheet, std::nullopt);
    return *sheet;
}

LibraryModel& bookWithWords(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    std::string text;
    for (int i = 0; i < 600; ++i) text += i ? " tide" : "Tide";
    model.library()->librarySaveDocument(*model.openChapterID(),
                                         quenbar::bindings::documentFromHtml("<p>" + text + "</p>"));
    model.reloadBooks();
    return model;
}

}  // namespace

QWidget& revisionPlan(Backstage& stage) {
    LibraryModel& model = bookWithWords(stage);
    model.library()->revisionPlanSave(*model.selectedBookID(),
                                      {"continuity",
                                       {"continuity", "timeline"},
                                       "Mara lies about the letter until chapter 18. The keeper's limp is real.",
                                       ""});
    model.reloadBooks();
    return sheetOver(stage, model);
}

QWidget& revisionPlanUnreadable(Backstage& stage) {
    LibraryModel& model = bookWithWords(stage);
    // A goal the catalogue no longer has, written past the core with the database's own shell.
    QProcess shell;
    shell.start(QStringLiteral(QUENBAR_SQL_SHELL),
                {stage.path("library.sqlite"),
                 R"(UPDATE project SET revision_plan='{"done":[],"goal":"polish","intent":"","token":"abc"}')"});
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw SceneError("the database shell could not store the plan: " +
                         shell.readAllStandardError().trimmed().toStdString());
    return sheetOver(stage, model);
}
