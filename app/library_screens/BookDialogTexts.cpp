/*
 * Picks the title of a book or chapter dialog by visiting the variant the library model raises,
 * with wording from the UI texts or, for a chapter deletion, from the core; no dialog gives an
 * empty title.
 */
#include "library_screens/BookDialogTexts.h"

#include <quenbar/bindings.h>

#include "text/UiText.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

QString bookDialogTitle(const std::optional<LibraryModel::Dialog>& dialog) {
    if (!dialog) return {};
    return std::visit(
        [](const auto& value) -> QString {
            using Kind = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Kind, LibraryModel::RenameBook>) {
                return uiText("Rename book");
            } else if constexpr (std::is_same_v<Kind, LibraryModel::DeleteBook>) {
                return uiFormat("Delete \u201C{title}\u201D?", {{"title", text(value.book.title)}});
            } else if constexpr (std::is_same_v<Kind, LibraryModel::RenameChapter>) {
                return uiText("Rename chapter");
            } else {
                // This branch takes whatever is left, so a further dialog type with a chapter
                // member would compile and get the deletion prompt.
                return text(quenbar::bindings::chapterDeletePrompt(value.chapter.title));
            }
        },
        *dialog);
}

QString bookDialogButtonLabel(const LibraryModel::Dialog&) {
    return text(quenbar::bindings::copyText(quenbar::CopyKey::delete_));
}
