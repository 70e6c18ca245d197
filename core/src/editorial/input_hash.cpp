/*
 * Turns JSON into one fixed text and hashes that text, so equal values give equal hashes in
 * whatever order their members were added.
 */
#include "editorial/input_hash.h"

#include <openssl/evp.h>

#include "core_error_type.h"

namespace quenbar::editorial::checks {

std::string compact_json(const nlohmann::json& value) {
    // Invalid UTF-8 becomes the replacement character; the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw CoreError::storage("The digest of the manuscript couldn't be computed.");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xAF gives "af".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0F];
    }
    return hex;
}

std::string input_hash(const nlohmann::json& value) { return sha256_hex(compact_json(value)); }

}  // namespace quenbar::editorial::checks
