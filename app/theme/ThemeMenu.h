#pragma once
// The small theme menu of the library and book headers.

#include <QToolButton>

class Theme;

class ThemeMenu : public QToolButton {
    Q_OBJECT
public:
    explicit ThemeMenu(Theme& theme, QWidget* parent = nullptr);

private:
    void restyle();

    Theme& theme_;
};
