/*
 * Opens a ZIP archive over the caller's bytes and inflates members looked up by exact name. One
 * libzip archive lives from constructor to destructor, and the count of inflated bytes carries
 * over from one read to the next, so earlier reads leave less room for later ones.
 */
#include "transfer/archive/zip_reader.h"

#include <memory>
#include <string>
#include <zip.h>

namespace quenbar::archive {
namespace {

constexpr std::size_t chunk_size = 64 * 1024;

std::string error_text(zip_error_t& error) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipReader::ZipReader(std::span<const uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) throw ReadFailure(error_text(error));
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        // A failed open leaves the source with this constructor, whose destructor will not run.
        zip_source_free(source);
        throw ReadFailure(error_text(error));
    }
    zip_error_fini(&error);
}

ZipReader::~ZipReader() {
    if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipReader::contains(std::string_view name) const {
    // The copy supplies the closing zero that libzip needs and a string_view may lack.
    return zip_name_locate(archive_, std::string(name).c_str(), 0) >= 0;
}

std::optional<std::string> ZipReader::read(std::string_view name) {
    const zip_int64_t index = zip_name_locate(archive_, std::string(name).c_str(), 0);
    if (index < 0) return std::nullopt;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive_, index, 0), &zip_fclose);
    if (!file) throw ReadFailure(zip_strerror(archive_));
    std::string out;
    uint64_t member = 0;
    char buffer[chunk_size];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) throw ReadFailure(zip_file_strerror(file.get()));
        if (got == 0) break;
        member += static_cast<uint64_t>(got);
        // Unlike `member`, this total never starts again: after two members of 70,000,000 bytes a
        // third may give at most 20,000,000, and reading a member twice counts it twice.
        inflated_ += static_cast<uint64_t>(got);
        if (member > member_limit || inflated_ > archive_limit) throw ReadFailure("the archive inflates past its limit");
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

}  // namespace quenbar::archive
