/*
 * Drives one book through a series of chapter-list checks and lets them compare two views of it:
 * the rows the model's list holds, and the rows a separate library handle reads from disk. The
 * checks share one scenario and their order matters, since the first makes the book and records
 * ids that later ones use. Restarted models get the same path and preferences, which is how
 * remembered state reaches them. The scenario is gone before the save checks open the same file,
 * and the final result tells only whether the page title could be checked.
 */
#include "selfcheck/SmokeChapterScenario.h"

#include "selfcheck/SmokePhases.h"

namespace smoke {

// Members are built in declaration order: the preferences exist before the model that takes them,
// and the list refers into that model, so the model must not be replaced while the scenario lives.
ChapterScenario::ChapterScenario(const std::string& libraryPath)
    : path(libraryPath),
      model(std::make_unique<LibraryModel>(path, preferences, std::nullopt, defaultSave(), defaultOpen())),
      list(model->chapterList()),
      disk(std::make_unique<quenbar::bindings::BookLibrary>(path)) {}

std::unique_ptr<LibraryModel> ChapterScenario::restart() const {
    return std::make_unique<LibraryModel>(path, preferences, std::nullopt, defaultSave(), defaultOpen());
}

std::vector<quenbar::ChapterRow> ChapterScenario::rows() const {
    std::vector<quenbar::ChapterRow> rows;
    if (!list.list()) return rows;
    for (const auto& group : list.list()->groups) rows.insert(rows.end(), group.chapters.begin(), group.chapters.end());
    return rows;
}

quenbar::ChapterRow ChapterScenario::row(const std::string& chapterId) const {
    for (const auto& row : rows())
        if (row.chapter.id == chapterId) return row;
    throw SmokeFailure("the list has no row for chapter " + chapterId);
}

std::vector<std::string> ChapterScenario::rowIds() const {
    std::vector<std::string> ids;
    for (const auto& row : rows()) ids.push_back(row.chapter.id);
    return ids;
}

// Gives an empty result both when there is no list and when no group has this act.
std::vector<std::string> ChapterScenario::actChapters(uint32_t act) const {
    std::vector<std::string> ids;
    if (!list.list()) return ids;
    for (const auto& group : list.list()->groups) {
        if (group.act != act) continue;
        for (const auto& row : group.chapters) ids.push_back(row.chapter.id);
        break;
    }
    return ids;
}

std::vector<std::string> ChapterScenario::onDisk(const std::string& bookId) const {
    std::vector<std::string> ids;
    for (const auto& chapter : disk->libraryChapterRows(bookId)) ids.push_back(chapter.id);
    return ids;
}

// Searches only the scenario's book, so that id must be set first.
quenbar::ChapterSummary ChapterScenario::summaryOnDisk(const std::string& chapterId) const {
    for (const auto& chapter : disk->libraryChapterRows(book))
        if (chapter.id == chapterId) return chapter;
    throw SmokeFailure("the book on disk has no chapter " + chapterId);
}

bool checkChapterList(const std::string& path) {
    {
        ChapterScenario scenario(path);
        checkNewBookAndStatuses(scenario);
        checkActsTargetsAndNotes(scenario);
        checkRenamingAndArranging(scenario);
        checkReopenedBook(scenario);
        checkDeleting(scenario);
    }
    checkSavesAroundChapters(path);
    checkListWords();
    return checkPageTitle(path);
}

}  // namespace smoke
