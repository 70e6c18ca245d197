/*
 * Builds a book's sync document straight from the database and returns its text paired with a
 * fingerprint. SQLite renders each row as one JSON object through object_expression, the rows are
 * parsed and gathered under the book and its collections, and the result is validated before it is
 * serialized. Nothing is returned for an unknown book, while unreadable or invalid content is
 * refused with a CoreError.
 */
#include "account/cloud/cloud_library.h"

#include "store/core_error.h"

namespace quenbar::cloud_library {

namespace {

using cloud_document::Collection;

const char* const unreadable = "This book contains unreadable sync data.";

const std::string& book_select() {
    static const std::string sql = "SELECT " + object_expression(cloud_document::book_columns()) +
                                   " FROM project WHERE id=?1";
    return sql;
}

// Statements sit in the order of cloud_document::collections(), which lets read_document use one
// index for both.
const std::string& collection_select(std::size_t index) {
    static const std::vector<std::string> sql = [] {
        std::vector<std::string> out;
        for (const Collection& c : cloud_document::collections())
            out.push_back("SELECT " + object_expression(c.columns) + " FROM " + c.table + " WHERE " + c.condition +
                          " ORDER BY id");
        return out;
    }();
    return sql[index];
}

}  // namespace

std::string object_expression(std::span<const cloud_document::Column> columns) {
    std::string sql = "json_object('id',id";
    for (const auto& column : columns) {
        sql += ",'";
        sql += column.key;
        sql += "',";
        // Columns that hold JSON text go through json(), otherwise json_object would embed them as
        // quoted strings instead of nested values.
        if (cloud_document::is_json_kind(column.kind)) {
            sql += "json(";
            sql += column.column;
            sql += ")";
        } else {
            sql += column.column;
        }
    }
    sql += ")";
    return sql;
}

nlohmann::json parse_document_text(const std::string& text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) throw CoreError::refused(unreadable);
    return value;
}

std::optional<std::pair<std::string, std::string>> read_document(store::Connection& connection,
                                                                  const std::string& book_id) {
    const auto row = store::read_one(connection, store::Cached{book_select()}, {book_id},
                                     [](const store::Row& r) { return r.text(0); });
    if (!row) return std::nullopt;
    nlohmann::json document = nlohmann::json::object();
    document["schema"] = 1;
    document["project"] = parse_document_text(*row);
    auto& project = document["project"];
    // A null plan is dropped so that the key is absent; write_document then leaves the plan column
    // of an existing row alone.
    if (project.is_object() && project.contains("revisionPlan") && project["revisionPlan"].is_null())
        project.erase("revisionPlan");
    const auto all = cloud_document::collections();
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto items = nlohmann::json::array();
        for (const auto& text : store::collect_rows(connection, store::Cached{collection_select(i)}, {book_id},
                                                    [](const store::Row& r) { return r.text(0); }))
            items.push_back(parse_document_text(text));
        document[all[i].key] = std::move(items);
    }
    if (const auto message = cloud_document::validate(document)) throw CoreError::refused(*message);
    // The fingerprint is taken from the very text returned, so the two must stay together.
    auto text = cloud_document::document_text(document);
    auto fingerprint = cloud_document::fingerprint(text);
    return std::make_pair(std::move(text), std::move(fingerprint));
}

}  // namespace quenbar::cloud_library
