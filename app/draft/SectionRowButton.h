#pragma once
// The button of one list row in the draft's side panel: its title as plain text,
// leading-aligned, wrapped over as many lines as the panel's width needs, in the
// quiet look of the shared buttons.

#include <QAbstractButton>

class SectionRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SectionRowButton(const QString& title, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovering_ = false;
};
