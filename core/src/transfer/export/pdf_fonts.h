#pragma once
// The system font database of the PDF engine: fontconfig lists and matches the
// installed faces once per process, and each face's file is read once and shared
// by every export after that.

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::export_::pdf {

// One face of the database: its file's number in the database and its index in that file.
struct FontId {
    uint32_t file = 0;
    uint32_t index = 0;
    auto operator<=>(const FontId&) const = default;
};

// The bytes of one font file, read once and never copied.
struct FontFileData {
    std::string bytes;
};

class FontDatabase {
public:
    // Built on first use; throws Io "No fonts are available for PDF export." when empty.
    static const FontDatabase& instance();

    // The closest face of `family` in the style, counted as found only when the match
    // carries that family or its metric-compatible alias; a generic family takes any.
    std::optional<FontId> match(std::string_view family, bool bold, bool italic) const;

    // Every face in database order.
    const std::vector<FontId>& faces() const { return faces_; }

    // Whether the face draws `c` with an outline glyph; colour-bitmap faces never do.
    bool draws(FontId face, char32_t c) const;
    // Whether the face has glyf or CFF outlines at all.
    bool has_outlines(FontId face) const;

    // The face's file data, read once per process; throws Io "A system font could not be
    // read." when unreadable.
    std::shared_ptr<const FontFileData> load_face_data(FontId face) const;

    std::string_view path(FontId face) const;

    struct Impl;
    ~FontDatabase();

private:
    FontDatabase();
    std::unique_ptr<Impl> impl_;
    std::vector<FontId> faces_;
};

}  // namespace quenbar::export_::pdf
