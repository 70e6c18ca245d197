// The round trips through the core and the default stage layouts.

#include <quenbar/bindings.h>

#include "selfcheck/Smoke.h"
#include "selfcheck/SmokePhases.h"

using quenbar::RailPanel;
using quenbar::Stage;
using Library = quenbar::bindings::BookLibrary;

namespace smoke {

namespace {

// Keeps the layout's order, so the comparisons below also fail when the right screens come in the
// wrong order.
std::vector<std::string> screensWithoutAi(const quenbar::StageLayout& layout) {
    std::vector<std::string> ids;
    for (const auto& screen : layout.screens)
        if (!screen.requiresAi) ids.push_back(screen.id);
    return ids;
}

// No panel and an AI panel both come back as nullopt, so a caller can't tell them apart from the
// result alone.
std::optional<RailPanel> withoutAi(const std::optional<RailPanel>& panel) {
    if (!panel || quenbar::bindings::railPanelUsesAi(*panel)) return std::nullopt;
    return panel;
}

}  // namespace

// Returns what it read without judging it; a book without a first chapter is what it checks
// itself. The new book's summary goes into the result before the stage is changed, so it can't be
// used to learn the final stage.
CoreRoundTrip checkCoreRoundTrip(const std::string& path) {
    Library library(path);
    CoreRoundTrip result;
    result.book = library.libraryCreateProject("Smoke test");
    const auto rows = library.libraryChapterRows(result.book.id);
    require(!rows.empty(), "a new book has no chapter");
    result.chapter = library.librarySaveText(rows.front().id, "She was *not* amused.");
    result.text = library.libraryChapterPlainText(rows.front().id);
    // Left in the file for checkStageLayouts, which expects Revise when it is given this path and
    // this book's id. Without this step that check would fail.
    library.librarySetStage(result.book.id, Stage::revise);
    return result;
}

// Saves a formatted document and reads it back through the same library. The whole documents are
// compared, so losing the emphasis would fail the check even with the words intact.
std::string checkDocumentRoundTrip(const std::string& path) {
    Library library(path);
    const auto book = library.libraryCreateProject("Smoke test");
    const auto rows = library.libraryChapterRows(book.id);
    require(!rows.empty(), "a new book has no chapter");
    const quenbar::Document saved = quenbar::bindings::documentFromHtml("<p>She was <em>not</em> amused.</p>");
    const quenbar::ChapterSummary summary = library.librarySaveDocument(rows.front().id, saved);
    expect(library.libraryChapterDocument(rows.front().id), saved, "the document read back");
    // She, was, not and amused make four: the emphasis tags neither split a word nor count as one.
    expect(summary.wordCount, uint64_t(4), "the saved document's word count");
    return "document ok";
}

// Needs the file and book id left by checkCoreRoundTrip, since the stage it expects was set there.
// Returns the number of layouts, which has passed the check for four.
size_t checkStageLayouts(const std::string& roundTripPath, const std::string& bookId) {
    const auto layouts = quenbar::bindings::stageLayouts();
    expect(layouts.size(), size_t(4), "stages");
    {
        // A new Library has to read the stage from the file rather than from an earlier object's
        // memory. The block closes it again before the layouts are compared.
        Library library(roundTripPath);
        expect(library.libraryProjectStage(bookId), Stage::revise, "the stage a reopened book opens on");
    }
    const auto& revise = layoutFor(Stage::revise, layouts);
    expect(screensWithoutAi(revise), {"write:", "outline:matrix", "analysis:analysis"}, "Revise's screens");
    // The rail is compared in full and in order, AI panels included, unlike the screens above,
    // which are filtered first.
    expect(revise.rail,
           {RailPanel::continuity, RailPanel::comments, RailPanel::bible, RailPanel::research, RailPanel::history,
            RailPanel::copilot, RailPanel::tools},
           "Revise's rail");
    // The failure shows the layout's own panel, so an AI panel there is named.
    if (withoutAi(revise.openPanel))
        throw SmokeFailure("the panel Revise opens with: expected nil, got " + smokeText(revise.openPanel));
    // Plan has to open with a panel that doesn't use the AI: an AI panel would be filtered to
    // nullopt and fail here.
    expect(withoutAi(layoutFor(Stage::plan, layouts).openPanel), std::optional(RailPanel::outline),
           "the panel Plan opens with");
    expect(screensWithoutAi(layoutFor(Stage::draft, layouts)), {"write:"}, "Draft's screens");
    expect(screensWithoutAi(layoutFor(Stage::prepare, layouts)), {"publishing:home", "preview:", "publishing:export"},
           "Prepare's screens");
    expect(quenbar::bindings::railPanelTitle(RailPanel::bible), std::string("Story bible"), "the Bible panel's label");
    return layouts.size();
}

}  // namespace smoke
