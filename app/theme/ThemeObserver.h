#pragma once
// Calls a widget's restyle function now and whenever the app theme changes.

#include <QWidget>
#include <functional>

void followTheme(QWidget* widget, std::function<void()> restyle);
