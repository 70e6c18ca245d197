#include "library/import_project.h"

#include "transfer/import/review.h"
#include "transfer/import/source.h"

namespace quenbar::store {

ProjectSummary import_project(Library& library, const std::string& path) {
    // The file is read before the book creation takes the library lock.
    const auto draft = import::load_source(ImportSource{ImportSource::file{path}});
    return import::review::create_book(library, draft, NewBook{.title = "", .manuscriptLanguage = "und"}).project;
}

}  // namespace quenbar::store
