/*
 * Lists the installed scalable TrueType and CFF faces through fontconfig, in a sorted order that
 * fixes their numbers, and answers which face fits a family or draws a character. Matching goes to
 * fontconfig and is then checked against the family asked for, because fontconfig offers a nearest
 * face even when the family is absent. Character tests consult the listed character set first and
 * open the face in FreeType only when that agrees. File bytes are read on first need and kept for
 * the life of the database. The lists do not change after construction; one mutex guards matching,
 * another guards FreeType and its face cache, and a once flag guards the reading of each file.
 */
#include "transfer/export/pdf_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

#include "store/core_error.h"

namespace quenbar::export_::pdf {

namespace {

const char kNoFonts[] = "No fonts are available for PDF export.";
const char kUnreadable[] = "A system font could not be read.";

// Changes ASCII letters alone, so UTF-8 bytes of other scripts pass through and the result does
// not depend on the locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The metric-compatible stand-ins that fontconfig offers for the two office faces.
std::string_view alias_of(std::string_view family) {
    // Expects a lower-case name. Other families give an empty view, which callers must test for
    // before comparing.
    if (family == "times new roman") return "liberation serif";
    if (family == "courier new") return "liberation mono";
    return {};
}

bool generic(std::string_view family) {
    return family == "serif" || family == "sans-serif" || family == "monospace";
}

// `data` stays null when the read failed, and the spent flag keeps that outcome for later calls. A
// once_flag cannot be moved, hence the slots are held by pointer in a growing vector.
struct FileSlot {
    std::once_flag once;
    std::shared_ptr<const FontFileData> data;
};

struct CoverageFace {
    FT_Face face = nullptr;
    bool outlines = false;
};

}  // namespace

// `paths` and `files` run in parallel and are indexed by FontId::file. `charsets` owns a reference
// to each set and has exactly the faces of the database as keys.
struct FontDatabase::Impl {
    FcConfig* config = nullptr;
    std::vector<std::string> paths;
    // The transparent comparison lets match look a path up by string_view without building a
    // string.
    std::map<std::string, uint32_t, std::less<>> file_numbers;
    std::map<FontId, FcCharSet*> charsets;
    std::vector<std::unique_ptr<FileSlot>> files;

    mutable std::mutex match_mutex;
    mutable std::mutex ft_mutex;
    FT_Library ft = nullptr;
    mutable std::map<FontId, CoverageFace> coverage;

    // Faces must be closed before the library that made them. The members outlive this body, so
    // the font bytes the faces point into are still there while they close.
    ~Impl() {
        for (auto& [id, face] : coverage) {
            if (face.face) FT_Done_Face(face.face);
        }
        if (ft) FT_Done_FreeType(ft);
        for (auto& [id, set] : charsets) FcCharSetDestroy(set);
        if (config) FcConfigDestroy(config);
    }

    // Loads the face for coverage tests once; the face data stays alive with the database.
    const CoverageFace& coverage_face(const FontDatabase& db, FontId id) const {
        // The lock is held while the file is read, so two threads cannot open one face twice. It
        // is not recursive: callers must not hold it already. The returned reference outlasts the
        // lock because map entries stay put when others are added.
        std::lock_guard lock(ft_mutex);
        auto it = coverage.find(id);
        if (it != coverage.end()) return it->second;
        CoverageFace entry;
        // A face whose file cannot be read draws nothing: the choice moves past it.
        std::shared_ptr<const FontFileData> bytes;
        try {
            // This takes no FreeType lock of its own, so calling it under ours cannot deadlock.
            bytes = db.load_face_data(id);
        } catch (const CoreError&) {
            return coverage.emplace(id, entry).first->second;
        }
        // FreeType does not copy the bytes; they stay valid after `bytes` goes out of scope
        // because the file slot holds them too.
        if (FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(bytes->bytes.data()),
                               static_cast<FT_Long>(bytes->bytes.size()), static_cast<FT_Long>(id.index),
                               &entry.face) != 0) {
            entry.face = nullptr;
        } else {
            FT_ULong length = 0;
            // With a zero length the call merely reports the table's size, so success means the
            // table exists. A face that has neither table, such as a bitmap-only one, counts as
            // having no outlines.
            entry.outlines = FT_Load_Sfnt_Table(entry.face, TTAG_glyf, 0, nullptr, &length) == 0 ||
                             FT_Load_Sfnt_Table(entry.face, TTAG_CFF, 0, nullptr, &length) == 0;
        }
        return coverage.emplace(id, entry).first->second;
    }
};

FontDatabase::FontDatabase() : impl_(std::make_unique<Impl>()) {
    if (!FcInit()) throw CoreError::io(kNoFonts);
    impl_->config = FcInitLoadConfigAndFonts();
    // A throw from this constructor still destroys impl_, so whatever was set up by then is
    // released.
    if (!impl_->config || FT_Init_FreeType(&impl_->ft) != 0) throw CoreError::io(kNoFonts);

    // An empty pattern selects every face; the object set names the properties that the returned
    // patterns carry.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_CHARSET, FC_SCALABLE, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(impl_->config, all, fields);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(all);

    struct Listed {
        std::string path;
        uint32_t index;
        FcCharSet* charset;
    };
    std::vector<Listed> listed;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        FcBool scalable = FcFalse;
        FcChar8* format = nullptr;
        FcCharSet* charset = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetInteger(p, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
        if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
        std::string_view kind(reinterpret_cast<const char*>(format));
        // Only sfnt faces can be subset and embedded; named instances repeat their base face.
        if (kind != "TrueType" && kind != "CFF") continue;
        // The upper 16 bits of the index number a named instance: 0x10000 is instance 1 of face 0
        // and is skipped.
        if (index < 0 || (index >> 16) != 0) continue;
        if (FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) != FcResultMatch) charset = nullptr;
        // The copy takes a reference that survives the destruction of the font set. A face without
        // a character set gets an empty one, so draws answers false for it.
        listed.push_back({reinterpret_cast<const char*>(file), static_cast<uint32_t>(index),
                          charset ? FcCharSetCopy(charset) : FcCharSetCreate()});
    }
    if (set) FcFontSetDestroy(set);

    // A stable order makes two exports on one machine choose alike.
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return std::tie(a.path, a.index) < std::tie(b.path, b.index); });
    for (Listed& face : listed) {
        // A file gets its number when first met: faces 0 and 1 of a.ttc followed by b.ttf become
        // {0,0}, {0,1} and {1,0}.
        auto [it, added] = impl_->file_numbers.emplace(face.path, static_cast<uint32_t>(impl_->paths.size()));
        if (added) {
            impl_->paths.push_back(face.path);
            impl_->files.push_back(std::make_unique<FileSlot>());
        }
        FontId id{it->second, face.index};
        // A face listed twice is kept once; the map did not take the second character set, so it
        // is released here.
        if (!impl_->charsets.emplace(id, face.charset).second) {
            FcCharSetDestroy(face.charset);
            continue;
        }
        faces_.push_back(id);
    }
    if (faces_.empty()) throw CoreError::io(kNoFonts);
}

// Defined here because destroying impl_ needs the complete Impl.
FontDatabase::~FontDatabase() = default;

const FontDatabase& FontDatabase::instance() {
    static std::once_flag once;
    static std::unique_ptr<FontDatabase> database;
    static std::optional<CoreError> failure;
    // The CoreError is caught inside, so the flag counts as spent and later calls throw the stored
    // failure instead of scanning again.
    std::call_once(once, [] {
        try {
            database.reset(new FontDatabase());
        } catch (const CoreError& e) {
            failure = e;
        }
    });
    if (!database) throw *failure;
    return *database;
}

std::optional<FontId> FontDatabase::match(std::string_view family, bool bold, bool italic) const {
    std::string wanted = lower(family);
    std::lock_guard lock(impl_->match_mutex);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions, in this order, before a match is asked for.
    FcConfigSubstitute(impl_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(impl_->config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return std::nullopt;

    std::optional<FontId> answer;
    bool carries = generic(wanted);
    FcChar8* name = nullptr;
    // A face can carry several family names, so they are tried in turn. "Times New Roman" answered
    // by Liberation Serif is accepted through the alias, while "Georgia" answered by DejaVu Serif
    // is refused.
    for (int i = 0; !carries && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        std::string got = lower(reinterpret_cast<const char*>(name));
        carries = got == wanted || (!alias_of(wanted).empty() && got == alias_of(wanted));
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (carries && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        auto it = impl_->file_numbers.find(std::string_view(reinterpret_cast<const char*>(file)));
        if (it != impl_->file_numbers.end() && index >= 0) {
            // A named instance is reduced to its base face: 0x20001 becomes face 1. The lookup
            // below then lets through only faces the database listed.
            FontId id{it->second, static_cast<uint32_t>(index & 0xFFFF)};
            if (impl_->charsets.count(id)) answer = id;
        }
    }
    // `name` and `file` point into this pattern, so it is released after their last use.
    FcPatternDestroy(found);
    return answer;
}

bool FontDatabase::has_outlines(FontId face) const {
    return impl_->coverage_face(*this, face).outlines;
}

bool FontDatabase::draws(FontId face, char32_t c) const {
    auto it = impl_->charsets.find(face);
    // The character set check comes first because it needs no file; most faces are ruled out in a
    // full scan without being opened.
    if (it == impl_->charsets.end() || !FcCharSetHasChar(it->second, c)) return false;
    const CoverageFace& loaded = impl_->coverage_face(*this, face);
    if (!loaded.face || !loaded.outlines) return false;
    // Taken after coverage_face has returned, since that call locks the same mutex.
    std::lock_guard lock(impl_->ft_mutex);
    return FT_Get_Char_Index(loaded.face, c) != 0;
}

std::shared_ptr<const FontFileData> FontDatabase::load_face_data(FontId face) const {
    if (face.file >= impl_->files.size()) throw CoreError::io(kUnreadable);
    FileSlot& slot = *impl_->files[face.file];
    // Leaving the lambda early still spends the flag, so an unreadable file is not tried again and
    // later calls throw below.
    std::call_once(slot.once, [&] {
        std::ifstream in(impl_->paths[face.file], std::ios::binary);
        if (!in) return;
        auto data = std::make_shared<FontFileData>();
        data->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reaching the end of the file is not an error here, but an empty file counts as
        // unreadable.
        if (!in.bad() && !data->bytes.empty()) slot.data = std::move(data);
    });
    if (!slot.data) throw CoreError::io(kUnreadable);
    return slot.data;
}

// The view points into the database and lasts as long as it does; an unknown file number gives an
// empty view.
std::string_view FontDatabase::path(FontId face) const {
    return face.file < impl_->paths.size() ? std::string_view(impl_->paths[face.file]) : std::string_view();
}

}  // namespace quenbar::export_::pdf
