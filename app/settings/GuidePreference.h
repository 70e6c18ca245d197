#pragma once
// The switch on a feature-guide slide: one writing aid's state read from the core
// when shown, and a change stored at once; a failed store shows the core's message.

#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QCheckBox;
class QLabel;

class GuidePreference : public QWidget {
    Q_OBJECT
public:
    GuidePreference(LibraryModel& model, quenbar::GuideToggle setting, const QString& label, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    QCheckBox* toggle() const { return toggle_; }

private:
    bool read() const;

    LibraryModel& model_;
    quenbar::GuideToggle setting_;
    bool on_ = false;
    QCheckBox* toggle_;
    QLabel* error_;
};
