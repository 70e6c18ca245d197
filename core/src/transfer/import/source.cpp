/*
 * Turns a chosen file or pasted text into an import draft. For a file, the extension picks a row
 * of one table, the bytes are read under a size limit, and the row's reader makes the blocks;
 * pasted text goes straight to the plain text reader. Both ways end in make_draft, which splits
 * the blocks into chapters and settles the title. The same table supplies the list of formats and
 * the types named in messages, so a new format starts there.
 */
#include "transfer/import/source.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "transfer/import/docx_reader.h"
#include "transfer/import/epub_reader.h"
#include "transfer/import/odt_reader.h"
#include "transfer/import/package_part.h"
#include "transfer/import/rtf_reader.h"
#include "transfer/import/review.h"
#include "transfer/import/text_reader.h"
#include "localization/localization.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::import {
namespace {

enum class Reader { word, open_document, epub, rich_text, markdown, plain_text };

struct FileKind {
    const char* label;
    std::vector<std::string> extensions;
    Reader reader;
    // Only a descriptive label is an interface text; a format's own name ("Word") stays as it is,
    // even where a dictionary holds the same word in another sense.
    bool described = false;
};

// Built once and kept for the whole run, so the references that kind_for hands out stay valid.
const std::array<FileKind, 6>& kinds() {
    static const std::array<FileKind, 6> table{{
        {"Word", {".docx"}, Reader::word},
        {"OpenDocument", {".odt"}, Reader::open_document},
        {"EPUB", {".epub"}, Reader::epub},
        {QB_TEXT("Rich Text"), {".rtf"}, Reader::rich_text, true},
        {"Markdown", {".md", ".markdown"}, Reader::markdown},
        {QB_TEXT("Plain text"), {".txt", ".text"}, Reader::plain_text, true},
    }};
    return table;
}

CoreError import_error(std::string message) { return CoreError(CoreError::Kind::Import, std::move(message)); }

const char* unreadable_file = QB_TEXT("That file could not be read. Try pasting the text instead.");

// Rounds to the nearest whole MB of 1,048,576 bytes: 70,000,000 bytes become (70,000,000 +
// 524,288) / 1,048,576 = 67.
std::string size_message(uint64_t bytes) {
    return localization::format("That file is {size} MB, past the 60 MB limit.",
                                {{"size", std::to_string((bytes + 524'288) / 1'048'576)}});
}

std::string file_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text after the last dot, lower-cased with its dot; "." for none.
std::string extension_of(const std::string& name) {
    // "Draft.DOCX" gives ".docx". A lone dot at the start, as in ".profile", does not begin an
    // extension, and bytes that are not UTF-8 are turned away before lower-casing; the "."
    // returned then matches no row.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return ".";
    const std::string extension = name.substr(dot + 1);
    if (!is_valid_utf8(extension)) return ".";
    return "." + text::to_lower(extension);
}

// "my_first--novel.docx" gives "my first novel": a stretch between underscores or hyphens is a
// word, and empty stretches add no space. A name that is not UTF-8 gives an empty title.
std::string title_from_stem(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? (dot == 0 ? std::string() : name) : name.substr(0, dot);
    if (!is_valid_utf8(stem)) return {};
    std::string title;
    std::size_t start = 0;
    while (start <= stem.size()) {
        std::size_t end = stem.find_first_of("_-", start);
        if (end == std::string::npos) end = stem.size();
        if (end > start) {
            if (!title.empty()) title += ' ';
            title += stem.substr(start, end - start);
        }
        start = end + 1;
    }
    return std::string(text_helpers::trim_white_space(title));
}

// Returns the table's row or throws. Some known formats without a reader get advice on how to
// export them; other extensions get the list of readable ones.
const FileKind& kind_for(const std::string& extension) {
    for (const FileKind& kind : kinds())
        for (const std::string& e : kind.extensions)
            if (e == extension) return kind;
    auto advice = [](std::string_view text) { return import_error(localization::text(text)); };
    if (extension == ".doc")
        throw advice(QB_TEXT("Quenbar can't read Word's older .doc format. Open it in Word and use Save As → .docx, then "
                     "import that."));
    if (extension == ".pdf")
        throw advice(QB_TEXT("Quenbar can't read PDF. A PDF describes a printed page, so its text imports with broken line "
                     "breaks and hyphens. Export from whatever produced the PDF instead."));
    if (extension == ".pages")
        throw advice(QB_TEXT("Quenbar can't read Apple Pages. In Pages, use File → Export To → Word, then import the .docx."));
    if (extension == ".scriv")
        throw advice(QB_TEXT("Quenbar can't read a Scrivener project folder. In Scrivener, use File → Compile and choose "
                     ".docx, then import that."));
    throw import_error(localization::format("Quenbar doesn't recognise that file type. It reads {types}.",
                                            {{"types", readable_types()}}));
}

std::vector<uint8_t> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CoreError::io(localization::text(unreadable_file));
    // Closes the descriptor on each way out, the throws included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asked of the open descriptor, so the checks apply to the very file that is read, even if the
    // path is replaced meanwhile. Folders and devices are refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) throw CoreError::io(localization::text(unreadable_file));
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size > file_limit) throw import_error(size_message(size));
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    uint8_t buffer[1 << 16];
    // The file may grow after fstat, so reading stops one byte past the limit at the latest; that
    // extra byte tells a file that is too big from one exactly at the limit.
    while (bytes.size() <= file_limit) {
        const std::size_t want = std::min<std::size_t>(sizeof buffer, file_limit + 1 - bytes.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            throw CoreError::io(localization::text(unreadable_file));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (bytes.size() > file_limit) throw import_error(size_message(bytes.size()));
    return bytes;
}

// Readers other than the plain text one leave wrapped_source unset; its presence marks the draft
// as hard-wrapped in the review.
struct Read {
    ImportedText text;
    std::optional<std::string> wrapped_source;
};

// An exception from decoding or reading falls out of the try block to the single throw at the end,
// so damaged input gives the same message whatever the format.
Read run_reader(const FileKind& kind, std::span<const uint8_t> bytes) {
    try {
        switch (kind.reader) {
        case Reader::word: return {read_docx(bytes), std::nullopt};
        case Reader::open_document: return {read_odt(bytes), std::nullopt};
        case Reader::epub: return {read_epub(bytes), std::nullopt};
        case Reader::rich_text: return {rtf::read_rtf(bytes), std::nullopt};
        case Reader::markdown: return {read_markdown(decode_text(bytes)), std::nullopt};
        case Reader::plain_text: {
            PlainText plain = read_plain_text(decode_text(bytes));
            return {std::move(plain.text), std::move(plain.wrapped_source)};
        }
        }
    } catch (const std::exception&) {
        // The reader's own wording means nothing to the writer.
    }
    throw import_error(localization::format("That {format} file could not be read. It may be damaged or "
                                            "password-protected — try re-saving it from the app that made it.",
                                            {{"format", kind.described ? localization::text(kind.label) : std::string(kind.label)}}));
}

// The title the file itself gives wins over one made from its name.
std::shared_ptr<ImportDraft> make_draft(std::string name_title, Read read) {
    // Checked before the split, so input without text gives an error and no empty draft.
    if (read.text.blocks.empty()) throw import_error(localization::text("That file has no text in it."));
    split::ChapterSplit split = split::split_chapters(std::move(read.text.blocks), read.text.has_headings);
    // The document's own title comes first, then one the chapter split found, then the one passed
    // in.
    std::string title = read.text.title ? std::move(*read.text.title)
                        : split.title   ? std::move(*split.title)
                                        : std::move(name_title);
    return std::make_shared<ImportDraft>(DraftState{
        .title = std::move(title),
        .chapters = std::move(split.chapters),
        .notes = std::move(read.text.notes),
        .wrapped_source = std::move(read.wrapped_source),
        .detection_note = std::move(split.detection_note),
    });
}

}  // namespace

std::shared_ptr<ImportDraft> load_source(const ImportSource& source) {
    if (const auto* pasted = std::get_if<ImportSource::text>(&source.value)) {
        // Measured in UTF-16 units before line ends are normalised, and refused before any
        // parsing.
        const uint64_t length = text_helpers::utf16_length(pasted->text);
        if (length > paste_limit) throw import_error(review::too_large_text(length));
        PlainText plain = read_plain_text(text_helpers::normalize_newlines(pasted->text));
        // Pasted text has no file name, so the draft's title may stay empty; create_book then has
        // a fixed title to fall back on.
        return make_draft("", {std::move(plain.text), std::move(plain.wrapped_source)});
    }
    const std::string& path = std::get<ImportSource::file>(source.value).path;
    const std::string name = file_name(path);
    // The kind is settled first, so an unsupported type is refused without opening the file.
    const FileKind& kind = kind_for(extension_of(name));
    const std::vector<uint8_t> bytes = read_file(path);
    Read read = run_reader(kind, bytes);
    return make_draft(title_from_stem(name), std::move(read));
}

std::vector<ImportFormatInfo> source_kinds() {
    std::vector<ImportFormatInfo> infos;
    for (const FileKind& kind : kinds()) infos.push_back({kind.label, kind.extensions});
    return infos;
}

// Gives ".docx, .odt, .epub, .rtf, .md, .txt", the first extension of each row.
std::string readable_types() {
    std::string types;
    for (const FileKind& kind : kinds()) {
        if (!types.empty()) types += ", ";
        types += kind.extensions.front();
    }
    return types;
}

std::string intro_text() {
    return "Bring in a file or paste your text. Quenbar reads " + readable_types() +
           ", keeps your italics and scene breaks, and splits the chapters for you to check.";
}

std::string imported_message(uint32_t count) {
    return "Imported " + std::to_string(count) + (count == 1 ? " chapter." : " chapters.");
}

}  // namespace quenbar::import
