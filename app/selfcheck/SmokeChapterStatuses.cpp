// A new book's list, adding a chapter, the status cycle with its celebrations and
// the status dots' colours.

#include "chapters/ChapterStyle.h"
#include "selfcheck/SmokeChapterScenario.h"
#include "theme/Palette.h"

using quenbar::ChapterStatus;
using quenbar::Milestone;

namespace smoke {

namespace {

// Reduces a pending celebration to its milestone, so that having none compares as an empty
// optional instead of needing a separate test.
std::optional<Milestone> celebrated(const ChapterListModel& list) {
    const auto& celebration = list.pendingCelebration();
    return celebration ? std::optional(celebration->milestone) : std::nullopt;
}

// Compares four statuses in three palettes, twelve pairs in all. The colour is held as a pointer
// to member, so one table entry can be read from whichever palette is being checked.
void checkStatusDots() {
    struct Dot {
        ChapterStatus status;
        QColor Palette::*colour;
        const char* failure;
    };
    const Dot dots[] = {{ChapterStatus::draft, &Palette::muted, "the dot of a draft"},
                        {ChapterStatus::writing, &Palette::accent, "the dot of a chapter being written"},
                        {ChapterStatus::revised, &Palette::warningSolid, "the dot of a revised chapter"},
                        {ChapterStatus::final, &Palette::successSolid, "the dot of a final chapter"}};
    for (const Palette* palette : {&Palette::light(), &Palette::sepia(), &Palette::dark()})
        for (const Dot& dot : dots) require(StatusColors::of(dot.status, *palette).dot == palette->*dot.colour, dot.failure);
}

}  // namespace

// Fills in the scenario's book, c1 and c2 for the checks that follow, and leaves c1 final and c2
// back at draft.
void checkNewBookAndStatuses(ChapterScenario& s) {
    LibraryModel& model = *s.model;
    ChapterListModel& list = s.list;
    model.createBook("Untitled book", "und");
    require(model.selectedBookID().has_value(), "New book didn't open a book");
    s.book = *model.selectedBookID();
    // Each field below is wrapped in an optional, so a missing list fails its comparison instead
    // of being dereferenced. The list is fetched again after addChapter rather than read through
    // this reference.
    const auto& shown = list.list();
    expect(shown ? std::optional(shown->groups.size()) : std::nullopt, std::optional(size_t(1)), "the groups of a new book");
    expect(shown ? std::optional(shown->grouped) : std::nullopt, std::optional(false), "a new book's list shows act headers");
    expect(shown ? std::optional(shown->canDelete) : std::nullopt, std::optional(false), "a book's only chapter can be deleted");
    expect(shown ? std::optional(shown->bookLabel) : std::nullopt, std::optional<std::string>("0 / 80,000 words"),
           "the footer of a new book");
    expect(list.folded(), false, "a new book's list is folded");

    model.addChapter();
    const auto chapters = s.bookChapters();
    // Guards the two index reads below.
    require(chapters.size() >= 2, "the book on disk has fewer chapters than were made");
    // Disk order decides the names: c1 is the chapter that came with the book, c2 the one just
    // added, which is also the one now open.
    s.c1 = chapters[0];
    s.c2 = chapters[1];
    std::vector<std::string> titles, labels;
    for (const auto& row : s.rows()) {
        titles.push_back(row.chapter.title);
        labels.push_back(row.label);
    }
    expect(titles, {"Chapter 1", "Chapter 2"}, "the chapters after adding one");
    expect(model.selectedChapterID(), std::optional(s.c2), "the chapter selected after adding");
    expect(model.openChapterID(), std::optional(s.c2), "the chapter open after adding");
    expect(list.list() ? std::optional(list.list()->canDelete) : std::nullopt, std::optional(true),
           "a book with two chapters can't delete one");
    expect(labels, {"1 \u00B7 Chapter 1", "2 \u00B7 Chapter 2"}, "the rows' labels");

    expect(s.row(s.c1).chapter.status, ChapterStatus::draft, "the status of a new chapter");
    // Each call moves the status one step, from draft to writing, revised and then final. This
    // chapter isn't the open one, so the change has to reach both the list and the disk without
    // help from the editor.
    list.advanceStatus(s.c1);
    expect(s.row(s.c1).chapter.status, ChapterStatus::writing, "the status after one click");
    expect(s.summaryOnDisk(s.c1).status, ChapterStatus::writing, "the status on disk after one click");
    list.advanceStatus(s.c1);
    expect(s.row(s.c1).chapter.status, ChapterStatus::revised, "the status after two clicks");
    // Checked at revised, one step before final, to show that the earlier steps don't celebrate.
    require(!list.pendingCelebration(), "a celebration before the chapter is final");
    list.advanceStatus(s.c1);
    expect(s.row(s.c1).chapter.status, ChapterStatus::final, "the status after three clicks");
    expect(s.summaryOnDisk(s.c1).status, ChapterStatus::final, "the status on disk after three clicks");
    expect(celebrated(list), std::optional(Milestone::firstChapterComplete), "the milestone of the first finished chapter");
    expect(s.row(s.c1).statusTooltip, std::string("Status: Final \u2014 click to change"), "the status dot's tooltip");

    // Clears the first celebration, so the one read further down can't be left over from c1.
    list.setPendingCelebration(std::nullopt);
    const quenbar::Document typed = typeIntoOpenChapter(model, "<p>Three little words.</p>");
    // The typed text is still only in the model, so the disk counts no words. The status change
    // that follows must save the open chapter too, which brings the count to three and puts the
    // typed document on disk.
    expect(s.summaryOnDisk(s.c2).wordCount, uint64_t(0), "the open chapter's words before anything saves them");
    list.advanceStatus(s.c2);
    expect(s.summaryOnDisk(s.c2).wordCount, uint64_t(3), "the open chapter's words after a status change");
    expect(s.disk->libraryChapterDocument(s.c2), typed, "the open chapter on disk after a status change");
    // One step was already taken above, so these two bring c2 from writing through revised to
    // final. As c1 was finished earlier, the milestone is now the one for a later chapter.
    list.advanceStatus(s.c2);
    list.advanceStatus(s.c2);
    expect(celebrated(list), std::optional(Milestone::chapterComplete), "the milestone of a later finished chapter");
    const auto& celebration = list.pendingCelebration();
    // The first stat is read only if there is one. Its value is text, so the three typed words
    // appear as "3".
    expect(celebration && !celebration->stats.empty() ? std::optional(celebration->stats.front().value) : std::nullopt,
           std::optional<std::string>("3"), "the words the celebration counts");
    // A fourth step wraps around from final to draft.
    list.advanceStatus(s.c2);
    expect(s.row(s.c2).chapter.status, ChapterStatus::draft, "the status after Final");

    checkStatusDots();
}

}  // namespace smoke
