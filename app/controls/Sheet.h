#pragma once
// The one frame every sheet and alert of the app is drawn in: a title row with the
// close or cancel control at its trailing end, the sheet's content, and an action row
// with destructive actions on the leading side and the one primary action at the
// trailing edge. While open, the window behind is dimmed.

#include <QDialog>
#include <QPointer>
#include <QPushButton>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SheetBackdrop;

enum class SheetAction { primary, secondary, destructive };

// A push button drawn in the sheet's looks; destructive ones take the danger colour.
class SheetButton : public QPushButton {
    Q_OBJECT
public:
    SheetButton(SheetAction action, const QString& text, QWidget* parent = nullptr);

    SheetAction action() const { return action_; }
    // A sheet whose main step changes (ask, then apply) moves its one primary look along.
    void setAction(SheetAction action) {
        action_ = action;
        update();
    }
    QColor labelColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SheetAction action_;
};

class Sheet : public QDialog {
    Q_OBJECT
public:
    explicit Sheet(const QString& title, QWidget* parent = nullptr);
    ~Sheet() override;

    void setTitle(const QString& title);
    QLabel* titleLabel() const { return title_; }
    // The content between the title row and the action row.
    QVBoxLayout* body() const { return body_; }

    // The control in the title row's trailing end; it rejects the sheet as Escape does.
    // A sheet has one: "Close", or "Cancel" where the sheet can be abandoned.
    SheetButton* setCloseControl(const QString& text);
    SheetButton* closeControl() const { return close_; }

    // Places an action in the action row by its kind: destructive ones leading, the primary
    // one trailing, the others just before it. The caller connects what it does.
    SheetButton* addActionButton(SheetAction action, const QString& text);
    // For actions that are not buttons, such as a progress spinner, beside the secondary ones.
    void addToActionRow(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* title_;
    QHBoxLayout* titleRow_;
    QVBoxLayout* body_;
    QHBoxLayout* actions_;
    QHBoxLayout* leading_;
    QHBoxLayout* trailing_;
    SheetButton* close_ = nullptr;
    SheetButton* primary_ = nullptr;
    QPointer<SheetBackdrop> backdrop_;
};
