#include "text/UiText.h"

#include <QLocale>
#include <quenbar/bindings.h>

QString uiText(const char* english) {
    return QString::fromStdString(quenbar::bindings::localizedCatalog(english));
}

QString formatWordCount(quint64 count) {
    if (count == 1) return QStringLiteral("1 word");
    return QLocale().toString(count) + QStringLiteral(" words");
}
