#pragma once
// Tracks whether one window is in full screen and reports each change. The window
// keeps its native decorations; only the flag reaches the interface.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class WindowChromeController : public QObject {
    Q_OBJECT
public:
    // Without an initial state the window's own state is read; the initial state is not reported.
    WindowChromeController(QWidget* window, std::optional<bool> initial, std::function<void(bool)> onChange);

    bool isFullScreen() const { return isFullScreen_; }
    // Records a state; reports it only when it differs from the last one.
    void setFullScreen(bool fullScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<void(bool)> onChange_;
    bool isFullScreen_ = false;
};
