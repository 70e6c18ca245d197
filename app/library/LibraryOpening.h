#pragma once
// Opens the library and reads its home record and the stage layouts on a thread of
// its own, started before the toolkit is up, so the two overlap; the model made later
// takes the result instead of opening the file and reading them again.

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class LibraryOpening {
public:
    struct Opened {
        std::shared_ptr<quenbar::bindings::BookLibrary> library;  // absent when the open failed
        std::exception_ptr openError;
        std::optional<quenbar::LibraryHome> home;  // absent when the read failed: the model reads again
        std::vector<quenbar::StageLayout> layouts;  // empty when the read failed: the model reads again
    };

    // Call once the instance lock is held, with the interface language fixed.
    static void start(const std::string& path);

    // The opening started for this path, waited for; empty when none was started
    // for it. A second call for the same path gives nothing.
    static std::optional<Opened> take(const std::string& path);
};
