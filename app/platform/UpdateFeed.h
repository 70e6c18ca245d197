#pragma once
// The update feed: an RSS 2.0 channel whose items each carry a version, an enclosure
// with the archive's https address and length, and the archive's SHA-256 digest.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

namespace updatefeed {

// Namespace of the feed's own item elements, `version` and `sha256`.
inline constexpr char kNamespace[] = "https://quenbar.app/xmlns/update";
// Feeds larger than this are refused unread.
inline constexpr qint64 kMaxBytes = 1024 * 1024;

struct Item {
    QVersionNumber version;
    QUrl archive;
    qint64 length = 0;
    QByteArray sha256;  // raw digest, 32 bytes
};

struct Result {
    bool ok = false;                // false: not a feed this app reads
    std::optional<Item> newest;     // the highest well-formed item, if any
};

// Addresses the updater may fetch: https, or plain http to this machine alone.
bool fetchable(const QUrl& url);

// Items with a missing or malformed field, or an address it may not fetch, are passed
// over; a document type declaration or broken XML fails the whole feed.
Result parse(const QByteArray& xml);

}  // namespace updatefeed
