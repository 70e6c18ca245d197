#include "chapters/ChapterStyle.h"

#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/Font.h"
#include "theme/Icons.h"

StatusColors StatusColors::of(quenbar::ChapterStatus status, const Palette& p) {
    switch (status) {
        case quenbar::ChapterStatus::writing: return {p.accent, p.accent, p.accentSoft, withAlpha(p.accent, 0.35)};
        case quenbar::ChapterStatus::revised: return {p.warningSolid, p.warning, p.warningSoft, p.warningBorder};
        case quenbar::ChapterStatus::final: return {p.successSolid, p.success, p.successSoft, p.successBorder};
        case quenbar::ChapterStatus::draft: break;
    }
    return {p.muted, p.ink2, p.bgSunken, p.borderStrong};
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}


QFont trackedFont(int pixelSize, QFont::Weight weight, qreal tracking) {
    QFont font = Font::system(pixelSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

SymbolButton::SymbolButton(QString symbol, int side, int symbolSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), symbolSize_(symbolSize) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void SymbolButton::setColors(QColor symbol, QColor fill) {
    color_ = symbol;
    fill_ = fill;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    if (fill_.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, fill_);
    }
    const QPixmap picture = icons::pixmap(symbol_, color_, symbolSize_, devicePixelRatioF());
    painter.drawPixmap((width() - symbolSize_) / 2, (height() - symbolSize_) / 2, picture);
}
