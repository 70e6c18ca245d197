#include "chapters/NotesField.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "chapters/ChapterStyle.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

NotesField::NotesField(const QString& placeholder, QWidget* parent) : QFrame(parent), editor_(new QPlainTextEdit(this)) {
    setFixedHeight(66);
    setAccessibleName(placeholder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 4, 5, 4);
    layout->addWidget(editor_);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setFont(Type::caption());
    editor_->setPlaceholderText(placeholder);
    editor_->setAccessibleName(placeholder);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    editor_->document()->setDocumentMargin(1);
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        QPalette palette = editor_->palette();
        palette.setColor(QPalette::Text, colors.ink);
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, withAlpha(colors.muted, 0.8));
        editor_->setPalette(palette);
        update();
    });
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_) emit edited(editor_->toPlainText());
    });
}

QString NotesField::text() const { return editor_->toPlainText(); }

void NotesField::setText(const QString& text) {
    if (editor_->toPlainText() == text) return;
    showing_ = true;
    editor_->setPlainText(text);
    showing_ = false;
}

void NotesField::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, colors.surface);
    painter.strokePath(shape, QPen(colors.border, 1));
}
