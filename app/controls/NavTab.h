#pragma once
// A tab of the screen row and of the library header's sections: a plain button whose
// label keeps its full size, drawn with the current palette. Pressing it emits
// clicked(); the owner decides what is selected.

#include <QAbstractButton>

class NavTab : public QAbstractButton {
    Q_OBJECT
public:
    NavTab(const QString& label, bool selected, qreal fontSize, qreal vertical, qreal radius, bool mutedWhenIdle,
           QWidget* parent = nullptr);

    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    bool hovering() const { return hovering_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The checked state mirrors the owner's selection, never a click.
    void nextCheckState() override {}

private:
    QFont labelFont() const;

    qreal fontSize_;
    qreal vertical_;
    qreal radius_;
    bool mutedWhenIdle_;
    bool hovering_ = false;
};
