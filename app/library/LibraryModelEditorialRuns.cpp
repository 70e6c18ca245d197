#include "library/EditorialRunner.h"
#include "library/LibraryModel.h"

EditorialRunner& LibraryModel::editorialRunner() {
    if (!editorialRunner_) editorialRunner_ = std::make_shared<EditorialRunner>(*this);
    return *editorialRunner_;
}
