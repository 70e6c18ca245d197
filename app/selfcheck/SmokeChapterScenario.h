#pragma once
// What the chapter-list scenario holds and reads: the preferences shared by its
// restarted models, the model and its chapter list, and a second handle on the disk.

#include <memory>
#include <string>
#include <vector>

#include "selfcheck/MemoryDefaults.h"
#include "selfcheck/Smoke.h"

namespace smoke {

struct ChapterScenario {
    explicit ChapterScenario(const std::string& path);

    std::unique_ptr<LibraryModel> restart() const;

    // The rows of the list, group by group; empty without a list.
    std::vector<quenbar::ChapterRow> rows() const;
    quenbar::ChapterRow row(const std::string& chapterId) const;
    std::vector<std::string> rowIds() const;
    std::vector<std::string> actChapters(uint32_t act) const;
    std::vector<std::string> onDisk(const std::string& bookId) const;
    quenbar::ChapterSummary summaryOnDisk(const std::string& chapterId) const;
    std::vector<std::string> bookChapters() const { return onDisk(book); }

    std::string path;
    mutable MemoryDefaults preferences;
    std::unique_ptr<LibraryModel> model;
    ChapterListModel& list;
    std::unique_ptr<quenbar::bindings::BookLibrary> disk;
    std::string book;
    std::string c1, c2, c3, c4;
};

void checkNewBookAndStatuses(ChapterScenario& scenario);
void checkActsTargetsAndNotes(ChapterScenario& scenario);
void checkRenamingAndArranging(ChapterScenario& scenario);
void checkReopenedBook(ChapterScenario& scenario);
void checkDeleting(ChapterScenario& scenario);
void checkSavesAroundChapters(const std::string& path);
void checkListWords();

}  // namespace smoke
