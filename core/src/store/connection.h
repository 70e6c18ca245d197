#pragma once
// One SQLite connection, its statements and its transactions. A statement is
// prepared for its use and finished when it goes out of scope, unless its SQL text
// is marked `Cached`: then it goes back to the connection, reset, for its next use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "store/core_error.h"
#include "store/connection_memo.h"
#include "store/statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quenbar::store {

class Connection {
public:
    // Opens with SQLite's open flags; a failure is converted to a CoreError.
    Connection(const std::string& path, int flags);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    bool in_transaction() const;
    // Runs statements without parameters (BEGIN, COMMIT, a schema batch).
    void execute_batch(const std::string& sql);
    // Reads go through a mapping of the file up to this size.
    static constexpr const char* mapping_pragma = "PRAGMA mmap_size=268435456";
    // Drops the mapping, which SQLite makes anew on its next read. A read that walks
    // every chapter's text touches each page of it, and the mapping keeps those resident.
    void release_mapped_pages();
    CoreError error(int result_code) const;
    // Changes whenever the main database changes, by this connection or any other;
    // none when SQLite cannot tell.
    std::optional<unsigned> data_version() const;

    StatementCache& statements() { return statements_; }
    ConnectionMemo& memo() { return memo_; }

private:
    sqlite3* db_ = nullptr;
    StatementCache statements_;
    ConnectionMemo memo_;
};

// SQL text whose prepared statement the connection keeps for its next use. Only for
// fixed texts: every distinct text stays prepared until the connection closes.
struct Cached {
    std::string_view sql;
};

// A value bound to a statement parameter.
class Param {
public:
    Param(std::nullopt_t) {}
    Param(const char* text) : value_(std::string(text)) {}
    Param(std::string text) : value_(std::move(text)) {}
    Param(std::string_view text) : value_(std::string(text)) {}
    Param(bool flag) : value_(int64_t(flag ? 1 : 0)) {}
    Param(int number) : value_(int64_t(number)) {}
    Param(uint32_t number) : value_(int64_t(number)) {}
    Param(int64_t number) : value_(number) {}
    // Unsigned values keep their 64 bits.
    Param(uint64_t number) : value_(static_cast<int64_t>(number)) {}
    Param(double number) : value_(number) {}
    template <class T>
    Param(const std::optional<T>& value) {
        if (value) *this = Param(*value);
    }
    // Text bound without a copy, for large texts; it must outlive the statement's use.
    static Param borrowed(std::string_view text) {
        Param param(std::nullopt);
        param.value_ = text;
        return param;
    }

    const std::variant<std::monostate, int64_t, std::string, std::string_view, double>& value() const { return value_; }

private:
    std::variant<std::monostate, int64_t, std::string, std::string_view, double> value_;
};

// A prepared statement on one connection. Column readers fail the whole read with
// a storage error when the stored kind is not the one asked for.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    Statement(Connection& connection, Cached sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The number of values must equal the number of parameters the statement declares.
    Statement& bind(const std::vector<Param>& params);
    // Steps once: true while there is a row.
    bool step();
    // Runs to completion and returns the number of rows changed.
    int execute();

    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    int64_t integer(int column) const;
    std::optional<int64_t> optional_integer(int column) const;
    uint32_t u32(int column) const;
    bool flag(int column) const;
    double real(int column) const;

private:
    void prepare(std::string_view sql);

    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    // Where a cached statement goes back to; null for one prepared for this use only.
    sqlite3_stmt** slot_ = nullptr;
};

using Row = Statement;

int execute(Connection& connection, std::string_view sql, const std::vector<Param>& params = {});
int execute(Connection& connection, Cached sql, const std::vector<Param>& params = {});

// The first row read by the reader, or none when there is no row.
template <class Sql, class Reader>
auto read_one(Connection& connection, const Sql& sql, const std::vector<Param>& params,
              Reader reader) -> std::optional<decltype(reader(std::declval<const Row&>()))> {
    Statement statement(connection, sql);
    statement.bind(params);
    if (!statement.step()) return std::nullopt;
    return reader(static_cast<const Row&>(statement));
}

// Every row in statement order; the first failing row fails the whole read.
template <class Sql, class Reader>
auto collect_rows(Connection& connection, const Sql& sql, const std::vector<Param>& params,
                  Reader reader) -> std::vector<decltype(reader(std::declval<const Row&>()))> {
    Statement statement(connection, sql);
    statement.bind(params);
    std::vector<decltype(reader(std::declval<const Row&>()))> rows;
    while (statement.step()) rows.push_back(reader(static_cast<const Row&>(statement)));
    return rows;
}

// Plain row readers shared across the core.
std::string text_column(const Row& row);
std::tuple<std::string, std::string> two_texts(const Row& row);
std::tuple<std::string, std::string, std::string> three_texts(const Row& row);

// Rolls back on destruction unless committed, so a failed operation leaves the
// stored data as it was.
class Transaction {
public:
    enum class Kind { Deferred, Immediate };
    Transaction(Connection& connection, Kind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Connection& connection_;
    bool open_ = true;
};

}  // namespace quenbar::store
