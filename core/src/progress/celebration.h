#pragma once
// What the app shows when a chapter is marked final: a headline, a line about the
// chapter, three figures and a ready-made post to share the news.

#include <string>

#include <quenbar/records.h>

namespace quenbar::celebration {

// Reads no storage and never fails.
Celebration chapter_complete(Milestone milestone, const ChapterSummary& chapter, const std::string& book_title);

}  // namespace quenbar::celebration
