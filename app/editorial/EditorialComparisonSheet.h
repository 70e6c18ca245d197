#pragma once
// One chapter's difference between two client versions, with the author queries
// on that chapter.

#include <quenbar/records.h>

#include "controls/Sheet.h"

class EditorialComparisonSheet : public Sheet {
    Q_OBJECT
public:
    explicit EditorialComparisonSheet(const quenbar::ChapterComparison& comparison, QWidget* parent = nullptr);
    // The texts shown, in order.
    QStringList lines() const { return lines_; }

private:
    QStringList lines_;
};
