#pragma once
// The main window: its size rules, its full-screen flag and the content view of the
// active library model, rebuilt from scratch whenever that model becomes another object.

#include <QMainWindow>
#include <QPointer>

#include "shell/ContentView.h"

class AccountWorkspace;
class AlertPresenter;
class Theme;
class WindowChromeController;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1240, 820};
    static constexpr QSize minimumContentSize{760, 480};

    MainWindow(AccountWorkspace& account, Theme& theme, AlertPresenter& alerts, QWidget* parent = nullptr);

    ContentView* content() const { return content_; }
    bool isFullScreenFlag() const;

    // A new content view for the model that is active now.
    void rebuildContent();

private:
    AccountWorkspace& account_;
    Theme& theme_;
    AlertPresenter& alerts_;
    QPointer<ContentView> content_;
    WindowChromeController* chrome_;
};
