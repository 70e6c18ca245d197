/*
 * Puts a fixed text on the clipboard and reads it back, so a copy is confirmed only when the same
 * text returns. The flag copied_ drives both label and icon: copy() sets it from the read-back,
 * and the single-shot timer clears it after copiedMs.
 */
#include "ai_reports/ReportCopyButton.h"

#include <QClipboard>
#include <QGuiApplication>

#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

ReportCopyButton::ReportCopyButton(QString text, QString label, QWidget* parent)
    : StyledButton(ButtonKind::quiet, label, parent), text_(std::move(text)), label_(std::move(label)) {
    setIconSize(QSize(13, 13));
    setAccessibleName(label_);
    reset_.setSingleShot(true);
    reset_.setInterval(copiedMs);
    connect(&reset_, &QTimer::timeout, this, [this] { setCopied(false); });
    connect(this, &QAbstractButton::clicked, this, &ReportCopyButton::copy);
    followTheme(this, [this] { restyle(); });
}

void ReportCopyButton::copy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without this, the same text left by an earlier press would match the read-back even if the
    // new write was refused.
    clipboard->clear();
    clipboard->setText(text_);
    // The clipboard says nothing of a refused write; reading it back tells.
    setCopied(clipboard->text() == text_);
}

void ReportCopyButton::setCopied(bool copied) {
    // A second press while "Copied" shows changes nothing, so the moment is not extended.
    if (copied == copied_) return;
    copied_ = copied;
    // A failed repeat press also turns the flag off, while the timer is still running, hence the
    // stop.
    if (copied_)
        reset_.start();
    else
        reset_.stop();
    restyle();
}

void ReportCopyButton::restyle() {
    setText(copied_ ? QStringLiteral("Copied") : label_);
    setIcon(icons::icon(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), currentPalette().ink2, 13));
    updateGeometry();
    update();
}
