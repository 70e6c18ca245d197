/*
 * Builds the editorial runner on first request and returns that same one afterwards, giving it
 * callbacks into the model for the library, the writing connection and alerts.
 */
#include "editorial_service/EditorialRunner.h"
#include "library/LibraryModel.h"

EditorialRunner& LibraryModel::editorialRunner() {
    if (!editorialRunner_) {
        editorialRunner_ = std::make_shared<EditorialRunner>(EditorialRunnerHost{
            [this]() -> const std::shared_ptr<Library>& { return library(); },
            [this]() -> WritingConnection& { return writingAI(); },
            [this](const std::string& message) { setAlert(message); }});
        // Connected inside the first-use branch, so repeated calls don't add duplicate
        // connections.
        connect(this, &LibraryModel::libraryChanged, editorialRunner_.get(), &EditorialRunner::libraryChanged);
    }
    return *editorialRunner_;
}
