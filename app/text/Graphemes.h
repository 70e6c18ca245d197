#pragma once
// Lengths the writer sees: user-perceived characters, so an emoji or an accented letter
// typed as two code points counts once and is never cut in half.

#include <QString>

int graphemeCount(const QString& text);
// The first `count` characters; the whole text when it has fewer.
QString firstGraphemes(const QString& text, int count);
