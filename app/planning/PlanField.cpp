/*
 * Holds one editable text and decides when to hand it to the save function. An edit goes through
 * changed, which keeps the text in value_, registers it with the model as pending and restarts a
 * timer. The timer, Return, hiding, destruction or the model's own request then lead to commit,
 * which saves only if the text differs from lastSaved_. The detail style uses a one-line editor,
 * line_, and the other styles a multi-line one, text_, so just one of the two pointers is set.
 */
#include "planning/PlanField.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int summaryPadding = 8;

int minimumLines(PlanField::Style style) {
    return style == PlanField::Style::summary ? 2 : 1;
}

// A summary stops growing at 5 lines and scrolls from there without a visible bar; for the others
// 1000 is in practice no limit.
int maximumLines(PlanField::Style style) {
    return style == PlanField::Style::summary ? 5 : 1000;
}

}  // namespace

// value_ and lastSaved_ both start as the original text, so a field that is never edited saves
// nothing.
PlanField::PlanField(LibraryModel& model, const QString& label, const std::string& original, Style style, Save save,
                     const QString& symbol, QWidget* parent)
    : QWidget(parent), model_(model), style_(style), save_(std::move(save)), value_(original), lastSaved_(original),
      symbolName_(symbol), delay_(new QTimer(this)) {
    delay_->setSingleShot(true);
    connect(delay_, &QTimer::timeout, this, &PlanField::commit);

    if (style_ == Style::detail) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(7);
        symbol_ = new QLabel(this);
        symbol_->setFixedWidth(16);
        symbol_->setAlignment(Qt::AlignCenter);
        row->addWidget(symbol_);
        line_ = new QLineEdit(QString::fromStdString(original), this);
        line_->setFrame(false);
        line_->setFont(Type::body());
        line_->setToolTip(label);
        line_->setMinimumHeight(22);
        row->addWidget(line_, 1);
        setMinimumHeight(22);
        // textEdited reports typing only, not text set by code.
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) { changed(text.toStdString()); });
        connect(line_, &QLineEdit::returnPressed, this, &PlanField::commit);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        if (style_ == Style::labeled) {
            caption_ = new QLabel(label, this);
            caption_->setFont(Type::caption());
            alignToLeadingEdge(caption_);
            column->addWidget(caption_);
        }
        text_ = new QPlainTextEdit(QString::fromStdString(original), this);
        text_->setTabChangesFocus(true);
        text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        text_->installEventFilter(this);
        if (style_ == Style::title) text_->setFont(Font::system(16, QFont::DemiBold));
        else text_->setFont(Type::body());
        if (style_ != Style::labeled) text_->setFrameShape(QFrame::NoFrame);
        column->addWidget(text_);
        connect(text_, &QPlainTextEdit::textChanged, this, [this] {
            fitHeight();
            const std::string text = text_->toPlainText().toStdString();
            // textChanged also fires for changes of formatting, so the comparison keeps those from
            // starting the save timer.
            if (text != value_) changed(text);
        });
        // A new width can wrap the text into more or fewer lines without changing it, so the
        // height has to follow the layout as well as the text.
        connect(text_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &PlanField::fitHeight);
    }
    editor()->setAccessibleName(label);
    if (line_) line_->setPlaceholderText(label);
    if (text_) text_->setPlaceholderText(label);
    followTheme(this, [this] { restyle(); });
    fitHeight();
}

// Sends what the timer had not yet sent. The model and whatever the save function uses must
// therefore outlive the field.
PlanField::~PlanField() {
    commit();
}

QWidget* PlanField::editor() const {
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(text_);
}

void PlanField::changed(const std::string& text) {
    value_ = text;
    registerPending();
    // Starting a running timer begins its wait anew, so a save waits for a pause in typing.
    delay_->start(static_cast<int>(quenbar::bindings::fixedLimit()));
}

// May be called at any time and repeatedly: once a text has been handed over, a second call finds
// it equal to lastSaved_ and saves nothing.
void PlanField::commit() {
    delay_->stop();
    if (value_ != lastSaved_) {
        // Set first: a failed text is not sent again, and a save's alert that takes
        // the focus away and comes back here finds nothing to send.
        const std::string text = value_;
        lastSaved_ = text;
        // Gets the local copy, which stays the same if events handled during the save change
        // value_.
        save_(text);
    }
    // Needed even when nothing was sent: text typed and then taken back equals lastSaved_, but its
    // registration is still there to be dropped.
    registerPending();
}

// Keeps at most one entry with the model, made when text becomes pending and dropped when it no
// longer is. The entry lets the model save the text before the timer does. Its callback holds this
// object, so the entry must not outlast the field.
void PlanField::registerPending() {
    if (pending() && !pendingKey_) {
        pendingKey_ = model_.addPendingText([this] {
            commit();
            return true;
        });
    } else if (!pending() && pendingKey_) {
        model_.dropPendingText(*pendingKey_);
        pendingKey_.reset();
    }
}

bool PlanField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        // Swallowing the key keeps Return from adding a line break, with Shift held too, since
        // modifiers are not checked. Pasted text can still bring line breaks in.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlanField::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and leaves
    // the timer to do the save. Hiding by the application, such as a change of page, saves at
    // once.
    if (!event->spontaneous()) commit();
}

void PlanField::fitHeight() {
    if (!text_) return;
    // The layout of a plain text edit measures its height in lines, not pixels, hence the clamp to
    // line counts and the multiplication below. A summary of 7 lines counts as 5; with a line
    // spacing of 18, a document margin of 4 and no other margins or frame, that makes 5 * 18 + 8 =
    // 98 pixels.
    const int lines = std::clamp(static_cast<int>(text_->document()->documentLayout()->documentSize().height()),
                                 minimumLines(style_), maximumLines(style_));
    const int margins = static_cast<int>(text_->document()->documentMargin() * 2) + text_->frameWidth() * 2 +
                        text_->contentsMargins().top() + text_->contentsMargins().bottom();
    int height = lines * text_->fontMetrics().lineSpacing() + margins;
    if (style_ == Style::title) height = std::max(height, 20);
    text_->setFixedHeight(height);
}

void PlanField::restyle() {
    const Palette& palette = currentPalette();
    const QString ink = (style_ == Style::title || style_ == Style::labeled ? palette.ink : palette.ink2).name();
    const QString muted = palette.muted.name();
    if (line_) {
        line_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; }").arg(ink));
        QPalette colours = line_->palette();
        colours.setColor(QPalette::PlaceholderText, palette.muted);
        line_->setPalette(colours);
        symbol_->setPixmap(icons::pixmap(symbolName_, palette.muted, 14, devicePixelRatioF()));
        // The detail style has no text_, so it must leave before the code below uses that pointer.
        return;
    }
    QPalette colours = text_->palette();
    colours.setColor(QPalette::PlaceholderText, palette.muted);
    text_->setPalette(colours);
    switch (style_) {
    case Style::summary:
        text_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border-radius: 6px; "
                                            "padding: %3px; }")
                                 .arg(ink, palette.bg.name())
                                 .arg(summaryPadding));
        break;
    case Style::labeled:
        caption_->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
        text_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; "
                                            "border-radius: 6px; }")
                                 .arg(ink, palette.surface.name(), palette.borderStrong.name()));
        break;
    default:
        text_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: transparent; }").arg(ink));
        break;
    }
    // A style sheet can change the frame and font measures that the height is worked out from, so
    // it is fitted again.
    fitHeight();
}
