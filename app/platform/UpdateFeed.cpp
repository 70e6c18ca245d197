/*
 * Reads an update feed as a stream and keeps the item with the highest version. Each item gathers
 * its raw texts in a draft; at the item's end tag the draft is checked as a whole and either
 * becomes a typed item or is dropped. The result is good only when the reader reaches the end
 * without an error, so an item found before broken XML is discarded.
 */
#include "platform/UpdateFeed.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace updatefeed {

bool fetchable(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // Plain http passes for this literal address alone; the name localhost is refused.
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

namespace {

struct Draft {
    QString version;
    QString url;
    QString length;
    QString sha256;
};

std::optional<Item> finished(const Draft& draft) {
    Item item;
    qsizetype suffix = 0;
    item.version = QVersionNumber::fromString(draft.version.trimmed(), &suffix);
    // The suffix index is where the number ended, so `1.2.0-beta` stops at 5 of 10 characters and
    // the item is refused.
    if (item.version.isNull() || suffix != draft.version.trimmed().size()) return std::nullopt;
    item.archive = QUrl(draft.url.trimmed(), QUrl::StrictMode);
    if (!fetchable(item.archive)) return std::nullopt;
    bool number = false;
    item.length = draft.length.trimmed().toLongLong(&number);
    if (!number || item.length <= 0) return std::nullopt;
    const QString hex = draft.sha256.trimmed();
    static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Checked before decoding, because fromHex skips characters that are not hex digits. Exactly
    // 64 digits give the 32 bytes of the digest.
    if (!digest.match(hex).hasMatch()) return std::nullopt;
    item.sha256 = QByteArray::fromHex(hex.toLatin1());
    return item;
}

}  // namespace

Result parse(const QByteArray& xml) {
    Result result;
    if (xml.size() > kMaxBytes) return result;
    QXmlStreamReader reader(xml);
    bool rss = false;
    std::optional<Draft> draft;
    // Where character data goes: into the draft's version or digest while inside that element,
    // otherwise nowhere.
    QString* field = nullptr;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD: return result;  // no entities, no outside references
            case QXmlStreamReader::StartElement: {
                const auto name = reader.name();
                const bool own = reader.namespaceUri() == QLatin1String(kNamespace);
                if (!rss) {
                    if (name != QLatin1String("rss") || !reader.namespaceUri().isEmpty() ||
                        reader.attributes().value(QLatin1String("version")) != QLatin1String("2.0"))
                        return result;
                    rss = true;
                } else if (name == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
                    draft = Draft{};
                } else if (draft && name == QLatin1String("enclosure") && reader.namespaceUri().isEmpty()) {
                    draft->url = reader.attributes().value(QLatin1String("url")).toString();
                    draft->length = reader.attributes().value(QLatin1String("length")).toString();
                } else if (draft && own && name == QLatin1String("version")) {
                    field = &draft->version;
                } else if (draft && own && name == QLatin1String("sha256")) {
                    field = &draft->sha256;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                // Appended, since the reader may deliver one element's text in several pieces.
                if (field) *field += reader.text();
                break;
            case QXmlStreamReader::EndElement:
                // Any end tag stops the collecting, and it does so before the draft this pointer
                // leads into can be reset.
                field = nullptr;
                if (draft && reader.name() == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
                    // Strictly greater, so of two items with the same version the earlier one in
                    // the feed stays.
                    if (auto item = finished(*draft); item && (!result.newest || item->version > result.newest->version))
                        result.newest = std::move(item);
                    draft.reset();
                }
                break;
            default: break;
        }
    }
    result.ok = rss && !reader.hasError();
    if (!result.ok) result.newest.reset();
    return result;
}

}  // namespace updatefeed
