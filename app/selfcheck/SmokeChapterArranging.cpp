// Renaming, appending, dragging and moving chapters inside an act.

#include "selfcheck/SmokeChapterScenario.h"

using Ids = std::vector<std::string>;
using Title = std::optional<std::string>;

namespace smoke {

namespace {

// titleForRename gives the trimmed title, or nothing when there is no change to save: the same
// title, one differing only in outer spaces, or a blank one.
void checkRenaming(ChapterScenario& s) {
    expect(ChapterListModel::titleForRename("  The Key  ", "Chapter 1"), Title("The Key"),
           "a title typed with spaces round it");
    expect(ChapterListModel::titleForRename("Chapter 1", "Chapter 1"), std::nullopt, "a title that didn't change");
    expect(ChapterListModel::titleForRename(" Chapter 1 ", "Chapter 1"), std::nullopt, "a title that changed only in spaces");
    expect(ChapterListModel::titleForRename("   ", "Chapter 1"), std::nullopt, "a title of nothing");
    s.model->renameChapter(s.row(s.c1).chapter, "The Key");
    expect(s.row(s.c1).label, std::string("1 \u00B7 The Key"), "the row after renaming");
    expect(s.row(s.c1).deleteLabel, std::string("Delete The Key"), "the delete button after renaming");
    expect(s.summaryOnDisk(s.c1).title, std::string("The Key"), "the title on disk");
}

// Expects c1 in Act 1, c2 in Act 2 and the title "The Key" from the renaming check. Each move is
// checked both in its act and in the order of the whole book.
void checkArranging(ChapterScenario& s) {
    LibraryModel& model = *s.model;
    ChapterListModel& list = s.list;
    model.selectChapter(s.c1);
    // Although c1 is open, new chapters go to the end of the book and not after it.
    model.addChapter();
    model.addChapter();
    const Ids chapters = s.bookChapters();
    expect(chapters.size(), size_t(4), "the chapters of the book");
    s.c3 = chapters[2];
    s.c4 = chapters[3];
    std::vector<std::string> titles;
    for (const auto& chapter : s.disk->libraryChapterRows(s.book)) titles.push_back(chapter.title);
    expect(titles, {"The Key", "Chapter 2", "Chapter 3", "Chapter 4"}, "the chapters, as appended");
    const std::string &c1 = s.c1, &c2 = s.c2, &c3 = s.c3, &c4 = s.c4;

    list.setAct(c4, 2);
    expect(s.actChapters(1), {c1, c3}, "the chapters of Act 1");
    expect(s.actChapters(2), {c2, c4}, "the chapters of Act 2");
    // The target position counts the rows before the move: in {c1, c3}, moving row 0 to 2 means
    // past the end and gives {c3, c1}. In the book, c1 lands right after c3.
    list.moveInAct(1, {0}, 2);
    expect(s.bookChapters(), {c2, c3, c1, c4}, "the book after dragging c1 below c3");
    expect(s.actChapters(1), {c3, c1}, "Act 1 after the drag");
    expect(s.actChapters(2), {c2, c4}, "Act 2 after the drag");
    expect(s.row(c1).label, std::string("3 \u00B7 The Key"), "a row is numbered by its place in the book");
    expect(list.canMove(c4, -1), true, "c4 can move up in Act 2");
    // A step goes to the neighbour in the same act. In the book c2, c3, c1, c4 that neighbour is
    // c2, so c4 passes c1 and c3 as well.
    list.moveBy(c4, -1);
    expect(s.bookChapters(), {c4, c2, c3, c1}, "the book after moving c4 up");
    expect(s.actChapters(2), {c4, c2}, "Act 2 after moving c4 up");
    expect(list.canMove(c4, -1), false, "the first of a group moves up");
    expect(list.canMove(c1, 1), false, "the last of a group moves down");
    // Moves past either end of an act must change nothing and raise no alert.
    list.moveBy(c4, -1);
    list.moveBy(c1, 1);
    expect(s.bookChapters(), {c4, c2, c3, c1}, "the book after moves that aren't possible");
    list.moveInAct(2, {0}, 2);
    expect(s.actChapters(2), {c2, c4}, "Act 2 after dragging c4 down");
    // Row 1 goes before row 0, so c1 lands ahead of c3 and the book ends as c2, c4, c1, c3.
    list.moveInAct(1, {1}, 0);
    expect(s.actChapters(1), {c1, c3}, "Act 1 after dragging c1 up");
    if (model.alert()) throw SmokeFailure("an error while arranging the chapters: " + *model.alert());
    expect(s.bookChapters(), {c2, c4, c1, c3}, "the book as it was arranged");
}

}  // namespace

// Renaming runs first because the arranging check looks for "The Key" among the titles.
void checkRenamingAndArranging(ChapterScenario& scenario) {
    checkRenaming(scenario);
    checkArranging(scenario);
}

}  // namespace smoke
