#pragma once
// Comments live as comment marks on chapter text; this makes one, lists them for
// the book and takes one off a chapter.

#include <optional>
#include <string>
#include <string_view>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::comments {

// The mark for a new comment, or nothing when the note is blank.
std::optional<Mark> comment_new(std::string_view note);

// Every listed comment of the book, chapter by chapter; the live chapter's document
// stands in for that chapter's stored text.
CommentList list_comments(store::Library& library, const std::string& book_id, const std::optional<LiveChapter>& live);

// Removes every mark of the comment from the chapter; the words stay.
ChapterSummary delete_comment(store::Library& library, const std::string& chapter_id, const std::string& comment_id);

}  // namespace quenbar::comments
