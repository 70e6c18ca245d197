// What the library model keeps of the first run between its last page and the importer.

#include "library/LibraryModel.h"

void LibraryModel::setFirstImportAnswers(std::optional<quenbar::FirstRunAnswers> answers) {
    firstImportAnswers_ = std::move(answers);
}
