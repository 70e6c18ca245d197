#pragma once
// What the prose editor needs of a theme: the body font and seven text colours,
// the cached serif and monospaced faces, heading sizes and readable ink on highlights.

#include <QColor>
#include <QFont>
#include <QString>

#include "ProseTheme.h"

struct EditorTheme {
    QString name;
    QFont bodyFont;
    QColor ink;
    QColor muted;
    QColor link;
    QColor highlight;
    QColor commentTint;
    QColor rule;
    QColor background;

    // "sepia" and "dark" pick their palettes; every other name gives "light".
    static EditorTheme named(const QString& name);

    // One font per family, size and style for the whole process; the reference stays valid.
    static const QFont& serif(bool bold, bool italic, double size);
    static const QFont& mono(bool bold, bool italic, double size);

    // The same fonts and colours in the editor's own terms.
    quenbar::editor::ProseTheme proseTheme() const;

    double headingSize(unsigned level) const;
    QColor readableInk(const QColor& highlightColor, const QColor& textColor) const;
};

double relativeLuminance(double red, double green, double blue);
