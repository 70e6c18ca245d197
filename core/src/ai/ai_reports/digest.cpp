/*
 * Wraps an OpenSSL SHA-256 context so that bytes can be added piecemeal and read out once as a raw
 * digest; a failing OpenSSL call throws.
 */
#include "ai/ai_reports/digest.h"

#include <openssl/evp.h>

#include <cstdint>

#include <stdexcept>

namespace quenbar::ai_reports {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
    // This also runs when the Sha256 constructor throws, and EVP_MD_CTX_free accepts null.
    ~Context() { EVP_MD_CTX_free(md); }
};

namespace {
[[noreturn]] void digest_failed() { throw std::runtime_error("SHA-256 is unavailable"); }
}  // namespace

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    context_->md = EVP_MD_CTX_new();
    if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) digest_failed();
}

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
    if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1) digest_failed();
}

void Sha256::add_item(std::string_view bytes) {
    uint64_t length = bytes.size();
    char prefix[8];
    // Least significant byte first: a length of 258 becomes 2, 1 and six zeros.
    for (char& byte : prefix) {
        byte = static_cast<char>(length & 0xff);
        length >>= 8;
    }
    add(std::string_view(prefix, 8));
    add(bytes);
}

// Ends the digest; nothing more may be added afterwards.
std::string Sha256::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->md, digest, &length) != 1) digest_failed();
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace quenbar::ai_reports
