#pragma once
// A small chip of the word-count bar that shows whether a writing aid is on and opens
// its settings or switches it when clicked.

#include <QAbstractButton>
#include <QString>

class AidChip : public QAbstractButton {
    Q_OBJECT
public:
    AidChip(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool on_ = false;
};
