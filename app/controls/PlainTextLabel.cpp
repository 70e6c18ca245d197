#include "controls/PlainTextLabel.h"

#include <QLabel>

QLabel* plainTextLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
