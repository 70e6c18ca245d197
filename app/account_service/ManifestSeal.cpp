/*
 * Turns a byte array into a sealed box and back with OpenSSL. Each call derives the 32-byte key
 * again from the token, so the two directions share no state and need only the same token. Sealing
 * joins nonce, ciphertext and tag into one array; opening cuts the array at those fixed sizes and
 * hands back plaintext only after the tag has been checked.
 */
#include "account_service/ManifestSeal.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int nonceSize = 12;
constexpr int tagSize = 16;

// Lets every early return below release the cipher context.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

}  // namespace

QByteArray ManifestSeal::key(const QString& token) {
    QByteArray secret = token.toUtf8();
    QByteArray out(32, '\0');
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf) return {};
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The derivation context keeps its own reference to the KDF, so this one can go before the
    // null check and is released on both paths.
    EVP_KDF_free(kdf);
    if (!ctx) return {};
    char digest[] = "SHA256";
    // These entries only point at digest, secret and infoLabel, which must stay alive and unmoved
    // until the derivation has run. The label goes in without its closing zero byte.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret.data(), size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(infoLabel), sizeof(infoLabel) - 1),
        OSSL_PARAM_construct_end(),
    };
    const bool ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), params) == 1;
    EVP_KDF_CTX_free(ctx);
    // An empty array means failure, which is why callers test for exactly 32 bytes.
    return ok ? out : QByteArray();
}

QByteArray ManifestSeal::seal(const QString& token, const QByteArray& plaintext) {
    const QByteArray k = key(token);
    QByteArray nonce(nonceSize, '\0');
    if (k.size() != 32 || RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceSize) != 1) return {};
    Cipher c(EVP_CIPHER_CTX_new());
    QByteArray cipher(plaintext.size(), '\0');
    QByteArray tag(tagSize, '\0');
    int length = 0;
    int tail = 0;
    const auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    // The nonce length has to be set after the cipher is chosen and before the nonce is given,
    // hence the two init calls.
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.get(), nullptr, nullptr, u(k), u(nonce)) != 1 ||
        EVP_EncryptUpdate(c.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length, u(plaintext),
                          int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(cipher.data()) + length, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        return {};
    // 100 bytes of plaintext give a box of 12 + 100 + 16 = 128 bytes.
    return nonce + cipher + tag;
}

std::optional<QByteArray> ManifestSeal::open(const QString& token, const QByteArray& box) {
    // With at least 28 bytes the three cuts below cannot overlap; at exactly 28 the ciphertext is
    // empty.
    if (box.size() < nonceSize + tagSize) return std::nullopt;
    const QByteArray k = key(token);
    if (k.size() != 32) return std::nullopt;
    const QByteArray nonce = box.left(nonceSize);
    const QByteArray cipher = box.mid(nonceSize, box.size() - nonceSize - tagSize);
    QByteArray tag = box.right(tagSize);
    QByteArray plain(cipher.size(), '\0');
    int length = 0;
    int tail = 0;
    const auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    Cipher c(EVP_CIPHER_CTX_new());
    // The tag must be set before the final call, which compares it. Until that succeeds the bytes
    // in plain are unverified, so a failure discards them.
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.get(), nullptr, nullptr, u(k), u(nonce)) != 1 ||
        EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, u(cipher),
                          int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &tail) != 1)
        return std::nullopt;
    return plain;
}
