#pragma once
// The sheet showing one chapter snapshot's text, with the way back and the way to
// put the snapshot back as the chapter's text once the writer has confirmed it.

#include <QDialog>

#include <quenbar/records.h>

class QLabel;
class StyledButton;

class SnapshotPreview : public QDialog {
    Q_OBJECT
public:
    SnapshotPreview(const quenbar::VersionSummary& version, const QString& text, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* text() const { return text_; }
    StyledButton* closeButton() const { return close_; }
    StyledButton* restoreButton() const { return restore_; }

signals:
    // The writer confirmed "Restore" in the alert.
    void restoreConfirmed();

private:
    void confirmRestore();

    QLabel* title_;
    QLabel* text_;
    StyledButton* close_;
    StyledButton* restore_;
};
