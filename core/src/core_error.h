#pragma once
// The one error type of the core: a kind and a message meant for the writer.

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

struct sqlite3;

namespace quenbar {

class CoreError : public std::exception {
public:
    // Tags are the interface encoding's: declaration order counted from 1.
    enum class Kind : int32_t {
        NotFound = 1,
        DiskFull = 2,
        Storage = 3,
        Import = 4,
        Io = 5,
        SyncedFolder = 6,
        Refused = 7,
    };

    CoreError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const CoreError& other) const {
        return kind_ == other.kind_ && message_ == other.message_;
    }

    static CoreError not_found(std::string message) { return {Kind::NotFound, std::move(message)}; }
    static CoreError storage(std::string message) { return {Kind::Storage, std::move(message)}; }
    static CoreError io(std::string message) { return {Kind::Io, std::move(message)}; }
    static CoreError refused(std::string message) { return {Kind::Refused, std::move(message)}; }

    // A failing SQLite call: its primary result code and its description.
    static CoreError from_sqlite(int result_code, const std::string& description);
    // The last failure on a connection, described by SQLite itself.
    static CoreError from_sqlite(sqlite3* db, int result_code);
    // A failure found while handling a statement's values, outside SQLite.
    static CoreError from_database_value(const std::string& description);
    // A failing file call of the operating system.
    static CoreError from_io(const std::error_code& error);
    // A file failure the program found itself.
    static CoreError from_io(const std::string& own_description);

private:
    Kind kind_;
    std::string message_;
};


}  // namespace quenbar
