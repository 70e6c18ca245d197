#pragma once
// Fixed texts of the app, by their English wording, in the interface language.

#include <QString>
#include <initializer_list>
#include <utility>

// Marks an English literal kept in a table and shown later through uiText, so the
// text harvest finds it.
#define QB_TEXT(english) english

QString uiText(const char* english);
QString uiText(const QString& english);

// An English template with its "{name}" placeholders filled, then localized as a whole:
// the core recognises the template and translates it around the values.
QString uiFormat(const char* englishTemplate, std::initializer_list<std::pair<const char*, QString>> values);

// "1 word", else the count with the locale's grouping followed by " words".
QString formatWordCount(quint64 count);
