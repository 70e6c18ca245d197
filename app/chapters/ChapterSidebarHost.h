#pragma once
// What the chapter views need of the library model: its selection, its chapter
// operations and dialogs, the open continuity findings and the writing AI. The
// book workspace fills it in; an unset entry does nothing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <quenbar/records.h>

struct ChapterSidebarHost {
    std::function<std::optional<std::string>()> selectedChapterID = [] { return std::nullopt; };
    std::function<std::optional<std::string>()> openChapterID = [] { return std::nullopt; };
    std::function<void(const std::string&)> selectChapter = [](const std::string&) {};
    std::function<void()> addChapter = [] {};
    std::function<void(const quenbar::ChapterSummary&, const std::string&)> renameChapter =
        [](const quenbar::ChapterSummary&, const std::string&) {};
    // The library model's rename and delete confirmations.
    std::function<void(const quenbar::ChapterSummary&)> presentRename = [](const quenbar::ChapterSummary&) {};
    std::function<void(const quenbar::ChapterSummary&)> presentDelete = [](const quenbar::ChapterSummary&) {};
    // The number of open continuity findings of a chapter.
    std::function<size_t(const std::string&)> openFindings = [](const std::string&) { return size_t(0); };
    std::function<void(const std::string&)> showScreen = [](const std::string&) {};
    // The writing AI's configuration is ready for requests.
    std::function<bool()> writingReady = [] { return false; };
    std::function<bool()> flushPendingSave = [] { return true; };
    std::function<void()> showAISettings = [] {};
    // Presents the chapter-title suggestions sheet for a chapter.
    std::function<void(const quenbar::ChapterSummary&)> suggestTitles = [](const quenbar::ChapterSummary&) {};
};
