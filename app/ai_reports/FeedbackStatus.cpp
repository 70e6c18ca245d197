/*
 * Shows how a feedback submission stands as one line of text, with a check mark once it is sent.
 * The submission's changed signal drives refresh(), which picks text and visibility, while the
 * theme drives restyle(), which only redraws the mark. The submission is held by reference and
 * read anew on each refresh.
 */
#include "ai_reports/FeedbackStatus.h"

#include <QHBoxLayout>
#include <QLabel>

#include <quenbar/bindings.h>

#include "library/FeedbackSubmission.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

FeedbackStatus::FeedbackStatus(FeedbackSubmission& submission, QWidget* parent)
    : QWidget(parent), submission_(submission), symbol_(new QLabel(this)), label_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setFont(Type::body());
    row->addWidget(symbol_);
    row->addWidget(label_, 1);
    connect(&submission_, &FeedbackSubmission::changed, this, &FeedbackStatus::refresh);
    followTheme(this, [this] { restyle(); });
    refresh();
}

// isHidden() tells whether this widget itself was hidden, so the text is also given while a parent
// is not on screen yet.
QString FeedbackStatus::text() const { return isHidden() ? QString() : label_->text(); }

void FeedbackStatus::refresh() {
    // Sent wins over an error. With neither, the label keeps its old text and the whole widget is
    // hidden below, which is why text() checks for that first.
    if (submission_.sent()) {
        label_->setText(uiText("Feedback sent. Thank you!"));
        label_->setTextInteractionFlags(Qt::NoTextInteraction);
    } else if (submission_.error()) {
        label_->setText(QString::fromStdString(quenbar::bindings::localizedCatalog(submission_.error()->toStdString())));
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    symbol_->setVisible(submission_.sent());
    setVisible(submission_.sent() || submission_.error());
}

void FeedbackStatus::restyle() {
    // The colour and the pixel ratio are fixed in the pixmap, so it has to be made again when the
    // theme changes.
    symbol_->setPixmap(icons::pixmap(QStringLiteral("checkmark.circle"), currentPalette().success, 14,
                                     devicePixelRatioF()));
}
