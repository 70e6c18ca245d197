#pragma once
// The "Shortcuts" menu of a tool row or workflow card: pin it to the reading pane or
// to the overview, or take the pin away. The labels read the stored pins each time
// the menu opens; the core's toggle decides what a press does.

#include <functional>
#include <memory>
#include <string>

#include <QToolButton>

#include "library/LibraryModel.h"

class EditorialShortcuts : public QToolButton {
    Q_OBJECT
public:
    EditorialShortcuts(LibraryModel& model, std::string pinId, std::function<void()> changed,
                       QWidget* parent = nullptr);

    // The menu's two labels as they read now.
    QStringList labels() const;
    void togglePin(quenbar::PinSurface surface);

private:
    void fill();

    LibraryModel& model_;
    std::string pinId_;
    std::function<void()> changed_;
};
