/*
 * Makes the stored rows of one book match a sync document. The book row is upserted first, rows
 * that the document no longer lists are deleted, and then the listed items are upserted with the
 * same timestamp. The upsert statements are generated from the column lists of cloud_document and
 * kept for the run, and SQLite itself picks the values out of each item's JSON. Nothing here
 * starts a transaction, so undoing a partial write after a throw rests with the caller.
 */
#include "account/cloud/cloud_library.h"

#include <map>

#include "store/core_error.h"
#include "text/editor_text.h"
#include "text/html.h"
#include "store/ids.h"

namespace quenbar::cloud_library {

namespace {

using cloud_document::Collection;
using cloud_document::Kind;

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += ",";
        out += part;
    }
    return out;
}

// The statement text of one table; `collection` is null for the book row.
std::string build_upsert(const Collection* collection, bool with_plan) {
    std::vector<std::string> columns{"id"}, values{"json_extract(?1,'$.id')"}, updates;
    for (const auto& column : collection ? collection->columns : cloud_document::book_columns()) {
        // Leaving the column out of the statement keeps the stored plan; with it in, a missing key
        // would extract as NULL and overwrite the plan.
        if (column.kind == Kind::RevisionPlan && !with_plan) continue;
        columns.push_back(column.column);
        values.push_back(std::string("json_extract(?1,'$.") + column.key + "')");
        updates.push_back(std::string(column.column) + "=excluded." + column.column);
    }
    if (!collection) {
        columns.push_back("is_sample");
        values.push_back("?5");
        updates.push_back("is_sample=excluded.is_sample");
    }
    const std::string table = collection ? collection->table : "project";
    // project_id is added without an update entry, as is created_at below, so a conflict keeps the
    // value the row already has.
    if (collection && table != "chapter_thread_link") {
        columns.push_back("project_id");
        values.push_back("?2");
    }
    if (table == "chapter") {
        columns.push_back("word_count");
        values.push_back("?4");
        updates.push_back("word_count=excluded.word_count");
    }
    const bool created = collection ? collection->created_at : true;
    const bool updated = collection ? collection->updated_at : true;
    if (created) {
        columns.push_back("created_at");
        values.push_back("?3");
    }
    if (updated) {
        columns.push_back("updated_at");
        values.push_back("?3");
        updates.push_back("updated_at=excluded.updated_at");
    }
    // The statements share one list of five bindings, and the WHERE clause names ?2 to ?5 so that
    // each parameter exists even where no word count or sample flag is written. Binding a
    // parameter that a statement lacks is an error in SQLite.
    return "INSERT INTO " + table + " (" + joined(columns) + ") SELECT " + joined(values) +
           " WHERE ?2 IS NOT NULL AND ?3 IS NOT NULL AND ?4 IS NOT NULL AND ?5 IS NOT NULL\n"
           "        ON CONFLICT(id) DO UPDATE SET " +
           joined(updates);
}

// Only the book row, keyed by the empty name, has a variant without the plan; for a collection the
// flag is ignored.
const std::string& upsert_sql(const Collection* collection, bool with_plan) {
    static const std::map<std::pair<std::string, bool>, std::string> texts = [] {
        std::map<std::pair<std::string, bool>, std::string> out;
        out[{"", true}] = build_upsert(nullptr, true);
        out[{"", false}] = build_upsert(nullptr, false);
        for (const Collection& c : cloud_document::collections()) out[{c.key, true}] = build_upsert(&c, true);
        return out;
    }();
    return texts.at({collection ? collection->key : "", collection ? true : with_plan});
}

void upsert_row(store::Connection& connection, const Collection* collection, const nlohmann::json& item,
                const std::string& book_id, bool is_sample, int64_t now) {
    if (collection) {
        // ON CONFLICT(id) would otherwise rewrite a row of another book. The query gives no row
        // for a new id, false for a row that meets the collection's condition for this book, and
        // true for one that does not.
        const std::string check =
            std::string("SELECT NOT (") + collection->condition + ") FROM " + collection->table + " WHERE id=?2";
        const auto foreign = store::read_one(connection, store::Cached{check}, {book_id, item.at("id").get<std::string>()},
                                             [](const store::Row& row) { return row.flag(0); });
        if (foreign && *foreign) throw CoreError::refused("A synced item already belongs to a different book.");
    }
    int64_t words = 0;
    if (collection && std::string_view(collection->table) == "chapter")
        words = static_cast<int64_t>(editor_text::count_words(
            html::fragment_blocks(item.at("content").get_ref<const std::string&>(), false)));
    store::execute(connection, store::Cached{upsert_sql(collection, item.contains("revisionPlan"))},
                   {item.dump(), book_id, now, words, int64_t(is_sample ? 1 : 0)});
}

}  // namespace

void write_document(store::Connection& connection, const nlohmann::json& document, bool is_sample) {
    const int64_t now = store::now_ms();
    const auto& project = document.at("project");
    const std::string book_id = project.at("id").get<std::string>();
    upsert_row(connection, nullptr, project, book_id, is_sample, now);

    const auto all = cloud_document::collections();
    // Deletion walks the collections backwards and the upserts walk them forwards, so dropped rows
    // of later collections go before those of earlier ones.
    for (auto c = all.rbegin(); c != all.rend(); ++c) {
        auto ids = nlohmann::json::array();
        for (const auto& item : document.at(c->key)) ids.push_back(item.at("id"));
        // An empty collection binds [], for which NOT IN holds on every row, so all rows meeting
        // the condition are deleted.
        const std::string sql = std::string("DELETE FROM ") + c->table + " WHERE " + c->condition +
                                " AND id NOT IN (SELECT value FROM json_each(?2))";
        store::execute(connection, store::Cached{sql}, {book_id, ids.dump()});
    }
    // Cards may trade chapters; each chapter is named by one card at most.
    store::execute(connection,
                   store::Cached{"UPDATE outline_card SET chapter_id=NULL WHERE project_id=?1 AND chapter_id IS NOT NULL"},
                   {book_id});
    for (const Collection& c : all)
        for (const auto& item : document.at(c.key)) upsert_row(connection, &c, item, book_id, is_sample, now);
}

}  // namespace quenbar::cloud_library
