// The draft's side panel, one section a scene, in the panel's frame at its own
// width: research links with and without an address and one that is never opened,
// the book's comments across two chapters, a chapter's three snapshots, the
// preview of one snapshot, and the writing tools.

#include <QHBoxLayout>
#include <QProcess>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "draft/DraftSidePanel.h"
#include "draft/SnapshotsSection.h"
#include "draft/SectionRowButton.h"
#include "navigation/SidePanel.h"
#include "scenes.h"

namespace {

using quenbar::RailPanel;

void runSql(Backstage& stage, const QString& sql) {
    QProcess shell;
    shell.start(QStringLiteral(QUENBAR_SQL_SHELL), {stage.path("library.sqlite"), sql});
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw SceneError("the database shell could not run: " + shell.readAllStandardError().trimmed().toStdString());
}

// A book whose first chapter is open, named as the writer named it.
LibraryModel& book(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse Keeper", "en");
    model.renameChapter(*model.selectedChapter(), "The Lamp in the Window");
    return model;
}

void store(LibraryModel& model, const std::string& chapterId, const std::string& html) {
    model.library()->librarySaveDocument(chapterId, quenbar::bindings::documentFromHtml(html));
}

// The panel's frame beside nothing, at the height of a small window.
QWidget& panelScene(Backstage& stage, LibraryModel& model, RailPanel panel, int height = 600) {
    model.chapterChanged(*model.selectedChapterID());
    QWidget& window = sheet(stage);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* frame = new SidePanel(panel, model);
    row->addWidget(frame);
    stage.show(window, QSize(SidePanel::panelWidth, height));
    auto* content = qobject_cast<DraftSidePanel*>(frame->content());
    if (!content || !content->section()) throw SceneError("the side panel shows no section");
    settle(150);
    return window;
}

}  // namespace

QWidget& draftSidePanelResearch(Backstage& stage) {
    LibraryModel& model = book(stage);
    const std::string id = *model.selectedChapterID();
    auto& library = *model.library();
    library.chapterBookmarkLink(id, "https://en.wikipedia.org/wiki/Fresnel_lens", "How the lens throws the beam");
    library.chapterBookmarkLink(id, "", "Ask the harbour master about the 1890 storm");
    library.chapterBookmarkLink(id, "www.northernlighthouseboard.com/lighthouses/keepers-logs", "");
    // A library file from elsewhere can hold any address: shown as text, never opened.
    runSql(stage, QStringLiteral("UPDATE chapter SET research_links = json_insert(research_links, '$[#]', "
                                 "json('{\"id\":\"x\",\"url\":\"javascript:alert(1)\",\"note\":\"Pasted from an old file\"}'))"));
    return panelScene(stage, model, RailPanel::research);
}

QWidget& draftSidePanelComments(Backstage& stage) {
    LibraryModel& model = book(stage);
    const std::string first = *model.selectedChapterID();
    store(model, first,
          "<p>The fog came up from the river before dusk, thick enough to hide the far bank and the "
          "<mark data-comment-id=\"c1\" data-comment=\"Which lamps? Name the street.\">lamps along it</mark>.</p>");
    const auto harbour = model.library()->libraryAddChapter(*model.selectedBookID(), "Harbour", first);
    store(model, harbour.id,
          "<p>The sea <mark data-comment-id=\"c2\" data-comment=\"Too calm for the night of the storm? Check the "
          "tide tables.\">lay flat as glass under the lamp</mark>, and the boats slept against the pier.</p>");
    return panelScene(stage, model, RailPanel::comments);
}

QWidget& draftSidePanelSnapshots(Backstage& stage) {
    LibraryModel& model = book(stage);
    const std::string id = *model.selectedChapterID();
    // Each save an hour after the one before, so each keeps a snapshot of its own.
    for (const char* text : {"<p>The lamp burned.</p>", "<p>The lamp burned low tonight.</p>",
                             "<p>The lamp burned low tonight, and the sea rose against the rocks below.</p>"}) {
        store(model, id, text);
        runSql(stage, QStringLiteral("UPDATE chapter_version SET created_at = created_at - 3600000;"));
    }
    return panelScene(stage, model, RailPanel::history);
}

// Tall enough to show the writing aids' settings below the tools.
QWidget& draftSidePanelTools(Backstage& stage) { return panelScene(stage, book(stage), RailPanel::tools, 1000); }

// The preview sheet of the oldest snapshot, opened from its row.
QWidget& snapshotPreview(Backstage& stage) {
    QWidget& panel = draftSidePanelSnapshots(stage);
    auto* section = panel.findChild<SnapshotsSection*>();
    waitFor([section] { return section->versions().size() == 3; }, "the three snapshots");
    settle(100);
    const auto rows = section->findChildren<SectionRowButton*>(QStringLiteral("snapshot"));
    SectionRowButton* oldest = nullptr;
    for (SectionRowButton* row : rows)
        if (row->isVisible() && row->text().startsWith(QStringLiteral("Version 1"))) oldest = row;
    if (!oldest) throw SceneError("no row for the oldest snapshot");
    oldest->click();
    SnapshotPreview* preview = section->preview();
    if (!preview) throw SceneError("the snapshot preview did not open");
    waitFor([preview] { return preview->isVisible(); }, "the snapshot preview");
    settle(100);
    return *preview;
}
