#pragma once
// One entry of the settings window's section list: its label on a rounded fill
// when selected, a lighter fill while the pointer is over an unselected one.

#include <QAbstractButton>

class SettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsRow(const QString& label, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool selected_ = false;
    bool hovering_ = false;
};
