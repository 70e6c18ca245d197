/*
 * Steps through grapheme boundaries to count characters or find where to cut.
 */
#include "text/Graphemes.h"

#include <QTextBoundaryFinder>

int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString firstGraphemes(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Stays 0 for a count of zero or less, which gives an empty string.
    int end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // No boundary is left, so the text is shorter than asked.
        if (next < 0) return text;
        end = int(next);
    }
    return text.left(end);
}
