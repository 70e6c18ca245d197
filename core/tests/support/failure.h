#pragma once
// The message of the CoreError a call throws, so a test can compare it in one line.

#include <functional>
#include <string>

#include "store/core_error.h"

namespace quenbar::testing {

inline std::string failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const CoreError& error) {
        return error.message();
    }
    return "no failure";
}

}  // namespace quenbar::testing
