#include "chapters/ChapterRowTitle.h"

#include <QPainter>
#include <QStyle>

ChapterRowTitle::ChapterRowTitle(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The title gives way to the row's counts and buttons.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ChapterRowTitle::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ChapterRowTitle::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ChapterRowTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          shownText(), foregroundRole());
}
