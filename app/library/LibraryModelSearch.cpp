// What the search screens ask of the model: a chapter changed by the core outside
// the editor, and the span the editor is to select once a hit is opened.

#include "library/LibraryModel.h"

void LibraryModel::chapterChanged(const std::string& chapterId) {
    chapterList_.reload();
    reloadBooks();
    if (chapterId != openChapterID_) return;
    // Opened again rather than patched, so the editor loads what is stored under a new token.
    closeChapter();
    selectChapter(chapterId);
}

void LibraryModel::setSearchReveal(std::optional<quenbar::TextSpan> value) {
    store(searchReveal_, std::move(value), &LibraryModel::searchRevealChanged);
}
void LibraryModel::setSearchRevealRevision(int64_t value) {
    store(searchRevealRevision_, value, &LibraryModel::searchRevealRevisionChanged);
}
