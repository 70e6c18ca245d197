/*
 * Exports a reviewed copy of a Word file and reads the marks in an existing one. An export first
 * checks the revision and the paths under the library lock and collects the approved findings,
 * then opens the source, annotates it in memory and writes the copy only if a target path was
 * given. The source file is read but not written.
 */
#include "editorial/word.h"

#include "editorial/manuscript.h"
#include "store/output_file.h"
#include "store/output_path.h"
#include "store/location.h"
#include "store/library.h"

namespace quenbar::editorial::word {

WordExport export_reviewed(store::Library& library, const std::string& book_id, const std::string& source_path,
                           const std::optional<std::string>& target_path,
                           const std::vector<TrackedReplacement>& replacements, uint32_t revision) {
    std::vector<findings::Finding> current;
    {
        // The lock covers only the checks and the findings query; it is released before the Word
        // file is read and annotated.
        auto lock = library.lock();
        auto& connection = lock.connection();
        if (manuscript::current_revision(connection, book_id) != revision)
            throw CoreError::refused(
                "The review has moved to another revision. Choose its matching Word file before exporting.");
        if (target_path) {
            export_::check_output_beside_library(connection, *target_path);
            try {
                location::check_output_path(*target_path, source_path);
                // The partial path is checked as well, because writing the output deletes and
                // recreates that sibling before renaming it.
                location::check_output_path(location::partial_path(*target_path), source_path);
            } catch (const CoreError& error) {
                if (error.kind() != CoreError::Kind::Refused) throw;
                throw CoreError::refused("Save the annotated copy under a new name, so the original file stays as it is.");
            }
        }
        // Approved findings last seen in another revision are left out, as their quotes belong to
        // a different text.
        for (auto& finding : findings::approved_for_client(connection, book_id))
            if (finding.last_seen_revision == revision) current.push_back(std::move(finding));
    }
    WordFile file = open_word_file(source_path);
    Annotated annotated = annotate(file, current, replacements, findings::utc_now_text());
    if (target_path) {
        std::string bytes;
        try {
            bytes = file.package->rewrite(annotated.parts);
        } catch (const archive::ReadFailure& failure) {
            throw CoreError::refused(failure.what());
        }
        export_::write_output_file(*target_path, bytes);
    }
    return annotated.result;
}

WordFileInfo read_comments(const std::string& path) { return count_marks(open_word_file(path)); }

std::string word_file_name(const std::string& name) {
    std::string stem = name;
    // The size test keeps the subtraction from wrapping on short names. "Draft.docx" becomes
    // "Draft-reviewed.docx".
    if (stem.size() >= 5 && archive::same_part_name(std::string_view(stem).substr(stem.size() - 5), ".docx"))
        stem.resize(stem.size() - 5);
    return stem + "-reviewed.docx";
}

}  // namespace quenbar::editorial::word
