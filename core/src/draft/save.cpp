/*
 * Turns an editor document or plain text into HTML and stores it as a chapter's content. Both
 * entry points take the library lock and end in save_chapter_content, where one transaction reads
 * the old summary, leaves the row alone if the HTML is the same, and otherwise writes the chapter,
 * touches its book, may take a version and records the words added. The connection's memo carries
 * the last saved HTML from one save to the next, which lets a later save see a change without
 * reading the stored text; it is refreshed after the commit.
 */
#include "draft/save.h"

#include <limits>

#include "text/blocks.h"
#include "text/document.h"
#include "text/editor_text.h"
#include "progress/stats.h"
#include "store/ids.h"
#include "draft/versions.h"
#include "shared/text_helpers.h"

namespace quenbar::store {
namespace {

int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t out;
    // Overflow with a negative b means the true result lies above the range, otherwise below it,
    // so the sign of b picks the limit.
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// Whether the chapter holds `html` already. The copy of this connection's last save
// answers only "changed", and only while nothing has touched the database since;
// "unchanged" is always the stored bytes' answer, so the copy can never hide an edit.
bool stored_html_equals(Connection& connection, const std::string& chapter_id, const std::string& html) {
    const auto& saved = connection.memo().saved_chapter;
    if (saved && saved->chapter_id == chapter_id && saved->data_version &&
        saved->data_version == connection.data_version() && saved->html != html)
        return false;
    return chapter_html(connection, chapter_id) == html;
}

// Called after the commit, so that the version noted includes it.
void remember_saved(Connection& connection, const std::string& chapter_id, const std::string& html) {
    auto& saved = connection.memo().saved_chapter;
    if (!saved) saved.emplace();
    // Cleared first and set last: should copying either string throw, the memo is left without a
    // version and stored_html_equals ignores it.
    saved->data_version.reset();
    saved->chapter_id = chapter_id;
    saved->html = html;
    saved->data_version = connection.data_version();
}

ChapterSummary save_and_summarize(Library& library, const std::string& chapter_id, const std::string& html,
                                  uint64_t words) {
    auto lock = library.lock();
    return save_chapter_content(lock.connection(), chapter_id, html, words, now_ms()).summary();
}

}  // namespace

void touch_project(Connection& connection, const std::string& book_id, int64_t now) {
    execute(connection, Cached{"UPDATE project SET updated_at = ?2 WHERE id = ?1"}, {book_id, now});
}

void write_chapter_content(Connection& connection, const ChapterSummaryRow& chapter, const std::string& html,
                           uint64_t word_count, int64_t now) {
    execute(connection, Cached{"UPDATE chapter SET content_html = ?2, word_count = ?3, updated_at = ?4 WHERE id = ?1"},
            {chapter.id, Param::borrowed(html), word_count, now});
    touch_project(connection, chapter.projectId, now);
}

ChapterSummaryRow save_chapter_content(Connection& connection, const std::string& chapter_id, const std::string& html,
                                       uint64_t word_count, int64_t now) {
    // Immediate takes SQLite's write lock at the start, so the summary and the HTML compared below
    // cannot be changed by another connection before the write.
    Transaction transaction(connection, Transaction::Kind::Immediate);
    ChapterSummaryRow chapter = chapter_summary(connection, chapter_id);
    if (stored_html_equals(connection, chapter_id, html)) {
        transaction.commit();
        remember_saved(connection, chapter_id, html);
        return chapter;
    }
    write_chapter_content(connection, chapter, html, word_count, now);
    // MAX over no rows still yields one row holding NULL, so the outer optional is dereferenced at
    // once and the inner one is empty for a chapter without versions.
    const auto newest =
        *read_one(connection, Cached{"SELECT MAX(created_at) FROM chapter_version WHERE chapter_id = ?1"}, {chapter_id},
                  [](const Row& row) { return row.optional_integer(0); });
    // With the newest version at 1,000,000, a save at 1,299,999 takes none and one at 1,300,000
    // does. This runs after the write, so the version holds the text just saved.
    if (!newest || saturating_sub(now, *newest) >= SNAPSHOT_INTERVAL_MS)
        snapshot_chapter_version(connection, chapter_id, now);
    // The summary still has the count from before the write. Going from 100 to 130 words adds 30;
    // going from 130 to 100 adds 0, where the unsigned subtraction would wrap.
    const uint64_t added = word_count > chapter.wordCount ? word_count - chapter.wordCount : 0;
    stats::record_saved_words(connection, chapter.projectId, added, now);
    transaction.commit();
    remember_saved(connection, chapter_id, html);
    // The row as it now stands: only these two of its summary columns were written.
    chapter.wordCount = word_count;
    chapter.updatedAtMs = now;
    return chapter;
}

std::vector<blocks::StyledBlock> plain_text_blocks(const std::string& text) {
    std::vector<blocks::StyledBlock> result;
    size_t start = 0;
    // For "a\n\nb" (size 4) the lines are 0-1, 2-2 and 3-4; start then becomes 5 and the loop
    // ends. After a final newline start equals the size, which gives one more empty line that is
    // skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = text_helpers::trim_white_space(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;

        blocks::StyledBlock block;
        // Tested before the heading, so a line that could pass as both becomes a scene break,
        // which carries no runs.
        if (blocks::is_scene_break(line)) {
            block.kind = blocks::StyledBlock::Kind::sceneBreak;
        } else if (auto heading = editor_text::heading_line(line)) {
            block.kind = blocks::StyledBlock::Kind::heading;
            block.level = heading->level;
            block.runs = blocks::merge_runs(editor_text::read_emphasis(heading->text, false));
        } else {
            block.runs = blocks::merge_runs(editor_text::read_emphasis(line, false));
        }
        result.push_back(std::move(block));
    }
    return result;
}

ChapterSummary library_save_document(Library& library, const std::string& chapter_id, const Document& document) {
    const std::string html = document::to_html(document);
    auto lock = library.lock();
    Connection& connection = lock.connection();
    // Counted under the lock because the paragraph counts belong to the connection's memo; the
    // HTML above needs no connection and is built before locking.
    const uint64_t words = connection.memo().paragraph_counts.count(document.blocks);
    return save_chapter_content(connection, chapter_id, html, words, now_ms()).summary();
}

ChapterSummary library_save_text(Library& library, const std::string& chapter_id, const std::string& text) {
    const auto blocks = plain_text_blocks(text);
    return save_and_summarize(library, chapter_id, blocks::to_html(blocks), editor_text::count_words(blocks));
}

}  // namespace quenbar::store
