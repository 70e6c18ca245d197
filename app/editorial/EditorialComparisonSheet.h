#pragma once
// One chapter's difference between two client versions, with the author queries
// on that chapter.

#include <QDialog>

#include <quenbar/records.h>

class EditorialComparisonSheet : public QDialog {
    Q_OBJECT
public:
    explicit EditorialComparisonSheet(const quenbar::ChapterComparison& comparison, QWidget* parent = nullptr);
    // The texts shown, in order.
    QStringList lines() const { return lines_; }

private:
    QStringList lines_;
};
