#pragma once
// Draws the one character of a horizontal rule: a hairline across the line.

#include <QColor>
#include <QObject>
#include <QTextObjectInterface>

namespace quenbar::editor {

class RuleAttachment : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit RuleAttachment(QColor color, QObject* parent = nullptr) : QObject(parent), color_(color) {}

    QColor color() const { return color_; }
    void setColor(QColor color) { color_ = color; }

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

    // Registers the attachment as the handler of rule characters in the document's layout.
    static RuleAttachment* install(QTextDocument& document, QColor color);

private:
    QColor color_;
};

}  // namespace quenbar::editor
