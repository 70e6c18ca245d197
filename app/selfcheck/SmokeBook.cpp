/*
 * Sets up a new book through the model, then opens a second library on the same path to see what
 * really reached the disk.
 */
#include "selfcheck/SmokeBook.h"

namespace smoke {

SmokeBook::SmokeBook(const std::string& path, LibraryModel::SaveDocument save, LibraryModel::OpenDocument open) {
    // The preferences are declared before the model, so they exist first and are destroyed after
    // it.
    model = std::make_unique<LibraryModel>(path, defaults, std::nullopt, std::move(save), std::move(open));
    model->createBook("Untitled book", "und");
    model->addChapter();
    require(model->selectedBookID().has_value(), "New book didn't open a book");
    disk = std::make_unique<quenbar::bindings::BookLibrary>(path);
    const auto rows = disk->libraryChapterRows(*model->selectedBookID());
    require(rows.size() >= 2, "the new book has fewer than two chapters");
    c1 = rows[0].id;
    c2 = rows[1].id;
}

// Writes through the second handle, so the model isn't told of the change.
void SmokeBook::saveBehind(const std::string& chapterId, const std::string& html) {
    disk->librarySaveDocument(chapterId, quenbar::bindings::documentFromHtml(html));
}

}  // namespace smoke
