#pragma once
// The sheet showing one chapter snapshot's text, with the way back and the way to
// put the snapshot back as the chapter's text once the writer has confirmed it.

#include <quenbar/records.h>

#include "controls/Sheet.h"

class QLabel;

class SnapshotPreview : public Sheet {
    Q_OBJECT
public:
    SnapshotPreview(const quenbar::VersionSummary& version, const QString& text, QWidget* parent = nullptr);

    QLabel* title() const { return titleLabel(); }
    QLabel* text() const { return text_; }
    SheetButton* closeButton() const { return close_; }
    SheetButton* restoreButton() const { return restore_; }

signals:
    // The writer confirmed "Restore" in the alert.
    void restoreConfirmed();

private:
    void confirmRestore();

    QLabel* text_;
    SheetButton* close_;
    SheetButton* restore_;
};
