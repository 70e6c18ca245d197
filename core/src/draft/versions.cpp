/*
 * Keeps copies of a chapter's stored HTML and word count, lists them, and puts one back.
 * snapshot_chapter_version and list_chapter_versions work on a connection whose lock the caller
 * holds; the history functions take the lock themselves and, where they write, wrap the steps in
 * one transaction. Newest first means by creation time and then by rowid, an order shared by the
 * comparison, the pruning and the list. HTML is parsed into a document after the lock is released.
 */
#include "draft/versions.h"

#include "localization/compact_count.h"
#include "text/document.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/save.h"
#include "localization/localization.h"

namespace quenbar::store {
namespace {

// A negative stored count reads as 0 instead of turning into a huge unsigned number.
uint64_t stored_words(int64_t value) { return value < 0 ? 0 : static_cast<uint64_t>(value); }

}  // namespace

std::optional<std::string> snapshot_chapter_version(Connection& connection, const std::string& chapter_id, int64_t now) {
    const std::string html = chapter_html(connection, chapter_id);
    // Two versions can share a millisecond; rowid then puts the later insert first.
    const auto newest = read_one(
        connection, "SELECT content_html FROM chapter_version WHERE chapter_id = ?1 ORDER BY created_at DESC, rowid DESC LIMIT 1",
        {chapter_id}, text_column);
    if (newest && *newest == html) return std::nullopt;
    std::string id = new_id();
    // Text and word count are copied from the chapter row inside the database, so the pair stays
    // as it was stored. A caller that wants new text kept must write the chapter first.
    execute(connection,
            "INSERT INTO chapter_version (id, chapter_id, content_html, word_count, created_at)\n"
            "SELECT ?1, id, content_html, word_count, ?3 FROM chapter WHERE id = ?2",
            {id, chapter_id, now});
    // LIMIT -1 means no limit in SQLite, so OFFSET 50 skips the 50 newest and the rest are
    // deleted. A chapter with 50 versions that gets another loses its oldest here.
    execute(connection,
            "DELETE FROM chapter_version WHERE id IN (SELECT id FROM chapter_version WHERE chapter_id = ?1\n"
            "ORDER BY created_at DESC, rowid DESC LIMIT -1 OFFSET ?2)",
            {chapter_id, MAX_VERSIONS_PER_CHAPTER});
    return id;
}

std::vector<VersionSummary> list_chapter_versions(Connection& connection, const std::string& chapter_id) {
    chapter_summary(connection, chapter_id);
    auto rows = collect_rows(connection,
                             "SELECT id, word_count, created_at FROM chapter_version WHERE chapter_id = ?1\n"
                             "ORDER BY created_at DESC, rowid DESC",
                             {chapter_id},
                             [](const Row& row) { return std::tuple(row.text(0), row.integer(1), row.integer(2)); });
    std::vector<VersionSummary> versions;
    versions.reserve(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        auto& [id, words, created] = rows[k];
        const uint64_t count = stored_words(words);
        // Three rows are labelled "Latest snapshot", "Version 2" and "Version 1". The number is a
        // place among the rows still kept, not a stored name, so once pruning starts the same
        // version moves to a lower number.
        versions.push_back(VersionSummary{
            .id = std::move(id),
            .chapterId = chapter_id,
            .wordCount = count,
            .createdAtMs = created,
            .label = k == 0 ? "Latest snapshot" : "Version " + std::to_string(rows.size() - k),
            .wordsLabel = localization::compact_count(count) + " words",
        });
    }
    return versions;
}

void history_create_version(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    Transaction transaction(lock.connection(), Transaction::Kind::Deferred);
    snapshot_chapter_version(lock.connection(), chapter_id, now_ms());
    transaction.commit();
}

std::optional<VersionSummary> history_save_and_list(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    Transaction transaction(lock.connection(), Transaction::Kind::Deferred);
    std::optional<VersionSummary> newest;
    // An id means a row was just inserted, so the list has a front. When the text equals the
    // newest version nothing is inserted and the caller gets none.
    if (snapshot_chapter_version(lock.connection(), chapter_id, now_ms()))
        newest = list_chapter_versions(lock.connection(), chapter_id).front();
    transaction.commit();
    return newest;
}

std::vector<VersionSummary> history_chapter_versions(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    return list_chapter_versions(lock.connection(), chapter_id);
}

Document history_version_document(Library& library, const std::string& version_id) {
    std::optional<std::string> html;
    {
        // This scope ends the lock before the HTML is parsed, so a long version does not hold up
        // other users of the library.
        auto lock = library.lock();
        html = read_one(lock.connection(), "SELECT content_html FROM chapter_version WHERE id = ?1", {version_id},
                        text_column);
    }
    if (!html) throw CoreError::not_found("Snapshot not found");
    return document::from_html(*html);
}

RestoreOutcome history_restore(Library& library, const std::string& chapter_id, const std::string& version_id) {
    ChapterSummary summary;
    std::string html;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        Transaction transaction(connection, Transaction::Kind::Deferred);
        // Both ids must match, so a version of another chapter is refused. Its text is read into
        // memory before the snapshot below, whose pruning may delete this very row.
        auto version = read_one(connection,
                                "SELECT content_html, word_count FROM chapter_version WHERE id = ?1 AND chapter_id = ?2",
                                {version_id, chapter_id},
                                [](const Row& row) { return std::pair(row.text(0), stored_words(row.integer(1))); });
        if (!version) throw CoreError::not_found("Snapshot not found in this chapter");
        const int64_t now = now_ms();
        // Keeps the text about to be replaced, unless the newest version already holds it, so a
        // restore can itself be undone.
        snapshot_chapter_version(connection, chapter_id, now);
        // Written directly and not through save_chapter_content, so the restored words are not
        // recorded as progress.
        write_chapter_content(connection, chapter_summary(connection, chapter_id), version->first, version->second, now);
        summary = chapter_summary(connection, chapter_id).summary();
        transaction.commit();
        html = std::move(version->first);
    }
    return RestoreOutcome{.chapter = std::move(summary), .document = document::from_html(html)};
}

}  // namespace quenbar::store
