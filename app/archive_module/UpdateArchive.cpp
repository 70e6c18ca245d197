/*
 * Unpacks an archive into a folder in two passes over the same file. The first pass reads the
 * headers and judges the entries by kind and path; the second opens the archive anew, makes
 * folders and streams file data to disk. Both passes run through walk(), whose callback ends the
 * pass by returning false. A failure in the second pass ends the install there, with the entries
 * before it already in place.
 */
#include "archive_module/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;

Reader open(const QString& path) {
    Reader reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    // The archive is read in blocks of 64 KiB. On failure the local reader frees its handle on
    // return, and the caller gets a null one to test.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        return Reader(nullptr, &archive_read_free);
    return reader;
}

// The entry's path relative to the prefix, or empty when it may not be installed.
QString safePath(archive_entry* entry) {
    // The UTF-8 form is null when the stored name cannot be converted, so the name as stored is
    // the fallback.
    const char* raw = archive_entry_pathname_utf8(entry);
    if (!raw) raw = archive_entry_pathname(entry);
    if (!raw) return {};
    const QString path = QString::fromUtf8(raw);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) return {};
    QStringList parts;
    // Empty and "." parts are dropped, so "./bin//app" gives "bin/app", while "a/../b" is refused
    // outright rather than resolved. A lone "./" leaves no parts and so also counts as refused.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) return {};
        if (part != QLatin1String(".")) parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

bool installable(archive_entry* entry) {
    // Links are ruled out before the type is read, because a hard link can carry the type of a
    // regular file.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return false;
    const mode_t type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR;
}

// Runs `each` for every entry; false on a read error or when `each` says stop.
bool walk(const QString& archivePath, const std::function<bool(archive*, archive_entry*)>& each) {
    Reader reader = open(archivePath);
    if (!reader) return false;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) return true;
        // Anything but ARCHIVE_OK ends the walk, so an entry read with a mere warning fails it
        // too.
        if (status != ARCHIVE_OK || !each(reader.get(), entry)) return false;
    }
}

bool writeFile(archive* reader, archive_entry* entry, const QString& target) {
    // The data goes to a neighbouring file that is renamed at the end, so the target holds its old
    // content until the new one is complete.
    const QString partial = target + QStringLiteral(".partial");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 written = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) break;
        // Blocks must follow each other without gaps. After 10240 bytes the next offset has to be
        // 10240; a sparse file that skips ahead is refused instead of being written with its hole
        // closed up.
        if (status != ARCHIVE_OK || offset != written ||
            out.write(static_cast<const char*>(block), qint64(size)) != qint64(size)) {
            out.remove();
            return false;
        }
        written += qint64(size);
    }
    // Owner and group may read and run what the archive marks runnable; nothing more.
    const bool runnable = archive_entry_perm(entry) & 0111;
    // The mode becomes 0644, or 0755 when the archive sets any execute bit. An entry marked 0700
    // therefore ends as 0755.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther;
    if (runnable) permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Flushing here brings out a late write error, such as a full disk, while the old target is
    // still untouched.
    if (!out.flush() || !out.setPermissions(permissions)) {
        out.remove();
        return false;
    }
    out.close();
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

}  // namespace

extern "C" Q_DECL_EXPORT bool quenbar_archive_install(const QString& archivePath, const QString& prefix) {
    // Every entry is judged before the first file is touched.
    bool any = false;
    const bool sound = walk(archivePath, [&any](archive*, archive_entry* entry) {
        if (!installable(entry) || safePath(entry).isEmpty()) return false;
        any = true;
        return true;
    });
    // An archive without entries walks cleanly to its end, so `any` is needed to make it fail.
    if (!sound || !any) return false;
    const QDir root(prefix);
    return walk(archivePath, [&root](archive* reader, archive_entry* entry) {
        const QString relative = safePath(entry);
        const QString target = root.filePath(relative);
        if (archive_entry_filetype(entry) == AE_IFDIR) return root.mkpath(relative);
        // A file may come before its folder's own entry, or have none, so the parent is made here.
        // For "bin/app" that is "bin"; for "app" it is ".", the prefix itself.
        if (!root.mkpath(QFileInfo(relative).path())) return false;
        // A folder may not be replaced by a file, nor a link followed out of the prefix.
        const QFileInfo existing(target);
        if (existing.isSymLink() || existing.isDir()) return false;
        return writeFile(reader, entry, target);
    });
}
