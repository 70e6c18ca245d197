/*
 * Works out and paints what stands beside a paragraph's text. The prepare step turns the
 * paragraph's containers and style into bar offsets, a marker and its font and colour; draw then
 * places them using the lines of the finished layout, so it paints nothing before there is one.
 */
#include "ProseLayoutFragment.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QTextLayout>

#include "AttributedDocument.h"

namespace quenbar::editor {

ProseLayoutFragment ProseLayoutFragment::prepare(const QTextBlock& block, const ParagraphStyle& style,
                                                 const ProseTheme& theme, const QString& manuscriptLanguage) {
    ProseLayoutFragment fragment;
    // The empty last paragraph has nothing to decorate.
    if (!block.isValid() || (!block.next().isValid() && block.length() <= 1)) return fragment;
    BlockInfo info = AttributedDocument::blockInfo(block);
    fragment.rtl = block.textDirection() == Qt::RightToLeft ||
                   QLocale(manuscriptLanguage).textDirection() == Qt::RightToLeft;
    fragment.barColor = theme.rule;
    double x = 0;
    for (const Container& c : info.containers) {
        if (std::holds_alternative<Container::blockquote>(c.value)) {
            fragment.bars.push_back(x);
            // Each level moves the next one inward. With a body size of 16, two nested quotes have
            // bars at 0 and 19, while a quote inside a list has its bar at 36.
            x += theme.bodySize() + 3;
        } else {
            x += 36;
        }
    }
    if (style.marker) {
        fragment.marker = style.marker;
        fragment.markerFont = serifFont(false, false, theme.bodySize());
        // The marker takes the colour of the paragraph's first piece of text; an empty paragraph
        // has none, so a plain format stands in.
        QTextCharFormat first = block.begin().atEnd() ? QTextCharFormat() : block.begin().fragment().charFormat();
        fragment.markerColor = AttributedDocument::presentation(first, info, theme).foreground;
    }
    return fragment;
}

void ProseLayoutFragment::draw(QPainter& painter, const QTextBlock& block, double edge, QPointF origin) const {
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    QTextLine firstLine = layout->lineAt(0);
    QTextLine lastLine = layout->lineAt(layout->lineCount() - 1);
    double top = origin.y() + firstLine.y();
    double bottom = origin.y() + lastLine.y() + lastLine.height();
    for (double bar : bars) painter.fillRect(QRectF(edge + bar, top, barWidth, bottom - top), barColor);
    if (!marker) return;
    QFontMetricsF metrics(markerFont);
    double width = metrics.horizontalAdvance(*marker);
    QRectF text = firstLine.naturalTextRect().translated(origin);
    // The marker goes outside the side where reading starts: with text from 50, a gap of 8 and a
    // width of 12, it is drawn at 30.
    double x = rtl ? text.right() + markerGap : text.left() - markerGap - width;
    painter.save();
    painter.setFont(markerFont);
    painter.setPen(markerColor);
    // Text is drawn from its baseline, hence the ascent.
    painter.drawText(QPointF(x, origin.y() + firstLine.y() + firstLine.ascent()), *marker);
    painter.restore();
}

}  // namespace quenbar::editor
