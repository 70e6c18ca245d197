#pragma once
// Fixed texts of the app, by their English wording, in the interface language.

#include <QString>

QString uiText(const char* english);

// "1 word", else the count with the locale's grouping followed by " words".
QString formatWordCount(quint64 count);
