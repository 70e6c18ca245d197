#pragma once
// The self check's run: its fresh folder, the phases in order, and the one line
// it prints. It never returns into the normal start-up.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <quenbar/records.h>

namespace smoke {

// What the phases hand on to the summary line and to each other.
struct SmokeRun {
    QString folder;
    std::string path(const char* file) const;

    std::optional<quenbar::ProjectSummary> book;  // the core round trip's
    uint64_t words = 0;
    std::string text;
    std::string document;
    size_t stages = 0;
    std::optional<std::string> writersOpenBook;
    bool chapters = false;
    bool editor = false;
    bool windowChrome = false;

    std::string summaryLine() const;
};

using SmokePhase = std::function<void(SmokeRun&)>;

// Every phase of the check, in its order.
std::vector<SmokePhase> smokePhases();

// Runs the phases in a fresh folder of the temporary directory named after the
// process, prints the summary or the first failure and removes the folder; the exit status.
int runSmokeTest(const std::vector<SmokePhase>& phases, std::FILE* out = stdout);
int runSmokeTest();

// Without a window server (neither DISPLAY nor WAYLAND_DISPLAY) the check runs on the
// offscreen platform; called before the application exists.
void chooseOffscreenWithoutDisplay();

// The check folder: made fresh with mode 0700; an entry already there is refused.
QString makeCheckFolder(const QString& path);

}  // namespace smoke
