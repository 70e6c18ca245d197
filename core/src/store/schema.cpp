/*
 * Holds the SQL that builds the library's tables and carries an older file forward one numbered
 * step at a time. upgrade_schema refuses a file with a newer number, has make_upgrade_copy keep a
 * copy of an older one, then hands each step above the stored number to run_schema_step. The
 * number is SQLite's user_version, 0 in a new database, so a new library starts at step 1 and an
 * old one where it stopped. A step commits together with its number: after a failure at step 7 the
 * library stays at version 6, and the next start resumes with step 7.
 */
#include "store/schema.h"

#include <filesystem>

#include "localization/localization.h"
#include "store/location.h"
#include "store/ids.h"

namespace quenbar::store {
namespace {

// A library that is past a step doesn't run it again, so an edit to this text would reach new
// libraries but not existing ones; a change to the tables belongs in a further step. The index on
// (project_id, position) gives a book's chapters in order. It isn't unique, so two chapters may
// share a position while they are being renumbered.
const char* const step1 = R"sql(
CREATE TABLE project (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE chapter (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    position INTEGER NOT NULL,
    content_html TEXT NOT NULL DEFAULT '',
    word_count INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX chapter_by_project ON chapter(project_id, position);
)sql";

// Rows that already exist take the defaults given here, and SQLite refuses to add a NOT NULL
// column without a non-null default. Deleting a series sets series_id to NULL and keeps its books,
// whereas deleting a chapter takes its chapter_version rows along.
const char* const step2 = R"sql(
CREATE TABLE series (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT,
    genre TEXT,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
ALTER TABLE project ADD COLUMN is_sample INTEGER NOT NULL DEFAULT 0;
ALTER TABLE project ADD COLUMN description TEXT;
ALTER TABLE project ADD COLUMN genre TEXT;
ALTER TABLE project ADD COLUMN manuscript_language TEXT NOT NULL DEFAULT 'und';
ALTER TABLE project ADD COLUMN ai_output_language TEXT;
ALTER TABLE project ADD COLUMN target_word_count INTEGER;
ALTER TABLE project ADD COLUMN series_id TEXT REFERENCES series(id) ON DELETE SET NULL;
ALTER TABLE project ADD COLUMN series_order INTEGER;
ALTER TABLE project ADD COLUMN phase TEXT;
ALTER TABLE project ADD COLUMN pinned_tools TEXT;
ALTER TABLE project ADD COLUMN matrix_columns TEXT;
ALTER TABLE chapter ADD COLUMN notes TEXT DEFAULT '';
ALTER TABLE chapter ADD COLUMN summary TEXT;
ALTER TABLE chapter ADD COLUMN status TEXT NOT NULL DEFAULT 'draft';
ALTER TABLE chapter ADD COLUMN act INTEGER NOT NULL DEFAULT 1;
ALTER TABLE chapter ADD COLUMN research_links TEXT NOT NULL DEFAULT '[]';
ALTER TABLE chapter ADD COLUMN matrix_fields TEXT NOT NULL DEFAULT '{}';
ALTER TABLE chapter ADD COLUMN target_word_count INTEGER;
CREATE TABLE chapter_version (
    id TEXT PRIMARY KEY,
    chapter_id TEXT NOT NULL REFERENCES chapter(id) ON DELETE CASCADE,
    content_html TEXT NOT NULL,
    word_count INTEGER NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX chapter_version_by_chapter ON chapter_version(chapter_id, created_at);
CREATE TABLE app_setting (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// project_id has no REFERENCES clause in either table, so the rows stay when their book is deleted
// and the words still count in the history. It may also be NULL, for work that belongs to no
// single book.
const char* const step3 = R"sql(
CREATE TABLE writing_session (
    id TEXT PRIMARY KEY,
    project_id TEXT,
    words INTEGER NOT NULL DEFAULT 0,
    duration INTEGER NOT NULL DEFAULT 0,
    date TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX writing_session_by_date ON writing_session(date);
CREATE TABLE sprint_run (
    id TEXT PRIMARY KEY,
    project_id TEXT,
    duration_seconds INTEGER NOT NULL,
    words_written INTEGER NOT NULL DEFAULT 0,
    started_at INTEGER NOT NULL,
    ended_at INTEGER
);
CREATE INDEX sprint_run_by_start ON sprint_run(started_at);
)sql";

// language_confirmed_at has no default, so books from before this step hold NULL there. Entries
// and threads go with their book through ON DELETE CASCADE.
const char* const step4 = R"sql(
ALTER TABLE project ADD COLUMN language_confirmed_at INTEGER;
CREATE TABLE story_bible_entry (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    name TEXT NOT NULL,
    data TEXT NOT NULL DEFAULT '{}',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX story_bible_entry_by_project ON story_bible_entry(project_id, type);
CREATE TABLE plot_thread (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    status TEXT NOT NULL DEFAULT 'open',
    opened_at TEXT,
    resolved_at TEXT,
    color TEXT NOT NULL DEFAULT '#6366f1',
    position INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX plot_thread_by_project ON plot_thread(project_id, position);
)sql";

// UNIQUE on outline_card.chapter_id allows at most one card per chapter, yet any number of cards
// without one, because SQLite treats NULLs as distinct. Deleting a chapter therefore just unlinks
// its card. A chapter_thread_link goes when either of its ends goes, and so does a canvas_edge
// when either of its nodes is deleted.
const char* const step5 = R"sql(
CREATE TABLE outline_card (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    summary TEXT,
    pov_character TEXT,
    location TEXT,
    tags TEXT NOT NULL DEFAULT '[]',
    story_date TEXT,
    position INTEGER NOT NULL,
    chapter_id TEXT UNIQUE REFERENCES chapter(id) ON DELETE SET NULL
);
CREATE INDEX outline_card_by_project ON outline_card(project_id, position);
CREATE TABLE chapter_thread_link (
    id TEXT PRIMARY KEY,
    chapter_id TEXT NOT NULL REFERENCES chapter(id) ON DELETE CASCADE,
    thread_id TEXT NOT NULL REFERENCES plot_thread(id) ON DELETE CASCADE,
    note TEXT,
    created_at INTEGER NOT NULL,
    UNIQUE (chapter_id, thread_id)
);
CREATE INDEX chapter_thread_link_by_thread ON chapter_thread_link(thread_id);
CREATE TABLE canvas_node (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    type TEXT NOT NULL DEFAULT 'idea',
    label TEXT NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT '',
    color TEXT NOT NULL DEFAULT '#3b82f6',
    x REAL NOT NULL DEFAULT 0,
    y REAL NOT NULL DEFAULT 0,
    width REAL,
    height REAL,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX canvas_node_by_project ON canvas_node(project_id);
CREATE TABLE canvas_edge (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    source TEXT NOT NULL REFERENCES canvas_node(id) ON DELETE CASCADE,
    target TEXT NOT NULL REFERENCES canvas_node(id) ON DELETE CASCADE,
    label TEXT,
    type TEXT NOT NULL DEFAULT 'default',
    created_at INTEGER NOT NULL
);
CREATE INDEX canvas_edge_by_project ON canvas_edge(project_id);
CREATE TABLE search_preset (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    mode TEXT NOT NULL DEFAULT 'keyword',
    query TEXT NOT NULL,
    filters TEXT NOT NULL DEFAULT '{}',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX search_preset_by_project ON search_preset(project_id, created_at);
)sql";

// project_id is nullable and has no foreign key, so a submission stays on record after its book is
// deleted.
const char* const step6 = R"sql(
CREATE TABLE submission (
    id TEXT PRIMARY KEY,
    project_id TEXT,
    agent_name TEXT NOT NULL,
    agency_name TEXT,
    query_date INTEGER NOT NULL,
    status TEXT NOT NULL DEFAULT 'queried',
    response_date INTEGER,
    notes TEXT,
    query_type TEXT NOT NULL DEFAULT 'query',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX submission_by_status ON submission(status);
CREATE INDEX submission_by_query_date ON submission(query_date);
)sql";

// The other three tables refer to editorial_project and not to project, so their rows need an
// editorial_project row first. Deleting a book still clears everything, as the cascade runs from
// project through editorial_project to them. The UNIQUE pairs permit one revision per ordinal, one
// finding per key and one run per input_hash within a book; a second insert of the same pair fails
// unless the statement handles the conflict.
const char* const step7 = R"sql(
CREATE TABLE editorial_project (
    project_id TEXT PRIMARY KEY REFERENCES project(id) ON DELETE CASCADE,
    client_reference TEXT NOT NULL DEFAULT '',
    service TEXT NOT NULL DEFAULT 'Continuity review',
    deadline TEXT,
    status TEXT NOT NULL DEFAULT 'intake',
    version_label TEXT NOT NULL DEFAULT 'Version 1',
    revision INTEGER NOT NULL DEFAULT 1,
    consent_at INTEGER,
    consent_note TEXT NOT NULL DEFAULT '',
    ai_allowed INTEGER NOT NULL DEFAULT 0,
    delete_after TEXT,
    internal_notes TEXT NOT NULL DEFAULT '',
    report_introduction TEXT NOT NULL DEFAULT '',
    rules TEXT NOT NULL DEFAULT '[]',
    lock_version INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE INDEX editorial_project_by_delete_after ON editorial_project(delete_after);
CREATE TABLE editorial_revision (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES editorial_project(project_id) ON DELETE CASCADE,
    ordinal INTEGER NOT NULL,
    label TEXT NOT NULL,
    content_hash TEXT NOT NULL,
    chapters TEXT NOT NULL,
    delta TEXT NOT NULL DEFAULT '[]',
    created_at INTEGER NOT NULL,
    UNIQUE (project_id, ordinal)
);
CREATE TABLE editorial_finding (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES editorial_project(project_id) ON DELETE CASCADE,
    key TEXT NOT NULL,
    revision INTEGER NOT NULL,
    last_seen_revision INTEGER NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    category TEXT NOT NULL,
    severity TEXT NOT NULL,
    evidence TEXT NOT NULL,
    suggestion TEXT NOT NULL DEFAULT '',
    proposed_edit TEXT,
    status TEXT NOT NULL DEFAULT 'unreviewed',
    note TEXT NOT NULL DEFAULT '',
    query TEXT NOT NULL DEFAULT '',
    approved INTEGER NOT NULL DEFAULT 0,
    assignee TEXT NOT NULL DEFAULT '',
    client_reply TEXT NOT NULL DEFAULT '',
    client_resolution TEXT NOT NULL DEFAULT '',
    history TEXT NOT NULL DEFAULT '[]',
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    UNIQUE (project_id, key)
);
CREATE INDEX editorial_finding_by_status ON editorial_finding(project_id, status);
CREATE TABLE editorial_run (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES editorial_project(project_id) ON DELETE CASCADE,
    revision INTEGER NOT NULL,
    preset TEXT NOT NULL,
    input_hash TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'running',
    summary TEXT NOT NULL DEFAULT '',
    credits INTEGER NOT NULL DEFAULT 0,
    coverage TEXT,
    error TEXT,
    created_at INTEGER NOT NULL,
    finished_at INTEGER,
    UNIQUE (project_id, input_hash)
);
)sql";

// SQLite can't alter an index in place, so it is dropped and made again under the same name. With
// id and word_count added, a query for just those columns and the time can be answered from the
// index, without reading rows that each carry a whole content_html.
const char* const step8 = R"sql(
DROP INDEX chapter_version_by_chapter;
CREATE INDEX chapter_version_by_chapter ON chapter_version(chapter_id, created_at, id, word_count);
)sql";

// project_id is the primary key, so a book has one row here at most. It has no foreign key, so the
// row outlives the deletion of its book.
const char* const step9 = R"sql(
CREATE TABLE cloud_book (
    project_id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL,
    revision TEXT NOT NULL,
    fingerprint TEXT NOT NULL
);
CREATE INDEX cloud_book_by_account ON cloud_book(account_id);
)sql";

// Existing books get NULL here, which the column allows.
const char* const step10 = R"sql(
ALTER TABLE project ADD COLUMN revision_plan TEXT;
)sql";

// An English key, translated in make_upgrade_copy when the refusal is thrown.
constexpr const char* copy_preamble =
    QB_TEXT("Before Quenbar updates your library for this version, it makes a copy of it. The copy "
    "couldn't be made, so your library hasn't been changed.");

// Cuts at the last dot, so "my.book.sqlite" gives "my.book". A name with no dot, or with its only
// dot in front as in ".library", is kept whole, so the stem doesn't come out empty for such a
// name.
std::string stem_of(const std::string& file_name) {
    const auto dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return file_name;
    return file_name.substr(0, dot);
}

bool foreign_keys_on(Connection& connection) {
    auto value = read_one(connection, "PRAGMA foreign_keys", {}, [](const Row& row) { return row.integer(0); });
    return value.value_or(0) != 0;
}

}  // namespace

// Returns normally only once a copy has been written; otherwise it throws, which stops
// upgrade_schema before its first step.
void make_upgrade_copy(Connection& connection, const std::string& library_path, int64_t now) {
    std::optional<CoreError> failure;
    try {
        bool written = false;
        // A false result means that the name is taken, so the next attempt asks for another one.
        // Errors are thrown instead and end the loop at once.
        for (int attempt = 1; attempt <= 5 && !written; ++attempt)
            written = location::write_verified_copy(connection, upgrade_copy_path(library_path, now, attempt));
        if (written) return;
        failure = CoreError::storage(localization::text("Quenbar couldn't make a backup of your library before upgrading it (The backup names are "
            "already taken.), so it left your library as it was."));
    } catch (const CoreError& error) {
        // A full disk keeps its own kind and message, so that callers can tell it from other
        // failures. The rest become one storage error with the cause inside the sentence.
        if (error.kind() == CoreError::Kind::DiskFull)
            failure = error;
        else
            failure = CoreError::storage(localization::format(
                "Quenbar couldn't make a backup of your library before upgrading it ({error}), so it left your "
                "library as it was.",
                {{"error", error.message()}}));
    }
    // `failure` is set on each path that gets here, since a written copy has already returned.
    const auto kind = failure->kind() == CoreError::Kind::DiskFull ? CoreError::Kind::DiskFull
                                                                   : CoreError::Kind::Storage;
    throw CoreError(kind, localization::translate(copy_preamble) + " " + failure->message());
}

// Built on the first call and shared from then on. upgrade_schema runs the whole table without
// looking at SCHEMA_VERSION, so a new step and a higher constant must come together: with a step
// 11 and the constant still at 10, a library would be upgraded to 11 and then refused at the next
// start.
const std::vector<std::pair<int64_t, std::string>>& schema_steps() {
    static const std::vector<std::pair<int64_t, std::string>> steps = {
        {1, step1}, {2, step2}, {3, step3}, {4, step4},  {5, step5},
        {6, step6}, {7, step7}, {8, step8}, {9, step9}, {10, step10},
    };
    return steps;
}

// For "/books/library.sqlite" at time 1700000000000, the first attempt gives
// "/books/library.before-v10-1700000000000.sqlite" and the second
// "/books/library.before-v10-1700000000000-2.sqlite". The number after "v" is the version being
// upgraded to, not the one the copy holds.
std::string upgrade_copy_path(const std::string& library_path, int64_t now_ms, int attempt) {
    const std::filesystem::path path(library_path);
    std::string name = stem_of(path.filename().string()) + ".before-v" + std::to_string(SCHEMA_VERSION) +
                       "-" + std::to_string(now_ms);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    name += ".sqlite";
    return (path.parent_path() / name).string();
}

int64_t schema_version(Connection& connection) {
    return *read_one(connection, "PRAGMA user_version", {}, [](const Row& row) { return row.integer(0); });
}

void run_schema_step(Connection& connection, int64_t version, const std::string& batch) {
    // Immediate takes the write lock at the start, so no other connection can change the version
    // between the check below and the commit.
    Transaction transaction(connection, Transaction::Kind::Immediate);
    // Another connection may have upgraded the file since the version was read.
    if (schema_version(connection) >= version) return;
    connection.execute_batch(batch);

    // Enforcement is off while a step runs under upgrade_schema, so broken references have to be
    // looked for before the commit. The check returns a row for each violation, with the child
    // table in column 0 and the parent table in column 2; the first is enough to stop.
    auto broken = read_one(connection, "PRAGMA foreign_key_check", {},
                           [](const Row& row) { return std::pair(row.text(0), row.text(2)); });
    if (broken)
        throw CoreError::storage("Upgrading your library to version " + std::to_string(version) +
                                 " would have left rows in " + broken->first + " pointing at rows in " +
                                 broken->second + " that aren't there, so Quenbar left your library as it was.");
    connection.execute_batch("PRAGMA user_version = " + std::to_string(version));
    transaction.commit();
}

// A file at exactly SCHEMA_VERSION passes; one at 11 is refused while the constant is 10.
void refuse_newer_schema(Connection& connection) {
    if (schema_version(connection) > SCHEMA_VERSION)
        throw CoreError::storage("This library was saved by a newer version of Quenbar. Update the app to open it.");
}

void upgrade_schema(Connection& connection, const std::optional<std::string>& library_path) {
    refuse_newer_schema(connection);
    const int64_t version = schema_version(connection);
    // Version 0 is a new database with nothing to keep, and a current one won't change. A library
    // at version 7 is copied once, then gets steps 8, 9 and 10.
    if (library_path && version >= 1 && version < SCHEMA_VERSION) make_upgrade_copy(connection, *library_path, now_ms());

    for (const auto& [step_version, batch] : schema_steps()) {
        if (step_version <= version) continue;
        if (!foreign_keys_on(connection)) {
            run_schema_step(connection, step_version, batch);
            continue;
        }
        // Table rebuilds need foreign keys off; they go back on whatever the step did.
        connection.execute_batch("PRAGMA foreign_keys = OFF");
        try {
            run_schema_step(connection, step_version, batch);
        } catch (...) {
            // An error from switching the keys back on is swallowed, so that the `throw` below
            // passes on the step's own failure.
            try {
                connection.execute_batch("PRAGMA foreign_keys = ON");
            } catch (...) {
            }
            throw;
        }
        connection.execute_batch("PRAGMA foreign_keys = ON");
    }
}

}  // namespace quenbar::store
