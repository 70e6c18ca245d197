/*
 * Wraps SQLite so that failures become CoreError and handles are released by scope. A Connection
 * owns the database handle and the cached statements; a Statement borrows the connection, is
 * bound, stepped and read, and on destruction is finalized or handed back to its cache slot.
 * Column readers check the stored type before reading, so SQLite's silent conversions never
 * happen. Transaction tracks whether it is still open and asks SQLite itself before rolling back.
 * Statements and transactions must not outlive their connection.
 */
#include "store/connection.h"

#include <cctype>
#include <filesystem>
#include <limits>
#include <utility>
#include <sqlite3.h>

#include "shared/text.h"
#include "localization/localization.h"

namespace quenbar::store {
namespace {

// Decides whether the text after the first statement is harmless: "; -- done" passes, "; SELECT 2"
// does not. A block comment left open runs to the end and passes.
bool only_blank_or_comments(const char* rest) {
    const char* p = rest;
    while (*p) {
        // The cast matters because std::isspace is undefined for negative char values, which UTF-8
        // bytes can be.
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
            // An unclosed comment stops at the terminator, which must not be stepped over.
            if (*p) p += 2;
        } else if (*p == ';') {
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

const char* type_name(int type) {
    switch (type) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        default: return "a blob";
    }
}

// Builds messages such as "column 2 holds NULL where text is required". It returns the error and
// leaves the throw to the caller.
CoreError wrong_kind(int column, int type, const char* wanted) {
    return error_from_database_value("column " + std::to_string(column) + " holds " +
                                          type_name(type) + " where " + wanted + " is required");
}

// This SQLite reads a name starting "file:" as a URI whatever the flags, while the
// lock, side-file and synced-folder code read it as a path; an absolute path means
// the same file to both. SQLite's own names (":memory:", "" for a temporary
// database) stay as given.
std::string path_for_sqlite(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.front() == '/') return path;
    std::error_code error;
    const auto current = std::filesystem::current_path(error);
    if (error) throw error_from_io(error);
    // In "/data", the name "file:x.db" becomes "/data/file:x.db", which no longer starts like a
    // URI.
    return (current / path).string();
}

}  // namespace

Connection::Connection(const std::string& path, int flags) {
    // c_str() would end at the zero byte and open a file with a shorter name.
    if (path.find('\0') != std::string::npos)
        throw error_from_database_value(localization::text("the path contains a zero byte"));
    const int rc = sqlite3_open_v2(path_for_sqlite(path).c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it holds the message, so
        // the error is built before closing. The destructor does not run after a throwing
        // constructor, hence the close here.
        CoreError error = error_from_sqlite(db_, rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(db_, 1);
}

Connection::~Connection() {
    // Cached statements go before the handle, since sqlite3_close_v2 keeps a database open while
    // statements on it remain.
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Connection::execute_batch(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message belongs to SQLite and is copied before being freed. Statements of the batch
        // that ran before the failing one keep their effect unless a transaction undoes them.
        std::string description = message ? message : "";
        sqlite3_free(message);
        throw error_from_sqlite(rc, description);
    }
}

void Connection::release_mapped_pages() {
    execute_batch("PRAGMA mmap_size=0");
    execute_batch(mapping_pragma);
}

CoreError Connection::error(int result_code) const { return error_from_sqlite(db_, result_code); }

std::optional<unsigned> Connection::data_version() const {
    unsigned version = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return std::nullopt;
    return version;
}

Statement::Statement(Connection& connection, std::string_view sql) : connection_(connection) { prepare(sql); }

Statement::Statement(Connection& connection, Cached sql)
    : connection_(connection), slot_(&connection.statements().slot(sql.sql)) {
    // Takes the statement out of its slot while in use. A nested use of the same text finds the
    // slot empty and prepares its own, so the two never share a cursor. The slot's address must
    // stay valid until the destructor.
    stmt_ = std::exchange(*slot_, nullptr);
    if (!stmt_) prepare(sql.sql);
}

void Statement::prepare(std::string_view sql) {
    const char* tail = nullptr;
    // The length is passed, so the view needs no terminating zero.
    const int rc = sqlite3_prepare_v2(connection_.handle(), sql.data(), static_cast<int>(sql.size()),
                                      &stmt_, &tail);
    if (rc != SQLITE_OK) throw connection_.error(rc);
    // Empty or comment-only text prepares successfully but yields no statement.
    if (!stmt_) throw error_from_database_value(localization::text("the statement text holds no statement"));
    // For "SELECT 1; SELECT 2" the tail is " SELECT 2", which SQLite would otherwise silently
    // leave unrun.
    const std::string rest(tail, sql.data() + sql.size() - tail);
    if (!only_blank_or_comments(rest.c_str())) {
        // Finalized here because a throw from the constructor skips the destructor.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw error_from_database_value(localization::text("the statement text holds more than one statement"));
    }
}

Statement::~Statement() {
    if (!stmt_) return;
    if (slot_) {
        // Reset at once so that no statement keeps a read transaction open between uses.
        sqlite3_reset(stmt_);
        // Drops the bound values too, so a kept statement holds no pointer to borrowed text that
        // may be gone.
        sqlite3_clear_bindings(stmt_);
        // If a nested use has already refilled the slot, this statement is finalized instead.
        if (!*slot_) {
            *slot_ = stmt_;
            return;
        }
    }
    sqlite3_finalize(stmt_);
}

// Call it before the first step, since SQLite refuses to bind on a running statement.
Statement& Statement::bind(const std::vector<Param>& params) {
    // SQLite reports the highest parameter index, so a statement using only ?3 expects three
    // values.
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (static_cast<int>(params.size()) != expected)
        throw error_from_database_value("the statement takes " + std::to_string(expected) +
                                             " parameters but " + std::to_string(params.size()) +
                                             " were given");
    for (int i = 0; i < expected; ++i) {
        const auto& value = params[i].value();
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(value)) {
            // SQLite numbers parameters from 1, the vector from 0.
            rc = sqlite3_bind_null(stmt_, i + 1);
        } else if (const auto* number = std::get_if<int64_t>(&value)) {
            rc = sqlite3_bind_int64(stmt_, i + 1, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt_, i + 1, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the Param may go away after bind;
            // the borrowed view below is not copied.
            rc = sqlite3_bind_text64(stmt_, i + 1, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            // A null pointer would bind NULL, not the empty text.
            const auto view = std::get<std::string_view>(value);
            rc = sqlite3_bind_text64(stmt_, i + 1, view.data() ? view.data() : "", view.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) throw connection_.error(rc);
    }
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw connection_.error(rc);
}

// Any rows are discarded. The count is that of the latest INSERT, UPDATE or DELETE on the
// connection, so after another kind of statement it is an older figure.
int Statement::execute() {
    while (step()) {
    }
    return sqlite3_changes(connection_.handle());
}

std::string Statement::text(int column) const {
    // The type is read before the value because SQLite's column accessors may convert it. The byte
    // length is asked for after the text, and keeps embedded zero bytes.
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_TEXT) throw wrong_kind(column, type, "text");
    const auto* bytes = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (!text::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(bytes), size)))
        throw error_from_database_value("column " + std::to_string(column) +
                                             " holds text that is not valid UTF-8");
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return text(column);
}

// Without the type check SQLite would turn the text "12" into 12 and NULL into 0.
int64_t Statement::integer(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    if (type != SQLITE_INTEGER) throw wrong_kind(column, type, "an integer");
    return sqlite3_column_int64(stmt_, column);
}

std::optional<int64_t> Statement::optional_integer(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return integer(column);
}

uint32_t Statement::u32(int column) const {
    const int64_t value = integer(column);
    // 4294967295 is accepted; 4294967296 and -1 throw rather than wrap.
    if (value < 0 || value > std::numeric_limits<uint32_t>::max())
        throw error_from_database_value("column " + std::to_string(column) + " holds " +
                                             std::to_string(value) +
                                             ", out of range for an unsigned 32-bit value");
    return static_cast<uint32_t>(value);
}

bool Statement::flag(int column) const { return integer(column) != 0; }

double Statement::real(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    // Whole numbers are accepted and widened, so 3 reads as 3.0; NULL, text and blobs throw.
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) throw wrong_kind(column, type, "a number");
    return sqlite3_column_double(stmt_, column);
}

int execute(Connection& connection, std::string_view sql, const std::vector<Param>& params) {
    Statement statement(connection, sql);
    statement.bind(params);
    return statement.execute();
}

int execute(Connection& connection, Cached sql, const std::vector<Param>& params) {
    Statement statement(connection, sql);
    statement.bind(params);
    return statement.execute();
}

std::string text_column(const Row& row) { return row.text(0); }

// Reads by position, and a NULL in either column throws.
std::tuple<std::string, std::string> two_texts(const Row& row) { return {row.text(0), row.text(1)}; }

std::tuple<std::string, std::string, std::string> three_texts(const Row& row) {
    return {row.text(0), row.text(1), row.text(2)};
}

Transaction::Transaction(Connection& connection, Kind kind) : connection_(connection) {
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not at the first
    // write. If BEGIN fails, the destructor does not run and nothing is rolled back.
    connection.execute_batch(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

Transaction::~Transaction() { rollback(); }

void Transaction::commit() {
    // A call after a commit or rollback does nothing.
    if (!open_) return;
    try {
        connection_.execute_batch("COMMIT");
        open_ = false;
    } catch (...) {
        // A failed COMMIT can leave the transaction open, for example when the database is busy.
        // It is rolled back at once, so the caller must redo the work, not just commit again.
        rollback();
        throw;
    }
}

void Transaction::rollback() {
    if (!open_) return;
    open_ = false;
    // SQLite may already have rolled back by itself after an error such as a full disk, so its
    // state is checked first. The result is ignored because this also runs in the destructor,
    // which must not throw.
    if (connection_.in_transaction()) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace quenbar::store
