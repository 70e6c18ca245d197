/*
 * Forwards each call to the draft it is given and returns that draft's answer unchanged. Chapter
 * and paragraph numbers are not checked here, so one out of range reaches the draft as it came.
 */
#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

DraftView ImportDraft_review(objects::ImportDraft& self) { return self.review(); }

DraftView ImportDraft_join_chapter(objects::ImportDraft& self, uint32_t chapter) { return self.join_chapter(chapter); }

DraftView ImportDraft_split_chapter(objects::ImportDraft& self, uint32_t chapter, uint32_t paragraph) {
    return self.split_chapter(chapter, paragraph);
}

// The title is handed on as it came, empty or not, with no trimming here.
DraftView ImportDraft_rename_chapter(objects::ImportDraft& self, uint32_t chapter, std::string title) {
    return self.rename_chapter(chapter, title);
}

DraftView ImportDraft_leave_out_chapter(objects::ImportDraft& self, uint32_t chapter) {
    return self.leave_out_chapter(chapter);
}

DraftView ImportDraft_detect_chapters(objects::ImportDraft& self) { return self.detect_chapters(); }

DraftParagraphs ImportDraft_paragraphs(objects::ImportDraft& self, uint32_t chapter) { return self.paragraphs(chapter); }

std::vector<DraftContent> ImportDraft_chapters(objects::ImportDraft& self) { return self.chapters(); }

}  // namespace quenbar::entries
