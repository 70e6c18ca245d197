#pragma once
// The one error type crossing the interface: a kind and a message meant for the
// writer. Both halves see it; how the core makes one lives with the core.

#include <cstdint>
#include <exception>
#include <string>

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

private:
    Kind kind_;
    std::string message_;
};

}  // namespace quenbar
