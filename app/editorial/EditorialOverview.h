#pragma once
// The review's overview: the pinned shortcuts, the findings and decisions summary,
// how far each chapter is checked and the recent checks. It reads the core when
// built and leaves out each part whose read fails.

#include <functional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

#include "library/LibraryModel.h"

class EditorialOverview : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const std::string& pinId)> startPin;
        std::function<void()> openManuscript;
        std::function<void(const std::string& chapterId)> openChapter;
        std::function<void(const quenbar::QueueStatus&)> showQueue;
    };

    EditorialOverview(std::shared_ptr<LibraryModel::Library> library, const quenbar::ReviewHeader& header,
                      Callbacks callbacks, QWidget* parent = nullptr);

    // The summary's first count: findings not yet decided, never below zero.
    static uint32_t unreviewed(const quenbar::ReviewHeader& header);

private:
    Callbacks callbacks_;
};
