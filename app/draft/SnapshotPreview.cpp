#include "draft/SnapshotPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "shell/AlertPresenter.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

SnapshotPreview::SnapshotPreview(const quenbar::VersionSummary& version, const QString& text, QWidget* parent)
    : QDialog(parent),
      title_(new QLabel(QString::fromStdString(version.label), this)),
      text_(new QLabel(text)),
      close_(new StyledButton(ButtonKind::secondary, uiText("Close"), this)),
      restore_(new StyledButton(ButtonKind::primary, uiText("Restore snapshot…"), this)) {
    setWindowTitle(title_->text());
    setFixedSize(480, 380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Font::system(17, QFont::DemiBold));
    column->addWidget(title_);

    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("snapshot-text"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFont(Font::ui13());
    text_->setContentsMargins(10, 8, 10, 8);
    scroller->setWidget(text_);
    column->addWidget(scroller, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    buttons->addWidget(restore_);
    column->addLayout(buttons);

    // Escape is the dialog's own reject, the same as Close.
    connect(close_, &StyledButton::clicked, this, &QDialog::reject);
    connect(restore_, &StyledButton::clicked, this, &SnapshotPreview::confirmRestore);
    followTheme(this, [this, scroller] {
        const Palette& colors = currentPalette();
        setTextColor(title_, colors.ink);
        setTextColor(text_, colors.ink);
        QPalette surface = scroller->palette();
        surface.setColor(QPalette::Window, colors.surface);
        scroller->setPalette(surface);
        scroller->widget()->setAutoFillBackground(false);
    });
}

void SnapshotPreview::confirmRestore() {
    Alert alert;
    alert.title = uiText("Restore this chapter snapshot?");
    alert.buttons = {{uiText("Cancel"), AlertButton::Role::cancel, {}},
                     {uiText("Restore"), AlertButton::Role::normal, {}}};
    if (AlertPresenter::shared().run(alert).button == 1) emit restoreConfirmed();
}
