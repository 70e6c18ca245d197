// Presentations the menus ask for and the main window raises: a help item and the
// picker of a backup to restore.

#include "library/LibraryModel.h"

void LibraryModel::setHelpItem(std::optional<quenbar::HelpItem> value) {
    store(helpItem_, std::move(value), &LibraryModel::helpItemChanged);
}

void LibraryModel::setShowRestorePicker(bool value) {
    store(showRestorePicker_, value, &LibraryModel::showRestorePickerChanged);
}
