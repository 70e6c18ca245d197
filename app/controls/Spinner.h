#pragma once
// A small spinning arc in the muted colour, for work that runs for an unknown time.
// It turns only while it is shown.

#include <QBasicTimer>
#include <QWidget>

class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr, int size = 14);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBasicTimer timer_;
    int angle_ = 0;
};
