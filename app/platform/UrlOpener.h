#pragma once
// Hands a web or mail address to the desktop's URL handler. Every other scheme a
// link can carry (javascript:, file:, data:, custom handlers) is never opened, so a
// link from a shared library file cannot start a program or read a local file.

#include <QString>
#include <QUrl>

class UrlOpener {
public:
    // The address when it parses and its scheme, lower-cased, is http, https or mailto.
    static bool opens(const QUrl& url);
    static bool opens(const QString& href) { return opens(QUrl(href, QUrl::StrictMode)); }
    // True when the address went to the desktop's handler; tests record it with
    // QDesktopServices::setUrlHandler.
    static bool open(const QString& href);
};
