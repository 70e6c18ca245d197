#pragma once
// The titles and buttons of the book and chapter dialogs the library model raises.

#include <QString>
#include <optional>

#include "library/LibraryModel.h"

QString bookDialogTitle(const std::optional<LibraryModel::Dialog>& dialog);
QString bookDialogButtonLabel(const LibraryModel::Dialog& dialog);
