#pragma once
// The margin decorations of one paragraph: its list marker in front of the first line
// and one bar for every quote level it sits in.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <QTextBlock>
#include <optional>
#include <vector>

#include "ParagraphStyler.h"
#include "ProseTheme.h"

namespace quenbar::editor {

struct ProseLayoutFragment {
    static constexpr double markerGap = 8;
    static constexpr double barWidth = 3;

    bool rtl = false;
    std::optional<QString> marker;
    QFont markerFont;
    QColor markerColor;
    // Bar positions measured from the unindented edge of the text.
    std::vector<double> bars;
    QColor barColor;

    static ProseLayoutFragment prepare(const QTextBlock& block, const ParagraphStyle& style, const ProseTheme& theme,
                                       const QString& manuscriptLanguage);
    // `edge` is the unindented left edge of the text in the painter's coordinates and
    // `origin` the block layout's position there.
    void draw(QPainter& painter, const QTextBlock& block, double edge, QPointF origin) const;
};

}  // namespace quenbar::editor
