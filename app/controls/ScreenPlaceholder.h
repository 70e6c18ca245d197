#pragma once
// What a screen of the row shows until its own view is part of the app: the
// screen's name and a line saying this part isn't built yet.

#include <QWidget>

#include <quenbar/records.h>

class QLabel;

class ScreenPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit ScreenPlaceholder(const quenbar::Screen& screen, QWidget* parent = nullptr);
    QLabel* name() const { return name_; }
    QLabel* line() const { return line_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* name_;
    QLabel* line_;
};
