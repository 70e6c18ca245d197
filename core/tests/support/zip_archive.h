/*
 * Builds a ZIP archive as a byte vector and can afterwards overwrite the sizes its headers
 * declare. make_zip has libzip write into a memory buffer and then reads that buffer back. Members
 * given as a count of zeros come from a callback, so they are never held in memory in full.
 */
#pragma once
// ZIP packages made in memory for the import tests, with libzip.

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <zip.h>

namespace quenbar::testing {

struct ZipMember {
    std::string name;
    std::string data;
    // Inflates to this many zero bytes instead of `data`.
    uint64_t zeros = 0;
    const char* password = nullptr;
};

namespace detail {

// Made by make_zip and deleted by zero_source on ZIP_SOURCE_FREE.
struct Zeros {
    uint64_t left;
};

// libzip drives this by command. Opening does not reset the count, so the zeros can be read
// through once.
inline zip_int64_t zero_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* zeros = static_cast<Zeros*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: return 0;
    case ZIP_SOURCE_READ: {
        // With 10 left and a length of 8, the reads give 8, then 2, then 0, which means the end of
        // the data.
        const zip_uint64_t n = std::min<zip_uint64_t>(length, zeros->left);
        std::memset(data, 0, n);
        zeros->left -= n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        // No field is marked valid, so the length stays undeclared and shows itself by reading to
        // the end.
        zip_stat_init(st);
        return sizeof(*st);
    }
    case ZIP_SOURCE_FREE: delete zeros; return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list is variadic and ends at -1.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default: return -1;
    }
}

}  // namespace detail

inline std::vector<uint8_t> make_zip(const std::vector<ZipMember>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the target; this extra one keeps the buffer
    // alive for reading back, until zip_source_free drops it.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open_from_source");
    for (const ZipMember& member : members) {
        zip_source_t* source =
            member.zeros > 0
                ? zip_source_function(archive, &detail::zero_source, new detail::Zeros{member.zeros})
                : zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) throw std::runtime_error("zip_file_add");
        zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 1);
        if (member.password) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, member.password);
    }
    // The member data is read and compressed here, so the members must still be alive at this
    // call.
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

// Writes `size` into every uncompressed-size field of the archive's headers, so the
// archive claims its members are that small.
inline void declare_size(std::vector<uint8_t>& bytes, uint32_t size) {
    // Lowest byte first, as ZIP stores its numbers: 258 becomes 2, 1, 0, 0.
    auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(size >> (8 * i));
    };
    // The furthest byte written is i + 27, which this bound keeps inside the vector.
    for (std::size_t i = 0; i + 30 < bytes.size(); ++i) {
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 3 && bytes[i + 3] == 4) put(i + 22);
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) put(i + 24);
    }
}

}  // namespace quenbar::testing
