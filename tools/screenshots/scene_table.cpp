// The one table of scenes: a name on the command line, what it shows, and the
// function that builds it. A new scene is a function in its area's file and a row here.

#include "Backstage.h"
#include "scenes.h"

// Gives the screenshot tool its list of scenes as one constant vector. A row holds three values in
// a fixed order: the name typed on the command line, a sentence saying what the picture shows, and
// the builder itself, stored without being called. Looking through the table therefore creates no
// widget and opens no library; that work starts when a caller runs the function from the row it
// picked. The names are the builders' names in lower case with hyphens, so chapterActPicker is
// reached as chapter-act-picker.
const std::vector<Scene>& scenes() {
    // A static local is built on the first call and then kept until the program ends, so the table
    // does not depend on the order in which other source files set up their globals. The compiler
    // checks that a row's function exists and fits, but not the two strings: a misspelt name still
    // compiles, and a vector accepts two rows with the same name, so names must be kept unique by
    // hand. The const lets callers read the rows and not add or reorder any at run time.
    static const std::vector<Scene> table{
        {"library-home", "the library home with three books", libraryHome},
        {"library-home-narrow", "the same library in the narrowest window", libraryHomeNarrow},
        {"library-empty", "the empty library's panel", libraryEmpty},
        {"library-sample", "the home after opening the sample book", librarySample},
        {"book-workspace", "a book of three chapters on the draft, research panel open", bookWorkspace},
        {"book-workspace-plan", "the same book on the plan stage", bookWorkspacePlan},
        {"book-form-settings", "the book settings sheet", bookFormSettings},
        {"book-form-new", "the new-book sheet", bookFormNew},
        {"project-header-wide", "the book's header at 1240 and 980 points", projectHeaderWide},
        {"project-header-compact", "the compact header at 979 and 700 points, and save states", projectHeaderCompact},
        {"stage-bar", "the stage bar with and without labels", stageBar},
        {"screen-row", "a book's screen row and an empty one", screenRow},
        {"tool-rail", "the tool rail beside the open research panel", toolRail},
        {"workspace-header", "the library header in the writer and editor workspaces", workspaceHeader},
        {"segmented", "segmented controls: labels, symbols, accented, empty", segmented},
        {"progress-bar", "capsule progress bars from empty to over full", progressBar},
        {"labelled-bar", "labelled bars: a share, a progress, over full and empty", labelledBar},
        {"chapter-editor", "the chapter editor on a written chapter", chapterEditor},
        {"chapter-editor-empty-chapter", "the chapter editor on a new, empty chapter", chapterEditorEmptyChapter},
        {"chapter-editor-failed", "the chapter editor when a chapter did not open", chapterEditorFailed},
        {"chapter-editor-no-chapters", "the chapter editor on a book without chapters", chapterEditorNoChapters},
        {"fold-handle", "the sidebar's fold handle: open, folded, hovered", foldHandle},
        {"chapter-title", "the chapter title field, not focused", chapterTitle},
        {"draft-tools", "the writing toolbar over a chapter with a comment and a link", draftTools},
        {"draft-tools-focus", "the writing toolbar in focus mode", draftToolsFocus},
        {"writing-aids", "the writing aids popover under its toolbar button", writingAids},
        {"comment-sheet", "the comment sheet for a selected passage", commentSheet},
        {"draft-side-panel-research", "research links: with a note, a note alone, an address alone, one never opened",
         draftSidePanelResearch},
        {"draft-side-panel-comments", "the book's comments across two chapters", draftSidePanelComments},
        {"draft-side-panel-snapshots", "a chapter's three snapshots", draftSidePanelSnapshots},
        {"snapshot-preview", "the preview of a chapter's oldest snapshot", snapshotPreview},
        {"chapter-sidebar", "the chapter sidebar of a book in three acts", chapterSidebar},
        {"chapter-details", "an open chapter's details with notes", chapterDetails},
        {"chapter-sidebar-notes", "the sidebar with a chapter's notes open", chapterSidebarNotes},
        {"chapter-act-picker", "the act picker over a chapter's act badge", chapterActPicker},
        {"manuscript-search", "the search sheet: a word in two chapters, a note and filters, a preset", manuscriptSearch},
        {"manuscript-replace", "the replace sheet previewing its matches by chapter", manuscriptReplace},
        {"plot-threads", "the plot-threads board: each health, a resolved and an abandoned thread, one open",
         plotThreads},
        {"plot-threads-empty", "the plot-threads board of a book without threads", plotThreadsEmpty},
        {"chapter-matrix", "the chapter matrix: its column menu open, a custom column, Notes hidden, one row open",
         chapterMatrix},
        {"outline-board", "the outline board: four filled-in scene cards linked to chapters, one unlinked",
         outlineBoard},
        {"outline-board-empty", "the outline board of a book without scenes", outlineBoardEmpty},
        {"story-timeline", "the story timeline: scenes grouped by story date, one unscheduled", storyTimeline},
        {"subplots", "the subplots: each tag with the scenes that carry it", subplots},
    };
    // Handing out a reference is sound here because the vector is static; a plain local would be
    // gone when the function returns. Callers may keep the reference, or pointers to rows, for the
    // rest of the run, since the const vector never grows and so never moves its rows.
    return table;
}
