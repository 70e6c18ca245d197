// The submissions tracker and its form over a library of the writer's own.

#include <quenbar/bindings.h>

#include <QDate>
#include <QLineEdit>

#include "Backstage.h"
#include "planning/PlanningView.h"
#include "planning/SubmissionFormView.h"
#include "planning/SubmissionTrackerView.h"
#include "scenes.h"
#include "workspace/BookView.h"

namespace {

// Seeds a library with sample data, opens a view on it and hands back the widget to be pictured.
// The tracker and form scenes share one setup, which creates the book first, adds the submissions
// and then shows the planning screen that holds the tracker; the grid scene makes its own book and
// picks a stage instead. A view or screen that does not turn up ends the scene with a SceneError.
// Submission dates are counted back from today, so an entry's age stays the same from run to run
// while its date moves.
std::string daysAgo(int days) { return QDate::currentDate().addDays(-days).toString(Qt::ISODate).toStdString(); }

// Four queries at different stages, one answered.
SubmissionTrackerView& trackerOf(Backstage& stage, QSize size) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    auto& library = *model.library();
    using quenbar::QueryType;
    using quenbar::SubmissionStatus;
    library.submissionAdd({"Mara Holt", "Holt & Fen Literary", daysAgo(0), SubmissionStatus::queried,
                           QueryType::query, "Personalised: she asked for quiet coastal mysteries."});
    // The id is kept because this entry goes in as queried and is moved to full by a second call;
    // the others are added with their final status.
    const std::string full = library.submissionAdd({"Ivo Brand", "", daysAgo(12), SubmissionStatus::queried,
                                                    QueryType::pitch, ""})
                                 .id;
    library.submissionSetStatus(full, SubmissionStatus::full);
    library.submissionAdd({"Lena Morrow", "Northlight Agency", daysAgo(30), SubmissionStatus::rejected,
                           QueryType::submission, "Form rejection."});
    library.submissionAdd({"Tomas Reyes", "Reyes Literary", daysAgo(1), SubmissionStatus::requested,
                           QueryType::query, "Wants the first 50 pages."});
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{"publishing:publishing", "publishing", "publishing",
                                                          "Submissions", false});
    stage.show(host, size);
    // The host chooses its content from the screen it was given, and qobject_cast yields null for
    // another type, so a wrong screen id stops here.
    auto* tracker = qobject_cast<SubmissionTrackerView*>(host.content());
    if (!tracker) throw SceneError("the submission tracker did not open");
    return *tracker;
}

}  // namespace

QWidget& submissionTracker(Backstage& stage) {
    SubmissionTrackerView& tracker = trackerOf(stage, QSize(900, 820));
    // The top-level window is returned, so the picture takes in the planning host around the
    // tracker.
    return *tracker.window();
}

QWidget& submissionForm(Backstage& stage) {
    SubmissionTrackerView& tracker = trackerOf(stage, QSize(900, 820));
    // The form has to be opened before it can be fetched, and its fields are filled before it is
    // shown.
    tracker.openForm(std::nullopt);
    SubmissionFormView* form = tracker.form();
    if (!form) throw SceneError("the submission form did not open");
    form->agentField()->setText("Ada Quill");
    form->agencyField()->setText("Quill Literary Agency");
    stage.show(*form, std::nullopt);
    return *form;
}

// The prepare stage opens on the publishing grid, the tracker pinned and the other tools not.
QWidget& publishingGrid(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    // Pinned before the stage is selected and the view is built, so the grid is first drawn with
    // the pin in place.
    model.library()->toolGridPin(*model.selectedBookID(), quenbar::ToolGrid::publishing, "publishing");
    model.selectStage(quenbar::Stage::prepare);
    if (model.screenId() != "publishing:home") throw SceneError("the prepare stage did not open on its grid");
    auto& view = stage.make<BookView>(model, stage.theme(), *model.selectedBook());
    stage.show(view, QSize(1240, 768));
    return view;
}
