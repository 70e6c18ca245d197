/*
 * Gives a rule character its size and its look in a text document. Once install has registered the
 * handler, the layout asks intrinsicSize for a box nearly as wide as the text column, and
 * drawObject fills a line one unit high across its middle.
 */
#include "RuleAttachment.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

#include "AttributedDocument.h"

namespace quenbar::editor {

QSizeF RuleAttachment::intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) {
    QTextBlock block = document->findBlock(position);
    double width = document->textWidth() - 2 * document->documentMargin();
    if (block.isValid()) width -= block.blockFormat().indent() * document->indentWidth();
    QFontMetricsF metrics(format.toCharFormat().font());
    // A document without a set text width reports -1, so the floor of 1 keeps the box from going
    // negative.
    return QSizeF(std::max(1.0, width - 4), 2 * metrics.xHeight());
}

void RuleAttachment::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat&) {
    painter->fillRect(QRectF(rect.x(), rect.y() + std::floor(rect.height() / 2), rect.width(), 1), color_);
}

RuleAttachment* RuleAttachment::install(QTextDocument& document, QColor color) {
    // The document is the parent and deletes the handler with itself.
    auto* rule = new RuleAttachment(color, &document);
    document.documentLayout()->registerHandler(ruleObjectType, rule);
    return rule;
}

}  // namespace quenbar::editor
