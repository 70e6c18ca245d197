#pragma once
// The app's segmented control: a row of segments in one rounded frame. It shows the
// selection it is given and reports a choice through select(); the owner changes its
// model and hands the new selection back. Choices are any value with equality,
// carried in a QVariant.

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

class SegmentButton;

class Segmented : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QVariant choice;  // also identifies the segment: the choices of one control are distinct
        QString label;
        std::optional<QString> symbol;
        bool showsLabel = true;  // the label stays the accessibility label either way
        QString help;            // empty: no tooltip
        bool operator==(const Item&) const = default;
    };
    enum class Move { previous, next, first, last };

    static constexpr qreal outerRadius = 8;
    static constexpr int frameInset = 2;
    static constexpr qreal segmentRadius = 6;
    static constexpr int equalWidthSpacing = 2;

    Segmented(const QString& label, std::vector<Item> items, QVariant selection, bool accented, qreal fontSize,
              qreal horizontal, qreal vertical, bool equalWidths, QWidget* parent = nullptr);

    const std::vector<Item>& items() const { return items_; }
    void setItems(std::vector<Item> items);
    const QVariant& selection() const { return selection_; }
    void setSelection(const QVariant& selection);
    bool accented() const { return accented_; }
    const QList<SegmentButton*>& segments() const { return segments_; }

    // Emits select() with the target and reports the key handled; with no items it
    // changes nothing and reports the key ignored.
    bool moveSelection(Move move);

signals:
    void select(const QVariant& choice);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    std::vector<Item> items_;
    QVariant selection_;
    bool accented_;
    qreal fontSize_;
    qreal horizontal_;
    qreal vertical_;
    bool equalWidths_;
    QList<SegmentButton*> segments_;
};

// One drawn segment. Arrow keys, Home and End move the control's selection while it has focus.
class SegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    SegmentButton(Segmented& control, Segmented::Item item, bool chosen, bool accented, qreal fontSize,
                  qreal horizontal, qreal vertical, qreal cornerRadius, bool expands, QWidget* parent = nullptr);

    const Segmented::Item& item() const { return item_; }
    bool chosen() const { return isChecked(); }
    void setChosen(bool chosen);
    bool hovering() const { return hovering_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The checked state mirrors the control's selection, never a click.
    void nextCheckState() override {}

private:
    QFont labelFont() const;
    int symbolSize() const;

    Segmented& control_;
    Segmented::Item item_;
    bool accented_;
    qreal fontSize_;
    qreal horizontal_;
    qreal vertical_;
    qreal cornerRadius_;
    bool expands_;
    bool hovering_ = false;
};

// Gives every segment the width of the widest, or an equal share of narrower bounds.
class EqualWidthSegments : public QLayout {
public:
    explicit EqualWidthSegments(int spacing, QWidget* parent = nullptr);
    ~EqualWidthSegments() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& bounds) override;

private:
    int spacing_;
    QList<QLayoutItem*> items_;
};
