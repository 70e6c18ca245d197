#pragma once
// Work a window's first frame does not need: while the window is shown but not yet
// painted, the job waits for its first expose; otherwise it runs at once.

#include <QWidget>
#include <functional>

void afterFirstFrame(QWidget& widget, std::function<void()> job);
