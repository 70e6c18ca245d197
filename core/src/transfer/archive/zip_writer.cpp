/*
 * Writes a new ZIP archive straight to an open file descriptor. The constructor wraps the
 * descriptor in a libzip source callback and opens an empty archive on it. add_file only registers
 * a member, whose bytes wait in contents_; finish has libzip compress the members and write them
 * through the callback. target_ carries the descriptor in and the errno of a failed write back out
 * to finish. A successful finish ends the archive, so no add_file may follow it; without one, the
 * destructor discards what was registered.
 */
#include "transfer/archive/zip_writer.h"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <system_error>

#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::archive {
namespace {

CoreError archive_error(const std::string& reason) {
    return CoreError::io(localization::format("Couldn't write the book ({reason}).", {{"reason", reason}}));
}

CoreError archive_error(zip_error_t* error) { return archive_error(zip_error_strerror(error)); }

// The archive library's view of the open file: a new, empty archive that is only
// ever written, at positions it asks for.
zip_int64_t file_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& target = *static_cast<ZipWriter::Target*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        // 0 means success, and for a read the end of the data. Nothing is staged: written bytes
        // are already in the file, so a commit has nothing left to do and a rollback does not take
        // them back. Closing the source leaves the descriptor open.
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Reports an empty file whatever the descriptor already holds.
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        zip_error_t error;
        // libzip is told only that writing failed; the precise cause travels in write_errno.
        zip_error_init_with_code(&error, ZIP_ER_WRITE);
        const zip_int64_t n = zip_error_to_data(&error, data, length);
        zip_error_fini(&error);
        return n;
    }
    case ZIP_SOURCE_WRITE: {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t left = length;
        // write may take fewer bytes than asked: if 60 of 100 go out, the next round sends the
        // other 40. A call interrupted by a signal is repeated.
        while (left > 0) {
            const ssize_t n = ::write(target.descriptor, bytes, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Saved at once, since later calls may change errno before finish looks at it.
                target.write_errno = errno;
                return -1;
            }
            bytes += n;
            left -= static_cast<zip_uint64_t>(n);
        }
        return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, nullptr);
        if (!args || ::lseek(target.descriptor, args->offset, args->whence) < 0) {
            // The arguments are null when libzip passes too small a block; no system call ran
            // then, so errno would say nothing.
            target.write_errno = args ? errno : EINVAL;
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        // Moving by 0 from the current position changes nothing and returns that position.
        const off_t at = ::lseek(target.descriptor, 0, SEEK_CUR);
        if (at < 0) target.write_errno = errno;
        return at;
    }
    case ZIP_SOURCE_SUPPORTS:
        // Tells libzip which commands it may send; -1 ends the argument list.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                                              ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                                              ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
        return -1;
    }
}

}  // namespace

ZipWriter::ZipWriter(int descriptor) : target_{descriptor, 0} {
    zip_error_t error;
    zip_error_init(&error);
    // libzip keeps this pointer and hands it to each callback, so target_ must stay at its address
    // while the archive is open.
    zip_source_t* source = zip_source_function_create(file_source, &target_, &error);
    if (source) archive_ = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive_) {
        if (source) zip_source_free(source);
        const CoreError failure = archive_error(&error);
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter() {
    if (archive_) zip_discard(archive_);
}

void ZipWriter::add_file(std::string_view name, std::string bytes, Method method) {
    // The source only points at these bytes, which are read in finish, so elements of contents_
    // must not move as more files are added.
    const std::string& held = contents_.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(archive_, held.data(), held.size(), 0);
    if (!source) throw archive_error(zip_get_error(archive_));
    const zip_int64_t index = zip_file_add(archive_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Until zip_file_add succeeds the source is still ours to free; afterwards the archive
        // owns it.
        zip_source_free(source);
        throw archive_error(zip_get_error(archive_));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // DOS date 0x0021 is 1980-01-01, the earliest a ZIP entry can carry; time 0 is midnight.
    if (zip_set_file_compression(archive_, entry, method == Method::stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_dostime(archive_, entry, 0, 0x21, 0) < 0 ||
        zip_file_set_external_attributes(archive_, entry, 0, ZIP_OPSYS_DOS, 0) < 0)
        throw archive_error(zip_get_error(archive_));
}

void ZipWriter::finish() {
    if (zip_close(archive_) == 0) {
        // zip_close has freed the archive, so the pointer is cleared to keep the destructor from
        // discarding it again. Only now can the held bytes go.
        archive_ = nullptr;
        contents_.clear();
        return;
    }
    // The saved errno comes first because it names the cause, such as a full disk, where libzip
    // knows only a write error. The archive is still open and is left to the destructor.
    if (target_.write_errno != 0) throw error_from_io(std::error_code(target_.write_errno, std::system_category()));
    throw archive_error(zip_get_error(archive_));
}

}  // namespace quenbar::archive
