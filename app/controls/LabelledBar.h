#pragma once
// A text with a thin bar below it showing a fraction of a whole, clamped to 0..1;
// the bar is announced by the same text. The planning tools use it for act shares,
// plan progress, arcs and curves.

#include <QString>
#include <QWidget>

class ProgressBar;
class QLabel;

class LabelledBar : public QWidget {
    Q_OBJECT
public:
    LabelledBar(const QString& text, double fraction, QWidget* parent = nullptr);

    void setValue(const QString& text, double fraction);
    QLabel* label() const { return label_; }
    ProgressBar* bar() const { return bar_; }

private:
    QLabel* label_;
    ProgressBar* bar_;
};
