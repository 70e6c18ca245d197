/*
 * Finds, inflates and replaces members of a ZIP archive that stays in the caller's memory. The
 * constructor opens one read-only libzip archive over the bytes, and find turns a part name into
 * the index that read takes. rewrite leaves that archive alone: it opens a second, editable one
 * over the same bytes, registers each part, lets zip_close write the result into the memory source
 * and reads it back from there. libzip failures surface as ReadFailure.
 */
#include "transfer/archive/zip_package.h"

#include <memory>
#include <zip.h>

namespace quenbar::archive {
namespace {

constexpr std::size_t chunk_size = 64 * 1024;
// 1980-01-01 00:00 in DOS form.
constexpr zip_uint16_t dos_time = 0, dos_date = (0 << 9) | (1 << 5) | 1;

// The message belongs to the error object, so it is copied before zip_error_fini releases it.
std::string error_text(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// On success the archive takes over the source; on failure the source stays with the caller.
zip* open_buffer(zip_source_t* source, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    zip* archive = zip_open_from_source(source, flags, &error);
    if (archive == nullptr) throw ReadFailure(error_text(error));
    zip_error_fini(&error);
    return archive;
}

// With free_data 0 libzip neither copies nor frees the data, which must stay in place as long as
// the source is used.
zip_source_t* buffer_source(const void* data, std::size_t size, int free_data) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, free_data, &error);
    if (source == nullptr) throw ReadFailure(error_text(error));
    zip_error_fini(&error);
    return source;
}

// Only A to Z change, so the bytes of UTF-8 sequences compare exactly, whatever the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_part_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

ZipPackage::ZipPackage(std::span<const uint8_t> bytes) : bytes_(bytes) {
    zip_source_t* source = buffer_source(bytes.data(), bytes.size(), 0);
    try {
        archive_ = open_buffer(source, ZIP_RDONLY);
    } catch (...) {
        // The destructor does not run when a constructor throws, and no archive took over the
        // source, so it is freed here.
        zip_source_free(source);
        throw;
    }
}

ZipPackage::~ZipPackage() {
    if (archive_ != nullptr) zip_discard(archive_);
}

std::optional<uint64_t> ZipPackage::find(std::string_view name) const {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        if (entry != nullptr && same_part_name(entry, name)) return static_cast<uint64_t>(i);
    }
    return std::nullopt;
}

std::string ZipPackage::read(uint64_t index) {
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive_, index, 0), &zip_fclose);
    if (!file) throw ReadFailure(zip_strerror(archive_));
    std::string out;
    char buffer[chunk_size];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) throw ReadFailure(zip_file_strerror(file.get()));
        if (got == 0) break;
        // Checked before the append, so `out` never grows past the limit: exactly 80,000,000 bytes
        // pass, one more throws.
        if (out.size() + static_cast<uint64_t>(got) > member_limit) throw MemberTooLarge("the member inflates past its limit");
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

std::string ZipPackage::rewrite(const std::vector<std::pair<std::string, std::string>>& parts) {
    // The copy is edited in place: libzip writes every member it was not told to
    // change from its stored, still compressed bytes.
    zip_source_t* target = buffer_source(bytes_.data(), bytes_.size(), 0);
    // zip_close gives up the archive's reference to the source; this second one keeps the new
    // bytes readable afterwards.
    zip_source_keep(target);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, &zip_source_free);
    zip* copy = open_buffer(target, 0);
    std::vector<std::string> held;
    // libzip holds pointers into these strings until zip_close. Without the reserve, growth could
    // move a short string, whose characters lie inside the object, and leave its pointer dangling.
    held.reserve(parts.size());
    auto fail = [&]() -> ReadFailure {
        std::string text = zip_strerror(copy);
        zip_discard(copy);
        return ReadFailure(text);
    };
    for (const auto& [name, text] : parts) {
        held.push_back(text);
        zip_source_t* data = zip_source_buffer(copy, held.back().data(), held.back().size(), 0);
        if (data == nullptr) throw fail();
        zip_int64_t index = -1;
        // Counted afresh for each part, so a part added earlier in the loop is found too, and a
        // later part of the same name replaces it.
        const zip_int64_t count = zip_get_num_entries(copy, 0);
        for (zip_int64_t i = 0; i < count && index < 0; ++i) {
            const char* entry = zip_get_name(copy, static_cast<zip_uint64_t>(i), 0);
            if (entry != nullptr && same_part_name(entry, name)) index = i;
        }
        if (index >= 0) {
            if (zip_file_replace(copy, static_cast<zip_uint64_t>(index), data, 0) < 0) {
                // A source belongs to the archive only once replace or add succeeds; until then it
                // is freed by hand. The failures further down must not free it.
                zip_source_free(data);
                throw fail();
            }
        } else {
            index = zip_file_add(copy, name.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                throw fail();
            }
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(copy, at, ZIP_CM_DEFLATE, 0) < 0 ||
            zip_file_set_dostime(copy, at, dos_time, dos_date, 0) < 0)
            throw fail();
    }
    // The parts are compressed and written here. A failed close leaves the archive open, so fail
    // can still read its error and discard it.
    if (zip_close(copy) < 0) throw fail();
    if (zip_source_open(target) < 0) throw ReadFailure(zip_error_strerror(zip_source_error(target)));
    std::string out;
    char buffer[chunk_size];
    for (;;) {
        const zip_int64_t got = zip_source_read(target, buffer, sizeof buffer);
        if (got < 0) {
            zip_source_close(target);
            throw ReadFailure(zip_error_strerror(zip_source_error(target)));
        }
        if (got == 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    zip_source_close(target);
    return out;
}

}  // namespace quenbar::archive
