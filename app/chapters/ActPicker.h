#pragma once
// The act badge's popover: one choice per act of the book, and a field for any
// other act number.

#include <QAbstractButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <quenbar/records.h>

class QLineEdit;
class QPushButton;

class ActChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    ActChoiceButton(const quenbar::ActChoice& choice, bool isCurrent, QWidget* parent = nullptr);
    bool isCurrent() const { return isCurrent_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool isCurrent_;
    bool hovering_ = false;
};

class ActPicker : public QWidget {
    Q_OBJECT
public:
    ActPicker(uint32_t current, const std::vector<quenbar::ActChoice>& acts, std::function<void(uint32_t)> pick,
              QWidget* parent = nullptr);

    // The typed act number: digits with an optional leading "+", above 0 and fitting 32 bits.
    static std::optional<uint32_t> typedAct(const QString& number);

    QLineEdit* numberField() const { return number_; }
    QPushButton* goButton() const { return go_; }
    const std::vector<ActChoiceButton*>& choices() const { return choices_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitTyped();
    void restyle();

    std::function<void(uint32_t)> pick_;
    std::vector<ActChoiceButton*> choices_;
    QLineEdit* number_;
    QPushButton* go_;
};
