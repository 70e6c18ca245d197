#pragma once
// The app side's own failure for everything that is not a CoreError.

#include <exception>
#include <string>

namespace quenbar::bindings {

class BindingInternalError : public std::exception {
public:
    enum class Kind {
        bufferOverflow,
        incompleteData,
        unexpectedOptionalTag,
        unexpectedEnumCase,
        unexpectedNullPointer,
        unexpectedCallStatusCode,
        unexpectedCallError,
        unexpectedStaleHandle,
        corePanic,
    };

    explicit BindingInternalError(Kind kind);
    // corePanic: the message is the core's own.
    static BindingInternalError core_panic(std::string message);

    Kind kind() const { return kind_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    BindingInternalError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

    Kind kind_;
    std::string description_;
};

}  // namespace quenbar::bindings
