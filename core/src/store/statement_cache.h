#pragma once
// Prepared statements kept on one connection for the operations that run most often,
// such as a chapter save: preparing them again each time costs more than running them.

#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_stmt;

namespace quenbar::store {

class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The place that holds the idle statement of one SQL text, made on first use; it
    // stays where it is until the cache is cleared.
    sqlite3_stmt*& slot(std::string_view sql);
    // Finalizes every idle statement; the connection calls it before it closes.
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
    };
    std::unordered_map<std::string, sqlite3_stmt*, Hash, std::equal_to<>> idle_;
};

}  // namespace quenbar::store
