#pragma once
// The window of one help entry: a link to the how-to guides, a short slideshow,
// the keyboard shortcuts, the release notes, or the help-and-support content.

#include <functional>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class QVBoxLayout;
class Theme;

class DesktopHelp : public Sheet {
    Q_OBJECT
public:
    DesktopHelp(const quenbar::HelpItem& item, LibraryModel& model, Theme& theme, std::function<void()> quit,
                QWidget* parent = nullptr);

    const quenbar::HelpItem& item() const { return item_; }
    int position() const { return position_; }
    int slideCount() const { return static_cast<int>(slides_.size()); }
    void showSlide(int position);

private:
    struct Slide {
        QString title;
        QString body;
        std::optional<quenbar::GuideToggle> toggle;
        QString toggleLabel;
    };

    quenbar::HelpItem item_;
    LibraryModel& model_;
    std::vector<Slide> slides_;
    int position_ = 0;
    QVBoxLayout* content_;
    QWidget* slide_ = nullptr;
};
