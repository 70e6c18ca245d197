#pragma once
// The phases of the self check, each on its own library file in the check folder.

#include <string>

#include <quenbar/records.h>

namespace smoke {

struct CoreRoundTrip {
    quenbar::ProjectSummary book;
    quenbar::ChapterSummary chapter;
    std::string text;
};

CoreRoundTrip checkCoreRoundTrip(const std::string& path);
std::string checkDocumentRoundTrip(const std::string& path);
// The default layouts and the reopened round-trip book; returns the number of layouts.
size_t checkStageLayouts(const std::string& roundTripPath, const std::string& bookId);
void checkShell(const std::string& path);
void checkEditing(const std::string& path);
void checkSavingWhileFailing(const std::string& path);
void checkReopening(const std::string& path);
// False when the page title could not be checked for want of a window server.
bool checkChapterList(const std::string& path);
bool checkPageTitle(const std::string& path);
// False when there is no window server to host them.
bool checkHostedEditor(const std::string& path);
bool checkWindowChrome();

}  // namespace smoke
