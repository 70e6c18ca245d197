// A review's reading pane with its findings marked and a find under way, and the
// manual finding form for a selected passage.

#include <quenbar/bindings.h>

#include <QLineEdit>

#include "Backstage.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialFind.h"
#include "editorial/EditorialReadingPane.h"
#include "editorial/ManualFindingForm.h"
#include "editorial/PassageCommentSheet.h"
#include "scenes.h"

namespace {

// Builds the review that the reading scene shows and returns its id for the desk to open; the two
// form scenes after it work from literal text and never touch the library. The review is created
// first, because the filler-word check and the manual finding both need its id, and the finding
// also needs the first chapter's id from the header. The finding's quote is copied word for word
// from that chapter's second paragraph.
std::string harbourReview(LibraryModel& model) {
    quenbar::ManuscriptIntake intake;
    intake.title = "Harbour Lights";
    intake.clientReference = "Maren Olsen";
    intake.manuscriptLanguage = "en";
    intake.consent = true;
    auto& library = *model.library();
    const std::string id = library.editorialIntakeCreate(
        intake,
        {{"The Lighthouse",
          "<p>The keeper counted the ships as they came in, really slowly, one hull after another until the light "
          "failed.</p><p>Fog lay on the harbour. It was very quiet, and the bell on the breakwater rang only "
          "once.</p><p>By morning the fog had lifted and the keeper climbed the stairs again.</p>"},
         {"Storm Warning", "<p>Wind rose over the bay before dawn. The keeper watched the harbour from the gallery.</p>"}});
    const std::string chapter = library.editorialReviewHeader(id).chapters.at(0).id;
    library.editorialCheckRun(id, quenbar::Preset::fillerWords, quenbar::CheckScope{quenbar::CheckScope::manuscript{}}, 1);
    library.editorialFindingCreate(id, quenbar::ManualFinding{"Which bell?", "The bell is new here.", chapter,
                                                              "the bell on the breakwater"});
    return id;
}

}  // namespace

// The inspector setting is saved before the desk is made, so it is already stored when the desk is
// built. Opening, showing, waiting, searching and selecting then follow in that order, since the
// find can only be reached once the pane is there.
QWidget& editorialReading(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = harbourReview(model);
    auto settings = model.library()->editorialCatalogSettings().settings;
    settings.inspector = true;
    model.library()->editorialCatalogSaveSettings(settings);
    auto& desk = stage.make<EditorialDesk>(model);
    desk.openManuscript(id);
    stage.show(desk, QSize(1000, 900));
    waitFor([&] { return desk.findChild<EditorialReadingPane*>() != nullptr; }, "the reading pane");
    auto* find = desk.findChild<EditorialFind*>();
    find->field()->setText(QStringLiteral("keeper"));
    // The search word stands twice in the first chapter and once in the second, so an empty result
    // means the search has not finished.
    waitFor([&] { return !find->hits().empty(); }, "the find results");
    // In "The keeper counted", offset 4 is the k of "keeper", and the word has 6 letters.
    desk.setSelection({4, 6});
    settle(100);
    return desk;
}

QWidget& editorialManualFinding(Backstage& stage) {
    // The callback ignores both strings, so submitting this form stores nothing.
    auto& form = stage.make<ManualFindingForm>(
        QStringLiteral("Fog lay on the harbour. It was very quiet, and the bell on the breakwater rang only once."),
        [](const QString&, const QString&) {});
    stage.show(form, std::nullopt);
    settle(100);
    return form;
}

QWidget& editorialPassageComment(Backstage& stage) {
    auto& sheet = stage.make<PassageCommentSheet>(
        QStringLiteral("Fog lay on the harbour. It was very quiet, and the bell on the breakwater rang only once."),
        QStringLiteral("Which bell?"));
    stage.show(sheet, std::nullopt);
    settle(100);
    return sheet;
}
