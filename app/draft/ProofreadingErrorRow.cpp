/*
 * Lays out a wrapping message beside a retry button. The row holds no proofreading state: the
 * owner supplies the text, which is kept only in the label, and listens for retry() to start
 * another attempt.
 */
#include "draft/ProofreadingErrorRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

ProofreadingErrorRow::ProofreadingErrorRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("proofreading-error"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(28, 4, 28, 4);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("proofreading-error-message"));
    message_->setFont(Type::caption());
    message_->setWordWrap(true);
    // The stretch of 1 gives the message all the spare width, so it wraps before the button is
    // squeezed.
    row->addWidget(message_, 1, Qt::AlignVCenter);
    retry_ = new QPushButton(uiText("Retry AI proofreading"), this);
    retry_->setObjectName(QStringLiteral("retry-ai-proofreading"));
    // The click is passed straight on as the row's own signal.
    connect(retry_, &QPushButton::clicked, this, &ProofreadingErrorRow::retry);
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    followTheme(this, [this] { restyle(); });
}

void ProofreadingErrorRow::setMessage(const QString& message) { message_->setText(message); }
QString ProofreadingErrorRow::message() const { return message_->text(); }

void ProofreadingErrorRow::restyle() { setTextColor(message_, currentPalette().ink); }
