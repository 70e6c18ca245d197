/*
 * Turns a chosen output path into the real location it names and checks a path against the files
 * of the open library.
 */
#include "store/output_path.h"

#include <filesystem>

#include <sqlite3.h>

#include "store/core_error.h"
#include "store/location.h"
#include "localization/localization.h"

namespace quenbar::export_ {

namespace fs = std::filesystem;

std::string resolve_output_path(const std::string& path) {
    std::error_code error;
    if (fs::exists(fs::status(path, error))) {
        const fs::path canonical = fs::canonical(path, error);
        if (error) throw error_from_io(error);
        return canonical.string();
    }
    if (path.empty()) throw error_from_io(std::make_error_code(std::errc::no_such_file_or_directory));
    const fs::path absolute = fs::absolute(path, error);
    if (error) throw error_from_io(error);
    // A new path that ends in a slash, such as "/a/b/", has no file name and is refused here.
    if (!absolute.has_parent_path() || !absolute.has_filename())
        throw CoreError::io(localization::text("Choose a file in a folder."));
    // The folder must exist. If "/link" points to "/data", then "/link/new.txt" becomes
    // "/data/new.txt".
    const fs::path folder = fs::canonical(absolute.parent_path(), error);
    if (error) throw error_from_io(error);
    return (folder / absolute.filename()).string();
}

void check_output_beside_library(store::Connection& connection, const std::string& path) {
    const char* library_file = sqlite3_db_filename(connection.handle(), "main");
    if (!library_file || !*library_file) return;
    location::check_output_path(path, library_file);
    // Writing deletes and recreates the partial sibling first, so that name must not hit a library
    // file either.
    location::check_output_path(location::partial_path(path), library_file);
}

}  // namespace quenbar::export_
