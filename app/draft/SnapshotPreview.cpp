/*
 * Shows the given text read-only in a scrolling, selectable label and asks for confirmation before
 * it reports that a restore is wanted. It changes no chapter itself: the confirmed choice leaves
 * as a signal, and whoever opened the sheet does the restoring and closes it.
 */
#include "draft/SnapshotPreview.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

SnapshotPreview::SnapshotPreview(const quenbar::VersionSummary& version, const QString& text, QWidget* parent)
    : Sheet(QString::fromStdString(version.label), parent), text_(new QLabel(text)) {
    setFixedSize(480, 380);
    layout()->setSpacing(Space::l);
    // Escape is the sheet's own reject, the same as Close.
    close_ = setCloseControl(uiText("Close"));
    restore_ = addActionButton(SheetAction::primary, uiText("Restore snapshot…"));

    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("snapshot-text"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Plain text keeps a label from reading tags in the chapter's own words as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFont(Type::body());
    text_->setContentsMargins(Space::sides(Space::m, Space::s));
    // The label was made without a parent; the scroll area takes ownership of it here.
    scroller->setWidget(text_);
    body()->addWidget(scroller, 1);

    connect(restore_, &QPushButton::clicked, this, &SnapshotPreview::confirmRestore);
    followTheme(this, [this, scroller] {
        const Palette& colors = currentPalette();
        setTextColor(text_, colors.ink);
        QPalette surface = scroller->palette();
        surface.setColor(QPalette::Window, colors.surface);
        scroller->setPalette(surface);
        // QScrollArea turns this filling on in setWidget, so it is turned off again to let the
        // surface colour show through.
        scroller->widget()->setAutoFillBackground(false);
    });
}

void SnapshotPreview::confirmRestore() {
    Alert alert;
    alert.title = uiText("Restore this chapter snapshot?");
    alert.buttons = {{uiText("Cancel"), AlertButton::Role::cancel, {}},
                     {uiText("Restore"), AlertButton::Role::normal, {}}};
    // The index follows the order of the button list above: 0 is Cancel, 1 is Restore. Reordering
    // that list means changing this number.
    if (AlertPresenter::shared().run(alert).button == 1) emit restoreConfirmed();
}
