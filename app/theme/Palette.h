#pragma once
// The 47 named interface colours of one theme. Views pick a colour by its role.

#include <QColor>

struct Palette {
    QColor bg;
    QColor bgSunken;
    QColor bgCanvas;
    QColor surface;
    QColor surfaceRaised;
    QColor border;
    QColor borderStrong;
    QColor ink;
    QColor ink2;
    QColor muted;
    QColor accent;
    QColor accentInk;
    QColor accentSoft;
    QColor link;
    QColor success;
    QColor successSoft;
    QColor successBorder;
    QColor successSolid;
    QColor successInk;
    QColor warning;
    QColor warningSoft;
    QColor warningBorder;
    QColor warningSolid;
    QColor warningInk;
    QColor danger;
    QColor dangerSoft;
    QColor dangerBorder;
    QColor dangerSolid;
    QColor dangerInk;
    QColor info;
    QColor infoSoft;
    QColor infoBorder;
    QColor infoSolid;
    QColor infoInk;
    QColor ai;
    QColor aiSoft;
    QColor aiBorder;
    QColor aiSolid;
    QColor aiInk;
    QColor chart1;
    QColor chart2;
    QColor chart3;
    QColor chart4;
    QColor chart5;
    QColor chart6;
    QColor hlSelected;
    QColor hlStyle;

    // Built once per process; callers get copies of the one value.
    static const Palette& light();
    static const Palette& sepia();
    static const Palette& dark();

    bool operator==(const Palette&) const = default;
};
