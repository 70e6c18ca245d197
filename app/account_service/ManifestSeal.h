#pragma once
// Seals the offline account manifest: AES-256-GCM under a key derived from the account's
// token with HKDF-SHA256 (no salt), stored as nonce (12 bytes), ciphertext and tag (16
// bytes). Without the token the file cannot be read, and any change to it is detected.

#include <QByteArray>
#include <QString>
#include <optional>

namespace ManifestSeal {

// The label is part of the file format: every build that reads old manifests keeps it.
inline constexpr char infoLabel[] = "Quenbar offline account manifest v1";
static_assert(sizeof(infoLabel) - 1 == 35);

QByteArray key(const QString& token);
// A fresh random nonce for every call; empty only when the cipher itself fails.
QByteArray seal(const QString& token, const QByteArray& plaintext);
// Nothing for a box that is too short, altered, or sealed under another token.
std::optional<QByteArray> open(const QString& token, const QByteArray& box);

}  // namespace ManifestSeal
