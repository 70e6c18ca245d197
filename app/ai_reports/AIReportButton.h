#pragma once
// One report of the catalogue: its name on at most two lines and a chevron, on the
// window colour in a rounded shape; the whole shape takes clicks.

#include <QAbstractButton>

class AIReportButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AIReportButton(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textBox(const QRect& bounds) const;
    // The label as drawn: wrapped, at most two lines, elided at the end.
    QStringList lines(int width) const;
};
