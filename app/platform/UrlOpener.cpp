/*
 * Parses a link strictly, checks its scheme against three allowed ones and passes on what fits;
 * the result is the desktop service's own answer.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>

bool UrlOpener::opens(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool UrlOpener::open(const QString& href) {
    const QUrl url(href, QUrl::StrictMode);
    if (!opens(url)) return false;
    return QDesktopServices::openUrl(url);
}
