// The editor's workspace: the desk of client manuscripts, the intake sheet, a
// review's client versions, one chapter's comparison, the client hand-off and the
// manuscript's settings.

#include <quenbar/bindings.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "Backstage.h"
#include "editorial/EditorialComparisonSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialHandoff.h"
#include "editorial/EditorialIntake.h"
#include "scenes.h"

namespace {

// Stages the editor's workspace from one small set of chapters. The scenes first fill the library
// through the intake call, adding a second version or a finding where the picture needs one, and
// only then make the desk, sheet or intake form that reads it. Desk scenes that show a section
// open the manuscript by its id before choosing the section by its title. Where reading a source
// or a dry run takes time, the scene waits for the widget to report that it is done.
std::string takeIn(LibraryModel& model, const std::string& title, const std::string& client,
                   const std::string& deadline, const std::vector<quenbar::ManuscriptChapterInput>& chapters) {
    quenbar::ManuscriptIntake intake;
    intake.title = title;
    intake.clientReference = client;
    intake.deadline = deadline;
    intake.consent = true;
    return model.library()->editorialIntakeCreate(intake, chapters);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Callers share the same three chapters, and a change here alters each scene that
// takes them in.
const std::vector<quenbar::ManuscriptChapterInput>& harbour() {
    static const std::vector<quenbar::ManuscriptChapterInput> chapters{
        {"The Lighthouse", "<p>The keeper counted the ships as they came in.</p><p>Fog lay on the harbour.</p>"},
        {"Storm Warning", "<p>Wind rose over the bay before dawn.</p>"},
        {"Low Tide", "<p>The boats sat in the mud until noon.</p>"}};
    return chapters;
}

// The second draft covers each kind of difference against the first: "The Lighthouse" gains the
// word "thick" and a third paragraph, "Storm Warning" is unchanged, "Low Tide" is gone and
// "Epilogue" is new. The import needs the id of an existing manuscript, so the first version is
// taken in before it.
std::string secondVersion(LibraryModel& model) {
    const std::string id = takeIn(model, "Harbour Lights", "Maren Olsen", "2026-03-01", harbour());
    model.library()->editorialVersionImport(
        id,
        quenbar::RevisionImport{"Second draft",
                                {{"The Lighthouse",
                                  "<p>The keeper counted the ships as they came in.</p><p>Fog lay thick on the "
                                  "harbour.</p><p>A bell rang twice.</p>"},
                                 {"Storm Warning", "<p>Wind rose over the bay before dawn.</p>"},
                                 {"Epilogue", "<p>Years later the light still turned.</p>"}}},
        1);
    return id;
}

}  // namespace

// The three manuscripts differ only in their details: the first has a client and a deadline, the
// second a client alone, the third neither. That puts the desk's handling of empty fields into the
// picture. They are stored before the desk is made.
QWidget& editorialDesk(Backstage& stage) {
    LibraryModel& model = stage.model();
    takeIn(model, "Harbour Lights", "Maren Olsen", "2026-03-01", harbour());
    takeIn(model, "The Orchard Year", "Tom Alder", "", harbour());
    takeIn(model, "Salt and Iron", "", "", harbour());
    auto& desk = stage.make<EditorialDesk>(model);
    stage.show(desk, QSize(1000, 720));
    settle(100);
    return desk;
}

QWidget& editorialDeskTour(Backstage& stage) {
    QWidget& shown = editorialDesk(stage);
    // The cast is unchecked and holds only because editorialDesk returns the very desk it made. If
    // that scene ever returned a surrounding widget instead, this would have to change with it.
    auto& desk = static_cast<EditorialDesk&>(shown);
    desk.startTour();
    settle(200);
    return desk;
}

QWidget& editorialIntake(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto& intake = stage.make<EditorialIntake>(model.library(), std::nullopt);
    // Each "Chapter N" line is followed by one line of prose, so the text should split into three
    // chapters.
    intake.pasteField()->setPlainText(QStringLiteral("Chapter 1\nThe keeper counted the ships.\nChapter 2\nFog lay on "
                                                     "the harbour.\nChapter 3\nWind rose before dawn.\n"));
    // Filling the field does not stand in for this call: the text is read back from the field and
    // passed on as the source, so the two cannot differ.
    intake.readSource(quenbar::ImportSource{quenbar::ImportSource::text{intake.pasteField()->toPlainText().toStdString()}});
    // Showing the form only after reading has ended keeps a half-read state out of the picture.
    waitFor([&] { return !intake.reading(); }, "the pasted chapters");
    stage.show(intake, std::nullopt);
    settle(100);
    return intake;
}

QWidget& editorialIntakeWord(Backstage& stage) {
    LibraryModel& model = stage.model();
    // The client's Word file: an earlier manuscript written out as DOCX.
    const std::string earlier = takeIn(model, "Harbour Lights", "Maren Olsen", "2026-03-01", harbour());
    const QString file = stage.path(QStringLiteral("Harbour Lights.docx"));
    quenbar::bindings::JobProgress progress;
    // The export must be finished before readSource is given the path, since the intake reads the
    // file that this call writes.
    model.library()->exportFile(earlier, file.toStdString(), quenbar::ExportFormat::docx, {"Maren Olsen"}, progress);
    auto& intake = stage.make<EditorialIntake>(model.library(), std::nullopt);
    intake.readSource(quenbar::ImportSource{quenbar::ImportSource::file{file.toStdString()}});
    waitFor([&] { return !intake.reading(); }, "the Word file's chapters");
    stage.show(intake, std::nullopt);
    settle(100);
    return intake;
}

QWidget& editorialRevisions(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = secondVersion(model);
    auto& desk = stage.make<EditorialDesk>(model);
    desk.openManuscript(id);
    desk.setSection(QStringLiteral("Revisions"));
    stage.show(desk, QSize(1000, 720));
    settle(100);
    return desk;
}

// The header is read after the second version has been imported, and its first chapter is the one
// compared. That is "The Lighthouse", the chapter both drafts hold with different text.
QWidget& editorialComparison(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = secondVersion(model);
    const auto header = model.library()->editorialReviewHeader(id);
    auto& sheet = stage.make<EditorialComparisonSheet>(
        model.library()->editorialVersionCompareFindings(id, 2, header.chapters.front().id));
    stage.show(sheet, QSize(560, 360));
    settle(100);
    return sheet;
}

// The data is laid down in steps that depend on each other: the manuscript, a finding in its first
// chapter, the editor's review of that finding, the introduction, and the Word file. The desk
// comes last, so the hand-off panel finds them in place.
QWidget& editorialHandoff(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = takeIn(model, "Harbour Lights", "Maren Olsen", "2026-03-01", harbour());
    auto& library = *model.library();
    const auto header = library.editorialReviewHeader(id);
    const auto finding = library.editorialFindingCreate(
        id, quenbar::ManualFinding{"Ship count", "The keeper's tally changes between chapters.",
                                   header.chapters.front().id, "counted the ships"});
    // The review needs the id and time stamp that the create call returned, so it cannot be
    // written before the finding exists. It marks the finding as a minor query with a question,
    // and its proposed change is keep, so the chapter's wording stays as it is.
    library.editorialFindingWriteReview(
        id, finding.id,
        quenbar::FindingReview{quenbar::ReviewStatus::query, quenbar::Severity::minor,
                               "How many ships does the keeper count?", "", "", true,
                               quenbar::ProposedEditChange{quenbar::ProposedEditChange::keep{}}},
        header.revision, finding.updatedAtMs);
    library.editorialToClientSetIntro(id, "Thank you for sharing Harbour Lights. Below are the points to look at.");
    // The client's Word file: the manuscript itself, written out as DOCX.
    const QString original = stage.path(QStringLiteral("Harbour Lights.docx"));
    quenbar::bindings::JobProgress progress;
    library.exportFile(id, original.toStdString(), quenbar::ExportFormat::docx, {"Maren Olsen"}, progress);

    auto& desk = stage.make<EditorialDesk>(model);
    desk.openManuscript(id);
    desk.setSection(QStringLiteral("Client handoff"));
    stage.show(desk, QSize(1000, 780));
    waitFor([&] { return desk.findChild<EditorialHandoff*>() != nullptr; }, "the hand-off panel");
    auto* panel = desk.findChild<EditorialHandoff*>();
    // Set before the pick below, this supplies the path in place of a file dialog, which would
    // hold up the scene. The path is captured by value because the panel outlives this function's
    // local variables.
    panel->chooseOriginal = [original] { return std::optional<QString>(original); };
    panel->pickOriginalWordFile();
    // The picked file is worked through before the panel is ready, so the picture waits until it
    // is no longer busy.
    waitFor([&] { return !panel->busy(); }, "the dry run of the annotated copy");
    settle(100);
    return desk;
}

QWidget& editorialSettings(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = takeIn(model, "Harbour Lights", "Maren Olsen", "2026-03-01", harbour());
    auto& desk = stage.make<EditorialDesk>(model);
    desk.openManuscript(id);
    desk.setSection(QStringLiteral("Manuscript settings"));
    stage.show(desk, QSize(1000, 820));
    settle(100);
    return desk;
}
