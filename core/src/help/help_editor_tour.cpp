// The editorial desk's own tour, fixed here rather than in the tours catalogue.

#include "help/help.h"
#include "localization/localization.h"

namespace quenbar::help {

// Picks one of two fixed tables and translates it row by row into a new vector. No library is
// passed in, so whether the tour was already seen plays no part here.
std::vector<TourStep> editor_tour_steps(bool workspace) {
    // The title and body are source texts for the translation; the id and anchor go out unchanged.
    struct Row {
        const char* id;
        const char* anchor;
        const char* title;
        const char* body;
    };
    // Both tables can be static because they hold source text alone: the translation is looked up
    // on each call. A row's place in its table is its place in the tour.
    static const Row list[] = {
        {"start", "editor-new-review", QB_TEXT("New review"), QB_TEXT("Import a manuscript you have permission to review.")},
        {"library", "editor-manuscripts", QB_TEXT("Manuscripts"), QB_TEXT("Open a manuscript to read, run checks and review findings.")},
    };
    static const Row review[] = {
        {"read", "editor-read", QB_TEXT("Manuscript"),
         QB_TEXT("Select a passage to comment, or click a highlighted issue to review it. Checks never rewrite the "
         "manuscript.")},
        {"tools", "editor-tools", QB_TEXT("Tools"), QB_TEXT("Choose a tool and its scope, then run it. The free checks run on this computer.")},
        {"workflows", "editor-workflows", QB_TEXT("Workflows"),
         QB_TEXT("Combine tools in your preferred order. Save a workflow and pin it to the chapter panel or overview.")},
        {"layout", "editor-layout", QB_TEXT("Layout"),
         QB_TEXT("Choose your reading width, text size and panel position. Your layout is saved for the next manuscript.")},
        {"findings", "editor-findings", QB_TEXT("Review findings"),
         QB_TEXT("Confirm, dismiss or query each issue. Notes stay private. Approve only the feedback you want to share.")},
        {"share", "editor-handoff", QB_TEXT("Client handoff"),
         QB_TEXT("Download the approved report, or return your comments in the client's Word file.")},
    };
    std::vector<TourStep> steps;
    // Holds steps by reference, so it must stay within this call. The texts reach
    // localization::text through a variable here, and the literals above are wrapped in QB_TEXT.
    const auto add = [&steps](const Row& row) {
        steps.push_back({row.id, row.anchor, localization::text(row.title), localization::text(row.body)});
    };
    if (workspace)
        for (const Row& row : review) add(row);
    else
        for (const Row& row : list) add(row);
    return steps;
}

}  // namespace quenbar::help
