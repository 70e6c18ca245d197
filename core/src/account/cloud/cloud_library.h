#pragma once
// The library's side of online book copies: a book read as a cloud document and
// written back from one, the per-book link to the online copy, and the operations
// the account sync drives. Each operation checks the state the caller saw inside
// one write transaction and refuses, changing nothing, when it moved.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "account/cloud/cloud_document.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::cloud_library {

// "json_object('id',id,'key',column,…)" for one row of a column table.
std::string object_expression(std::span<const cloud_document::Column> columns);
// Exactly one JSON value, else a refusal.
nlohmann::json parse_document_text(const std::string& text);

// The book's document text and fingerprint; none without such a book. Runs inside
// the caller's transaction.
std::optional<std::pair<std::string, std::string>> read_document(store::Connection& connection,
                                                                  const std::string& book_id);
// Makes the book's rows equal to a checked document. Runs inside the caller's transaction.
void write_document(store::Connection& connection, const nlohmann::json& document, bool is_sample);

struct StoredLink {
    std::string revision;
    std::string fingerprint;
};
std::optional<StoredLink> link_for_book(store::Connection& connection, const std::string& book_id,
                                        const std::string& account_id);
void save_link(store::Connection& connection, const std::string& account_id, const std::string& book_id,
               const std::string& revision, const std::string& fingerprint);

// A copy of a checked document under fresh ids, every reference renamed with it.
nlohmann::json renamed_copy(const nlohmann::json& document);

std::vector<CloudBookLink> cloud_links(store::Library& library, const std::string& account_id);
std::optional<CloudSnapshot> cloud_snapshot(store::Library& library, const std::string& book_id);
void acknowledge_upload(store::Library& library, const std::string& account_id, const std::string& book_id,
                        const std::optional<std::string>& previous_revision, const std::string& revision,
                        const std::string& fingerprint);
void apply_cloud_book(store::Library& library, const std::string& account_id, const std::string& revision,
                      const std::optional<std::string>& expected_fingerprint, const std::string& document,
                      bool sample);
void remove_cloud_book(store::Library& library, const std::string& account_id, const std::string& book_id,
                       const std::string& revision, bool remove_unchanged_copy);
std::string import_cloud_book(store::Library& library, const std::string& document);
std::string cloud_data_version(store::Library& library);

}  // namespace quenbar::cloud_library
