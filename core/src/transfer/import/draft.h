#pragma once
// An imported text under chapter-break review. The app holds the draft while the
// writer joins, splits, renames and leaves out chapters; every change returns the
// review again. The draft has its own lock and never takes the library's.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "transfer/split.h"

namespace quenbar::import {

struct DraftState {
    std::string title;
    std::vector<split::ImportChapter> chapters;
    std::vector<std::string> notes;
    // The whole source, while the text looks hard-wrapped and was not yet rejoined.
    std::optional<std::string> wrapped_source;
    std::string detection_note;
};

class ImportDraft {
public:
    explicit ImportDraft(DraftState state) : state_(std::move(state)) {}

    DraftView review();
    DraftView join_chapter(uint32_t chapter);
    DraftView split_chapter(uint32_t chapter, uint32_t paragraph);
    DraftView rename_chapter(uint32_t chapter, const std::string& title);
    DraftView leave_out_chapter(uint32_t chapter);
    DraftView detect_chapters();
    DraftParagraphs paragraphs(uint32_t chapter);
    std::vector<DraftContent> chapters();

    // Runs `read` on the state under the draft's lock.
    template <class Read>
    auto read(Read read) {
        std::lock_guard guard(mutex_);
        return read(static_cast<const DraftState&>(state_));
    }

private:
    std::mutex mutex_;
    DraftState state_;
};

}  // namespace quenbar::import
