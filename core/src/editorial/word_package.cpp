// Opening a client's Word file: size, archive and XML limits, the parts the review
// changes and where the comments part lives.
#include <filesystem>
#include <fstream>

#include "store/core_error.h"

#include "editorial/word.h"
#include "editorial/word_xml.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::word {
namespace {

constexpr uint64_t file_limit = 60ull * 1024 * 1024;
constexpr const char* not_word = "This file is not a supported Word document.";

// Returns the part's text, or the fallback if the archive has no such part. The fallbacks for the
// side parts are empty root elements, so that append_to_root works on them as on real ones.
// Archive errors come out as refusals the editor can read.
std::string read_part(WordFile& file, const std::string& name, const std::string& fallback) {
    const auto index = file.package->find(name);
    if (!index) return fallback;
    std::string text;
    try {
        text = file.package->read(*index);
    } catch (const archive::MemberTooLarge&) {
        throw CoreError::refused(unsupported_xml);
    } catch (const archive::ReadFailure& failure) {
        throw CoreError::refused(failure.what());
    }
    if (!text::is_valid_utf8(text)) throw CoreError::refused(invalid_xml);
    // The result is dropped on purpose: parsing here refuses oversized or broken XML when the file
    // is opened, before any annotation starts.
    parse_part(text);
    return text;
}

// True for an empty target and for one with "..", a backslash or a colon, as in a URL or drive
// path. What passes has at least one character, which the caller relies on when it looks at the
// first.
bool unsafe_target(const std::string& target) {
    return target.empty() || target.find("..") != std::string::npos || target.find('\\') != std::string::npos ||
           target.find(':') != std::string::npos;
}

bool is_external(const std::string& mode) {
    return mode.size() == 8 && archive::same_part_name(mode, "External");
}

}  // namespace

WordFile open_word_bytes(std::string bytes) {
    if (bytes.size() > file_limit) throw CoreError::refused("Choose a Word file smaller than 60 MB.");
    WordFile file;
    file.bytes = std::move(bytes);
    try {
        // The archive is read through a span over file.bytes, so the bytes are moved into the
        // struct first and kept there beside the package.
        file.package = std::make_unique<archive::ZipPackage>(
            std::span(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size()));
    } catch (const archive::ReadFailure&) {
        throw CoreError::refused(not_word);
    }
    if (!file.package->find("word/document.xml")) throw CoreError::refused(not_word);
    file.document = read_part(file, "word/document.xml", "");
    const auto document = parse_part(file.document);
    // The namespace is tested along with the name, so a Strict Open XML document, whose root is
    // also called "document" but in another namespace, is refused.
    if (document.empty() || document[0].ns != w_ns || document[0].name != "document")
        throw CoreError::refused("Save this as a standard .docx in Word before exporting comments.");
    file.relationships =
        read_part(file, "word/_rels/document.xml.rels", "<Relationships xmlns=\"" + std::string(rels_ns) + "\"/>");
    file.content_types = read_part(file, "[Content_Types].xml", "<Types xmlns=\"" + std::string(types_ns) + "\"/>");
    const auto relationships = parse_part(file.relationships);
    file.comments_name = "word/comments.xml";
    // Element 0 is the root, and parent 1 marks its direct children. The first relationship of the
    // comments type decides; later ones are not looked at.
    for (std::size_t i = 1; i < relationships.size(); ++i) {
        const auto& child = relationships[i];
        if (child.parent != 1) continue;
        const std::string* type = child.attribute("", "Type");
        if (type == nullptr || *type != comments_type) continue;
        const std::string* mode = child.attribute("", "TargetMode");
        const std::string* target = child.attribute("", "Target");
        if ((mode != nullptr && is_external(*mode)) || target == nullptr || unsafe_target(*target))
            throw CoreError::refused("This document uses an unsupported comments location.");
        // A leading slash means the package root, otherwise the target is relative to the word
        // folder: "/word/comments.xml" and "comments.xml" both give "word/comments.xml".
        file.comments_name = (*target)[0] == '/' ? target->substr(1) : "word/" + *target;
        file.has_comments_relationship = true;
        break;
    }
    // A document without comments gets an empty w:comments root in memory, to which new comments
    // can be appended.
    file.comments =
        read_part(file, file.comments_name, "<w:comments xmlns:w=\"" + std::string(w_ns) + "\"/>");
    return file;
}

WordFile open_word_file(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw error_from_io(error);
    // Tested on the size on disk before memory is set aside; open_word_bytes repeats the test for
    // callers that already hold the bytes.
    if (size > file_limit) throw CoreError::refused("Choose a Word file smaller than 60 MB.");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw error_from_io(std::error_code(errno, std::generic_category()));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken ends the read early, possibly with errno at 0;
    // EIO then stands in, so the error is not reported as success.
    if (!in) throw error_from_io(std::error_code(errno ? errno : EIO, std::generic_category()));
    return open_word_bytes(std::move(bytes));
}

// Each w:ins and w:del element counts as one change, so a replaced word, stored as a deletion and
// an insertion, counts as two.
WordFileInfo count_marks(const WordFile& file) {
    WordFileInfo info;
    for (const auto& e : parse_part(file.comments))
        if (e.ns == w_ns && e.name == "comment") ++info.comments;
    for (const auto& e : parse_part(file.document))
        if (e.ns == w_ns && (e.name == "ins" || e.name == "del")) ++info.changes;
    return info;
}

}  // namespace quenbar::editorial::word
