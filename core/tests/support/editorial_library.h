/*
 * Turns titles and plain paragraphs into HTML chapters and takes them into a file-based library as
 * client manuscripts. The output of paragraphs_chapters is meant for take_in, which supplies an
 * intake with consent already given.
 */
#pragma once
// A library in a temporary folder with client manuscripts taken in, for the
// editorial tests.

#include <memory>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "editorial/manuscript.h"
#include "store/library.h"
#include "support/temp_dir.h"

namespace quenbar::testing {

inline ManuscriptIntake consented_intake(std::string title) {
    ManuscriptIntake intake;
    intake.title = std::move(title);
    intake.consent = true;
    return intake;
}

inline std::vector<ManuscriptChapterInput> paragraphs_chapters(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters) {
    std::vector<ManuscriptChapterInput> out;
    for (const auto& [title, paragraphs] : chapters) {
        std::string html;
        // The text is not escaped, so markup in a paragraph stays markup. A chapter without
        // paragraphs gets empty HTML.
        for (const auto& p : paragraphs) html += "<p>" + p + "</p>";
        out.push_back({title, html});
    }
    return out;
}

// Member order matters: the path is built from dir, and the library opens that path. Destruction
// runs in reverse, letting go of the library before the folder.
struct EditorialLibrary {
    TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);

    std::string take_in(const std::string& title, const std::vector<ManuscriptChapterInput>& chapters) {
        return editorial::manuscript::create_project(*library, consented_intake(title), chapters);
    }
    std::string sql(const std::string& query) const { return sqlite3_cli(path, query); }
};

}  // namespace quenbar::testing
