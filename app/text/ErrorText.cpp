/*
 * Tests the dynamic type, so a CoreError passed as std::exception still matches.
 */
#include "text/ErrorText.h"

#include <quenbar/bindings.h>

std::string errorText(const std::exception& error) {
    if (const auto* core = dynamic_cast<const quenbar::CoreError*>(&error)) return core->message();
    return error.what();
}
