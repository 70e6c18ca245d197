#pragma once
// The reviewed Word file: the client's own .docx copied with approved findings as
// comments and proposed edits as tracked changes by "Editor". Parts are changed by
// inserting XML at the byte positions the parser reports, never by writing a tree
// back, so everything untouched stays as the client's Word wrote it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "transfer/archive/zip_package.h"
#include "editorial/findings.h"

namespace quenbar::store {
class Library;
}

namespace quenbar::editorial::word {

struct WordFile {
    std::string bytes;
    std::unique_ptr<archive::ZipPackage> package;
    std::string document;
    std::string relationships;
    std::string content_types;
    std::string comments;
    std::string comments_name;
    bool has_comments_relationship = false;
};

// Both throw CoreError Refused with the messages the editor sees.
WordFile open_word_bytes(std::string bytes);
WordFile open_word_file(const std::string& path);
WordFileInfo count_marks(const WordFile& file);

struct Annotated {
    WordExport result;
    // The parts to write back, by name.
    std::vector<std::pair<std::string, std::string>> parts;
};

// Places the findings' comments and every tracked replacement, in memory.
Annotated annotate(WordFile& file, const std::vector<findings::Finding>& findings,
                   const std::vector<TrackedReplacement>& replacements, const std::string& timestamp);

WordExport export_reviewed(store::Library& library, const std::string& book_id, const std::string& source_path,
                           const std::optional<std::string>& target_path,
                           const std::vector<TrackedReplacement>& replacements, uint32_t revision);
WordFileInfo read_comments(const std::string& path);
std::string word_file_name(const std::string& name);

}  // namespace quenbar::editorial::word
