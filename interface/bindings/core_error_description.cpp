/*
 * Builds the debug text of a CoreError from a fixed prefix, the case name and the message as a
 * quoted literal.
 */
#include "core_error_description.h"

namespace quenbar::bindings {
namespace {

const char* case_name(CoreError::Kind kind) {
    switch (kind) {
        case CoreError::Kind::NotFound: return "NotFound";
        case CoreError::Kind::DiskFull: return "DiskFull";
        case CoreError::Kind::Storage: return "Storage";
        case CoreError::Kind::Import: return "Import";
        case CoreError::Kind::Io: return "Io";
        case CoreError::Kind::SyncedFolder: return "SyncedFolder";
        case CoreError::Kind::Refused: return "Refused";
    }
    return "";
}

// Works byte by byte, which is sound for UTF-8: bytes of a multi-byte character are 0x80 or above
// and match no case here. Control characters without a case of their own are copied unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string error_description(const CoreError& error) {
    return std::string("QuenbarCore.CoreError.") + case_name(error.kind()) + "(message: " + quoted(error.message()) + ")";
}

}  // namespace quenbar::bindings
