/*
 * Makes an empty label owned by its parent and aligns it once, by the direction it has then.
 */
#include "controls/PlainTextLabel.h"

#include <QLabel>

#include "controls/LeadingEdge.h"

QLabel* plainTextLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    alignToLeadingEdge(label);
    return label;
}
