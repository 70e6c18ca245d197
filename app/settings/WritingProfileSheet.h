#pragma once
// The writer's profile from the first run, edited again from the settings: who
// writes, how, what help they want and the daily goal. A failed save keeps the sheet
// open with the core's message.

#include <functional>
#include <memory>
#include <vector>

#include <quenbar/bindings.h>

#include "controls/Sheet.h"

class QLabel;

class WritingProfileSheet : public Sheet {
    Q_OBJECT
public:
    WritingProfileSheet(std::shared_ptr<quenbar::bindings::BookLibrary> db, quenbar::WritingProfile profile,
                        std::function<void()> saved, QWidget* parent = nullptr);

    const quenbar::WritingProfile& profile() const { return profile_; }
    const QString& error() const { return error_; }
    void saveProfile();

private:
    void setSupport(quenbar::SupportWanted value, bool on);

    std::shared_ptr<quenbar::bindings::BookLibrary> db_;
    quenbar::WritingProfile profile_;
    std::function<void()> saved_;
    QString error_;
    QLabel* errorLine_;
};
