#pragma once
// The common start of the saving phases: a model over a new book of two chapters,
// in-memory preferences, and a second library handle that reads the disk.

#include <memory>
#include <string>

#include "selfcheck/MemoryDefaults.h"
#include "selfcheck/Smoke.h"

namespace smoke {

struct SmokeBook {
    SmokeBook(const std::string& path, LibraryModel::SaveDocument save, LibraryModel::OpenDocument open);

    quenbar::Document onDisk(const std::string& chapterId) { return disk->libraryChapterDocument(chapterId); }
    void saveBehind(const std::string& chapterId, const std::string& html);

    MemoryDefaults defaults;
    std::unique_ptr<LibraryModel> model;
    std::unique_ptr<quenbar::bindings::BookLibrary> disk;
    std::string c1, c2;
};

}  // namespace smoke
