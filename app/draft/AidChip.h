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
    // Whether screen readers hear "on" or "off" as the chip's value; a chip whose title
    // is its reading (the sprint's clock) has none.
    bool readsOnOff() const { return readsOnOff_; }
    void setReadsOnOff(bool reads) { readsOnOff_ = reads; }
    // Only the symbol, for a bar too narrow for every title; the title stays its accessible name.
    void setCompact(bool compact);
    // The width with its title, whether compact or not.
    int fullWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool on_ = false;
    bool readsOnOff_ = true;
    bool compact_ = false;
};
