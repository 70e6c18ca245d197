#pragma once
// The current screen of the book workspace: the draft layout on the draft
// screen, another screen's own view otherwise, nothing without a screen.

#include <QPointer>
#include <QWidget>
#include <string>

class LibraryModel;
class Theme;

class ScreenContent : public QWidget {
    Q_OBJECT
public:
    ScreenContent(LibraryModel& model, Theme& theme, QWidget* parent = nullptr);
    // The view of the current screen; none without one.
    QWidget* current() const { return current_; }

private:
    void refresh();

    LibraryModel& model_;
    Theme& theme_;
    QPointer<QWidget> current_;
    std::string shownId_;
};
