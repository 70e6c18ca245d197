// Proofreading in the chapter editor: a chapter's marks with the ruler and the marks
// menu, the explanation of a clicked mark, and the settings behind the chip.

#include <QAbstractButton>
#include <QFrame>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "ProofreadingMarks.h"
#include "ProseEditor.h"
#include "draft/AidChip.h"
#include "draft/ChapterEditor.h"
#include "draft/DraftProgress.h"
#include "draft/StatusBar.h"
#include "scenes.h"

namespace {

// The mistakes are deliberate: "the the", "beleived", a passive, and three sentences in a row
// opening with Mara. markedEditor waits for at least six marks, so correcting this text can leave
// it waiting in vain.
const char* markedChapter =
    "<p>She felt the cold before she saw the fog. The door was opened by the wind, and the lamps "
    "along the quay went out one by one.</p>"
    "<p>Mara waited at the window. Mara watched the river. Mara counted the boats that slid past "
    "in the dark.</p>"
    "<p>He said softly that the the tide would turn at midnight, and she beleived him.</p>"
    "<p>Somewhere below, a boat knocked against the pier, patient as a clock.</p>";

// The editor on the marked chapter, once the marks of every rule check are in.
ChapterEditor& markedEditor(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    model.renameChapter(*model.selectedChapter(), "The Lamp in the Window");
    // The list is taken from the library, so a newly added check is switched on here too.
    std::vector<quenbar::ProofreadCheck> checks;
    for (const auto& info : quenbar::bindings::proofreadChecks()) checks.push_back(info.check);
    model.saveProofSettings({true, checks, false});
    const std::string id = *model.openChapterID();
    // The text is saved past the model, which already has this chapter open; hence the reload and
    // the reselection.
    model.library()->librarySaveDocument(id, quenbar::bindings::documentFromHtml(markedChapter));
    model.chapterList().reload();
    // Clearing the selection first makes the next call a real change of chapter, not a repeat of
    // the current one.
    model.selectChapter(std::nullopt);
    model.selectChapter(id);
    auto& screen = stage.make<ChapterEditor>(model, stage.theme());
    stage.show(screen, QSize(960, 640));
    auto* view = screen.proseEditor()->textView();
    // Marks arrive some time after the editor is shown, so the scene waits for enough of them.
    waitFor([view] { return view->proofreadingHits().size() >= 6; }, "the proofreading marks");
    settle();
    return screen;
}

}  // namespace

QWidget& proofreadingMarks(Backstage& stage) { return markedEditor(stage); }

// Returns the popover and not the editor, so the picture holds the explanation alone. The mark's
// rectangle goes with its index to place the popover.
QWidget& proofreadingExplanation(Backstage& stage) {
    auto& screen = markedEditor(stage);
    auto* view = screen.proseEditor()->textView();
    auto& marks = view->proofreadingMarks();
    const auto segments = marks.visibleSegments();
    if (segments.empty()) throw SceneError("no proofreading mark in view");
    // As a click on the first mark opens it.
    marks.showPopover(segments.front().index, segments.front().rect);
    // The null test must come first, as there may be no popover yet when the wait begins.
    waitFor([&marks] { return marks.popover() && marks.popover()->isVisible(); }, "the explanation of a mark");
    settle();
    return *marks.popover();
}

QWidget& proofreadingSettings(Backstage& stage) {
    auto& screen = markedEditor(stage);
    DraftProgress* progress = screen.statusBar()->draftProgress();
    progress->proofreadChip()->click();
    QWidget* popover = progress->proofreadPopover();
    // The click must create the popover at once, or the scene fails here; only its becoming
    // visible is waited for.
    if (!popover) throw SceneError("the proofreading chip opened no popover");
    waitFor([popover] { return popover->isVisible(); }, "the proofreading settings to show");
    settle();
    return *popover;
}
