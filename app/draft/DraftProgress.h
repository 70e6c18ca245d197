#pragma once
// The writing-aid chips of the word-count bar. The proofreading chip shows whether
// proofreading is on and opens its settings; it is left out while the model holds no
// proofreading settings.

#include <QPointer>
#include <QWidget>

class AidChip;
class LibraryModel;
class QFrame;

class DraftProgress : public QWidget {
    Q_OBJECT
public:
    explicit DraftProgress(LibraryModel& model, QWidget* parent = nullptr);

    AidChip* proofreadChip() const { return proofread_; }
    // The open proofreading popover, or null.
    QFrame* proofreadPopover() const { return proofreadOpen_.data(); }
    void openProofreadSettings();

private:
    void refresh();

    LibraryModel& model_;
    AidChip* proofread_;
    QPointer<QFrame> proofreadOpen_;
};
