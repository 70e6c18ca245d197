/*
 * Passes English wording through the core's catalog as UTF-8, after any placeholders are filled
 * and the singular or plural template is chosen.
 */
#include "text/UiText.h"

#include <QLocale>
#include <quenbar/bindings.h>

QString uiText(const char* english) {
    return QString::fromStdString(quenbar::bindings::localizedCatalog(english));
}

QString uiText(const QString& english) {
    return QString::fromStdString(quenbar::bindings::localizedCatalog(english.toStdString()));
}

QString uiFormat(const char* englishTemplate, std::initializer_list<std::pair<const char*, QString>> values) {
    QString text = QString::fromUtf8(englishTemplate);
    for (const auto& [name, value] : values)
        text.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
    return uiText(text);
}

QString formatWordCount(quint64 count) {
    // Just 1 takes the singular: 0 gives "0 words", and 1234 gives "1,234 words" in a US English
    // locale.
    return uiFormat(count == 1 ? "{count} word" : "{count} words", {{"count", QLocale().toString(count)}});
}
