#pragma once
// The main window: its size rules, its full-screen flag and the content view of the
// active library model, rebuilt from scratch whenever that model becomes another object.
// Closing it asks the quit decision first, since closing the main window quits.

#include <QMainWindow>
#include <QPointer>

#include "shell/ContentView.h"

class AccountWorkspace;
class AlertPresenter;
class QuitDelegate;
class Theme;
class WindowChromeController;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1240, 820};
    static constexpr QSize minimumContentSize{760, 480};

    // Without a quit decision the window closes whenever asked.
    MainWindow(AccountWorkspace& account, Theme& theme, AlertPresenter& alerts, QuitDelegate* quit = nullptr,
               QWidget* parent = nullptr);

    ContentView* content() const { return content_; }
    bool isFullScreenFlag() const;

    // A new content view for the model that is active now.
    void rebuildContent();

signals:
    // The window closed for good; the app goes with it.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AccountWorkspace& account_;
    Theme& theme_;
    AlertPresenter& alerts_;
    QPointer<QuitDelegate> quit_;
    QPointer<ContentView> content_;
    WindowChromeController* chrome_;
};
