/*
 * Fixes the text of an app-side failure when the exception is built, so what() only hands out a
 * pointer to a stored string. Kinds get a set sentence from describe(), while core_panic() goes
 * through the private constructor and keeps the message it is given, even an empty one.
 */
#include "binding_internal_error.h"

namespace quenbar::bindings {
namespace {

const char* describe(BindingInternalError::Kind kind) {
    using Kind = BindingInternalError::Kind;
    switch (kind) {
        case Kind::bufferOverflow: return "Reading the requested value would read past the end of the buffer";
        case Kind::incompleteData: return "The buffer still has data after lifting its containing value";
        case Kind::unexpectedOptionalTag: return "Unexpected optional tag; should be 0 or 1";
        case Kind::unexpectedEnumCase: return "Raw enum value doesn't match any cases";
        case Kind::unexpectedNullPointer: return "Raw pointer value was null";
        case Kind::unexpectedCallStatusCode: return "Unexpected call status code";
        case Kind::unexpectedCallError: return "CALL_ERROR but no errorClass specified";
        case Kind::unexpectedStaleHandle: return "The object in the handle map has been dropped already";
        case Kind::corePanic: return "The core failed without saying why";
    }
    // The switch names every Kind, so only a value cast from outside the enumeration gets here.
    return "";
}

}  // namespace

BindingInternalError::BindingInternalError(Kind kind) : kind_(kind), description_(describe(kind)) {}

BindingInternalError BindingInternalError::core_panic(std::string message) {
    return BindingInternalError(Kind::corePanic, std::move(message));
}

}  // namespace quenbar::bindings
