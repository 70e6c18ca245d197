/*
 * Carries out the sync operations on the local library and keeps, for each linked book, the
 * revision and fingerprint last agreed with the online copy. The operations that change an
 * existing link take the library lock, open an immediate transaction, read the link and compare it
 * with what the caller expected before they write. A mismatch throws a refusal before the commit.
 * Document text is parsed and validated before the lock is taken, and fingerprints are compared
 * without regard to letter case.
 */
#include "account/cloud/cloud_library.h"

#include <algorithm>
#include <cctype>

#include <sqlite3.h>

#include "store/core_error.h"

namespace quenbar::cloud_library {

namespace {

using store::Transaction;

// Thrown by apply_cloud_book before it writes anything, which is what makes the second sentence
// true.
const char* const changed_during_apply = "The local book changed during sync. Both versions have been kept.";

// Links keep upper-case digits where the caller gave them; snapshots are lower case.
bool same_fingerprint(const std::string& a, const std::string& b) {
    // The size test comes first because std::equal is given no end for b and would read past a
    // shorter string. The casts matter too: tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts hexadecimal digits of either case, which is why stored fingerprints are compared through
// same_fingerprint and not with ==.
bool valid_fingerprint(const std::string& fingerprint) {
    return fingerprint.size() == 64 &&
           std::all_of(fingerprint.begin(), fingerprint.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Turns the validator's message into a refusal, so code after this call can use at() on required
// members without testing for them.
nlohmann::json checked_document(const std::string& text) {
    auto document = parse_document_text(text);
    if (const auto message = cloud_document::validate(document)) throw CoreError::refused(*message);
    return document;
}

// Names the account as well as the book, so a link held by another account stays in place.
void delete_link(store::Connection& connection, const std::string& book_id, const std::string& account_id) {
    store::execute(connection, store::Cached{"DELETE FROM cloud_book WHERE project_id=?1 AND account_id=?2"},
                   {book_id, account_id});
}

}  // namespace

// Returns nothing for a book without a link and refuses one linked to a different account. The
// operations below call it first and so get the ownership check along with the link.
std::optional<StoredLink> link_for_book(store::Connection& connection, const std::string& book_id,
                                        const std::string& account_id) {
    if (!cloud_document::valid_identifier(account_id)) throw CoreError::refused("Invalid account identifier.");
    struct Row {
        std::string account;
        StoredLink link;
    };
    // Looked up by book alone: with the account in the condition, a link of another account would
    // look like no link at all.
    auto row = store::read_one(connection,
                               store::Cached{"SELECT account_id,revision,fingerprint FROM cloud_book WHERE project_id=?1"},
                               {book_id}, [](const store::Row& r) {
                                   return Row{r.text(0), {r.text(1), r.text(2)}};
                               });
    if (!row) return std::nullopt;
    if (row->account != account_id) throw CoreError::refused("This copy belongs to another Quenbar account.");
    return std::move(row->link);
}

// Inserts the link or updates the existing one for the book. The WHERE on the update leaves
// another account's row as it is without raising an error, so acknowledge_upload and
// apply_cloud_book call link_for_book beforehand to turn that case into a refusal.
void save_link(store::Connection& connection, const std::string& account_id, const std::string& book_id,
               const std::string& revision, const std::string& fingerprint) {
    if (revision.empty() || revision.size() > 256 || !valid_fingerprint(fingerprint))
        throw CoreError::refused("Invalid sync acknowledgement.");
    store::execute(connection,
                   store::Cached{"INSERT INTO cloud_book(account_id,project_id,revision,fingerprint) VALUES (?1,?2,?3,?4)\n"
                                 "        ON CONFLICT(project_id) DO UPDATE SET revision=excluded.revision,"
                                 "fingerprint=excluded.fingerprint WHERE account_id=excluded.account_id"},
                   {account_id, book_id, revision, fingerprint});
}

// The left join keeps links whose book is no longer in the library; for those the last field is
// false.
std::vector<CloudBookLink> cloud_links(store::Library& library, const std::string& account_id) {
    auto lock = library.lock();
    return store::collect_rows(
        lock.connection(),
        store::Cached{"SELECT l.project_id,l.revision,l.fingerprint,p.id IS NOT NULL FROM cloud_book l\n"
                      "            LEFT JOIN project p ON p.id=l.project_id WHERE l.account_id=?1 ORDER BY l.project_id"},
        {account_id}, [](const store::Row& r) { return CloudBookLink{r.text(0), r.text(1), r.text(2), r.flag(3)}; });
}

std::optional<CloudSnapshot> cloud_snapshot(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    // Keeps everything read_document reads in one consistent state; a deferred transaction takes
    // no write lock for that.
    Transaction transaction(lock.connection(), Transaction::Kind::Deferred);
    auto read = read_document(lock.connection(), book_id);
    transaction.commit();
    if (!read) return std::nullopt;
    return CloudSnapshot{std::move(read->first), std::move(read->second)};
}

// Records that an upload was accepted, moving the link from the revision the caller started from
// to the new one.
void acknowledge_upload(store::Library& library, const std::string& account_id, const std::string& book_id,
                        const std::optional<std::string>& previous_revision, const std::string& revision,
                        const std::string& fingerprint) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    Transaction transaction(connection, Transaction::Kind::Immediate);
    const auto link = link_for_book(connection, book_id, account_id);
    // Without a link the caller must have named no previous revision; with one, the two must
    // match. With the link at "r1", a call from "r1" to "r2" is saved, while a call that names no
    // previous revision isn't.
    if (!link ? !previous_revision : previous_revision && *previous_revision == link->revision) {
        save_link(connection, account_id, book_id, revision, fingerprint);
        transaction.commit();
        return;
    }
    // Makes a repeated call harmless: a second "r1" to "r2" finds the link already at "r2" with
    // the same fingerprint and returns without writing.
    if (link && link->revision == revision && same_fingerprint(link->fingerprint, fingerprint)) return;
    throw CoreError::refused("Another sync finished first. Refresh the account library.");
}

// Replaces or creates the local book from an online document, provided the local side is still as
// the caller last saw it.
void apply_cloud_book(store::Library& library, const std::string& account_id, const std::string& revision,
                      const std::optional<std::string>& expected_fingerprint, const std::string& document_text,
                      bool sample) {
    const auto document = checked_document(document_text);
    const std::string book_id = document.at("project").at("id").get<std::string>();

    auto lock = library.lock();
    auto& connection = lock.connection();
    Transaction transaction(connection, Transaction::Kind::Immediate);
    const auto link = link_for_book(connection, book_id, account_id);
    const auto local = read_document(connection, book_id);
    // Two cases may proceed: no local book and none expected, or a linked local book whose current
    // fingerprint is the expected one. An edit made since the caller looked changes the
    // fingerprint and ends in the refusal, as does a local book without a link.
    const bool fresh = !local && !expected_fingerprint;
    const bool in_step = local && expected_fingerprint && link && same_fingerprint(*expected_fingerprint, local->second);
    if (!fresh && !in_step) throw CoreError::refused(changed_during_apply);

    write_document(connection, document, sample);
    // Read back so that the link stores the fingerprint of the book as this library renders it,
    // the same form remove_cloud_book later compares with.
    const auto written = read_document(connection, book_id);
    save_link(connection, account_id, book_id, revision, written->second);
    transaction.commit();
}

void remove_cloud_book(store::Library& library, const std::string& account_id, const std::string& book_id,
                       const std::string& revision, bool remove_unchanged_copy) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    Transaction transaction(connection, Transaction::Kind::Immediate);
    const auto link = link_for_book(connection, book_id, account_id);
    // Nothing to undo without a link, so a repeated call ends here quietly.
    if (!link) return;
    if (link->revision != revision) throw CoreError::refused("The book changed during sync.");
    // Without this flag only the link goes and the local book stays as an unlinked one. With it,
    // the book is deleted only if its fingerprint still equals the link's; an edited book is
    // refused and keeps its link as well.
    if (remove_unchanged_copy) {
        if (const auto local = read_document(connection, book_id)) {
            if (!same_fingerprint(local->second, link->fingerprint))
                throw CoreError::refused("The online book was deleted. Your edited local copy has been kept.");
            store::execute(connection, store::Cached{"DELETE FROM project WHERE id=?1"}, {book_id});
        }
    }
    delete_link(connection, book_id, account_id);
    transaction.commit();
}

// Adds the document as a separate book under new ids, so it can't overwrite the book it was made
// from. No link is saved, and the new book's id is returned.
std::string import_cloud_book(store::Library& library, const std::string& document_text) {
    const auto copy = renamed_copy(checked_document(document_text));
    auto lock = library.lock();
    Transaction transaction(lock.connection(), Transaction::Kind::Immediate);
    write_document(lock.connection(), copy, false);
    transaction.commit();
    return copy.at("project").at("id").get<std::string>();
}

// Joins two counters because each misses something: data_version moves when another connection
// commits, total_changes when this connection changes rows. Compare the results only for equality,
// and only within one connection.
std::string cloud_data_version(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto version = store::read_one(connection, store::Cached{"PRAGMA data_version"}, {},
                                         [](const store::Row& r) { return r.integer(0); });
    return std::to_string(sqlite3_total_changes64(connection.handle())) + ":" + std::to_string(version.value_or(0));
}

}  // namespace quenbar::cloud_library
