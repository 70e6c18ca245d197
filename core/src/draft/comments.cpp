/*
 * Reads and edits comments that exist only as marks inside chapter HTML. Listing copies the book's
 * chapters out under the library lock, then parses each one and gathers marks by id into items
 * with a quote, a note and a position. Deleting parses one chapter, strips the matching marks and
 * writes the HTML back, all in one transaction. A new comment is only built here as a mark with a
 * fresh id; nothing is stored until it is part of a chapter's text.
 */
#include "draft/comments.h"

#include <algorithm>
#include <unordered_map>

#include "text/document.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::comments {
namespace {

constexpr std::size_t kQuoteLength = 60;

// Marks without an id or with a blank note are left out of the list. delete_comment does not use
// this filter, so it can still remove a mark whose note is blank. The returned pointer refers into
// the mark.
const Mark::comment* listed_comment(const Mark& mark) {
    const auto* comment = std::get_if<Mark::comment>(&mark.value);
    if (comment == nullptr || comment->id.empty() || text_helpers::trim_white_space(comment->note).empty())
        return nullptr;
    return comment;
}

// The cut text is a prefix of the trimmed text, so comparing byte sizes is enough to tell whether
// anything was dropped.
std::string shortened(std::string_view quote) {
    const std::string_view trimmed = text_helpers::trim_white_space(quote);
    std::string out = text::first_chars(trimmed, kQuoteLength);
    if (out.size() < trimmed.size()) out += "…";
    return out;
}

// Positions are UTF-16 units counted from the start of the block. An item takes its note and span
// from the first run that carries the id, while its quote grows with each later one: a comment
// over "Hello " and a bold "world" has the span 0 to 6 and the quote "Hello world".
void collect(const Document& document, const store::ChapterTextRow& chapter, std::vector<CommentItem>& items) {
    // Item index by comment id, for this chapter only: the same id elsewhere is its own item.
    std::unordered_map<std::string, std::size_t> by_id;
    for (std::size_t block = 0; block < document.blocks.size(); ++block) {
        uint32_t start = 0;
        for (const auto& run : document.blocks[block].runs) {
            const uint32_t end = start + text_helpers::utf16_length(run.text);
            for (const auto& mark : run.marks) {
                const auto* comment = listed_comment(mark);
                if (comment == nullptr) continue;
                // The map stores the index the item is about to get. An index stays valid when the
                // vector grows, where a pointer might not.
                auto [it, added] = by_id.try_emplace(comment->id, items.size());
                if (added) {
                    items.push_back(CommentItem{.id = comment->id,
                                                .chapterId = chapter.id,
                                                .chapterTitle = chapter.title,
                                                .quote = "",
                                                .note = comment->note,
                                                .span = TextSpan{.block = static_cast<uint32_t>(block),
                                                                 .start = start,
                                                                 .end = end}});
                }
                items[it->second].quote += run.text;
            }
            start = end;
        }
    }
}

}  // namespace

CommentList list_comments(store::Library& library, const std::string& book_id, const std::optional<LiveChapter>& live) {
    std::vector<store::ChapterTextRow> chapters;
    {
        // The lock covers only the query; parsing works on the copied rows.
        auto lock = library.lock();
        chapters = store::chapter_texts(lock.connection(), book_id);
    }
    std::vector<CommentItem> items;
    for (const auto& chapter : chapters) {
        if (live && live->chapterId == chapter.id)
            collect(live->document, chapter, items);
        else
            collect(document::from_html(chapter.content_html), chapter, items);
    }
    // Quotes are shortened only now, because collect() appends to them run by run.
    for (auto& item : items) item.quote = shortened(item.quote);
    const std::size_t count = items.size();
    return CommentList{.countLabel = std::to_string(count) + " note" + (count == 1 ? "" : "s"),
                       .items = std::move(items)};
}

ChapterSummary delete_comment(store::Library& library, const std::string& chapter_id, const std::string& comment_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The chapter is read and rewritten within one transaction, so the new HTML is based on the
    // text it replaces.
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const store::ChapterSummaryRow chapter = store::chapter_summary(connection, chapter_id);
    Document document = document::from_html(store::chapter_html(connection, chapter_id));

    bool removed = false;
    for (auto& block : document.blocks) {
        for (auto& run : block.runs) {
            const auto kept = std::remove_if(run.marks.begin(), run.marks.end(), [&](const Mark& mark) {
                const auto* comment = std::get_if<Mark::comment>(&mark.value);
                // Ids are compared byte for byte, not by canonical equivalence.
                return comment != nullptr && comment->id.size() == comment_id.size() &&
                       std::equal(comment->id.begin(), comment->id.end(), comment_id.begin());
            });
            if (kept == run.marks.end()) continue;
            run.marks.erase(kept, run.marks.end());
            removed = true;
        }
    }
    // An unknown id changes nothing, so the chapter is not written and keeps its update time.
    if (removed) {
        // The words are unchanged, so the stored count stays.
        store::execute(connection,
                       "UPDATE chapter SET content_html = ?2, word_count = ?3, updated_at = ?4 WHERE id = ?1",
                       {chapter_id, document::to_html(document), chapter.wordCount, store::now_ms()});
    }
    // Read again after the update, so the summary reflects the new update time.
    ChapterSummary summary = store::chapter_summary(connection, chapter_id).summary();
    transaction.commit();
    return summary;
}

std::optional<Mark> comment_new(std::string_view note) {
    std::string_view trimmed = text_helpers::trim_white_space(note);
    if (trimmed.empty()) return std::nullopt;
    return Mark{Mark::comment{store::new_id(), std::string(trimmed)}};
}

}  // namespace quenbar::comments
