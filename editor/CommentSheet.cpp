/*
 * Builds and paints the modal sheet that asks for a comment's note. The constructor lays out a
 * title row with "Cancel", the shortened selection, the note field and the "Add" button, and ties
 * the buttons to accept and reject. The caller learns the outcome from the dialog's result and
 * then reads note(). Colours come from the palette at paint time, so both paint handlers follow a
 * palette change.
 */
#include "CommentSheet.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

namespace quenbar::editor {

namespace {

// The English text is itself the lookup key, so rewording a literal here also changes which
// catalog entry is asked for.
QString translated(const char* english) { return QString::fromStdString(bindings::localizedCatalog(english)); }

// The sheet's one primary action, filled in the palette's accent as the app's sheets draw it.
class PrimaryButton : public QPushButton {
public:
    PrimaryButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        // Makes Qt repaint when the pointer enters or leaves, which the underMouse() shade in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        setFont(font);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Padding of 14 at each side and 6 above and below: a label 30 wide and 16 high gives 58
        // by 28.
        return {metrics.horizontalAdvance(text()) + 2 * 14, metrics.height() + 2 * 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colours = palette();
        QColor fill = isEnabled() ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid);
        // Pressed wins over hovered, with the darker 125 against 110; a disabled button keeps its
        // plain fill.
        if (isEnabled() && (isDown() || underMouse())) fill = fill.darker(isDown() ? 125 : 110);
        QPainterPath shape;
        // The half-pixel inset centres the outline on pixels and keeps it inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, fill);
        // The focus ring shows only once the window's focus has been moved by keyboard, not after
        // a mouse click.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(colours.color(QPalette::Text), 2));
            painter.drawPath(shape);
        }
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

CommentSheet::CommentSheet(const QString& selectedText, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("comment-sheet"));
    setWindowTitle(translated("Comment on selection"));
    // A sheet of its window: it blocks that window only.
    setWindowModality(Qt::WindowModal);
    // The app's sheet frame, built here from the palette: editor/ does not link the app's controls.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    auto* message = new QLabel(translated("Comment on selection"), this);
    message->setObjectName(QStringLiteral("sheet-title"));
    QFont title = message->font();
    title.setPixelSize(18);
    title.setWeight(QFont::DemiBold);
    message->setFont(title);
    titleRow->addWidget(message, 1, Qt::AlignVCenter);
    auto* cancel = new QPushButton(translated("Cancel"), this);
    // Buttons in a dialog are auto-default, so otherwise "Cancel" would become the default button
    // while it has focus.
    cancel->setAutoDefault(false);
    titleRow->addWidget(cancel, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    // A long selection is cut short: the sheet only reminds the writer what it is about.
    constexpr int shownCharacters = 280;
    // A selection of 300 characters shows its first 280, trimmed, and an ellipsis; one of exactly
    // 280 is shown whole.
    const QString shown =
        selectedText.size() > shownCharacters ? selectedText.left(shownCharacters).trimmed() + u'…' : selectedText;
    auto* quoted = new QLabel(shown, this);
    quoted->setObjectName(QStringLiteral("comment-selection"));
    quoted->setWordWrap(true);
    // Selected words that look like markup must appear as typed, not be rendered as rich text.
    quoted->setTextFormat(Qt::PlainText);
    quoted->setMaximumWidth(280);
    quoted->setForegroundRole(QPalette::PlaceholderText);
    quoted->setVisible(!selectedText.isEmpty());
    column->addWidget(quoted);

    note_ = new QLineEdit(this);
    note_->setPlaceholderText(translated("Add a note…"));
    note_->setAccessibleName(translated("Comment"));
    note_->setFixedSize(280, 26);
    column->addWidget(note_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    add_ = new PrimaryButton(translated("Add"), this);
    // Lets Enter in the note field press "Add".
    add_->setDefault(true);
    buttons->addWidget(add_);
    column->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    note_->setFocus(Qt::OtherFocusReason);
}

void CommentSheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so without
    // the reduction the right and bottom edges would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Returned as typed, neither trimmed nor checked for being empty.
QString CommentSheet::note() const { return note_->text(); }

}  // namespace quenbar::editor
