#pragma once
// How the app describes a CoreError wherever a generic error display asks for
// a description: the value's full debug text, message quoted.

#include <string>

#include "core_error_type.h"

namespace quenbar::bindings {

// QuenbarCore.CoreError.NotFound(message: "That book isn't in your library anymore.")
std::string error_description(const CoreError& error);

}  // namespace quenbar::bindings
