// The editor's workspace: the desk of client manuscripts, the intake sheet, a
// review's client versions and one chapter's comparison.

#include <quenbar/bindings.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "Backstage.h"
#include "editorial/EditorialComparisonSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialIntake.h"
#include "scenes.h"

namespace {

std::string takeIn(LibraryModel& model, const std::string& title, const std::string& client,
                   const std::string& deadline, const std::vector<quenbar::ManuscriptChapterInput>& chapters) {
    quenbar::ManuscriptIntake intake;
    intake.title = title;
    intake.clientReference = client;
    intake.deadline = deadline;
    intake.consent = true;
    return model.library()->editorialIntakeCreate(intake, chapters);
}

const std::vector<quenbar::ManuscriptChapterInput>& harbour() {
    static const std::vector<quenbar::ManuscriptChapterInput> chapters{
        {"The Lighthouse", "<p>The keeper counted the ships as they came in.</p><p>Fog lay on the harbour.</p>"},
        {"Storm Warning", "<p>Wind rose over the bay before dawn.</p>"},
        {"Low Tide", "<p>The boats sat in the mud until noon.</p>"}};
    return chapters;
}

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

QWidget& editorialIntake(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto& intake = stage.make<EditorialIntake>(model.library(), std::nullopt);
    intake.pasteField()->setPlainText(QStringLiteral("Chapter 1\nThe keeper counted the ships.\nChapter 2\nFog lay on "
                                                     "the harbour.\nChapter 3\nWind rose before dawn.\n"));
    intake.readSource(quenbar::ImportSource{quenbar::ImportSource::text{intake.pasteField()->toPlainText().toStdString()}});
    waitFor([&] { return !intake.reading(); }, "the pasted chapters");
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
