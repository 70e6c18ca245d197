#pragma once
// The narrow rail of side-panel buttons beside the book's screen content. It shows the
// panels of the current stage and which one is open; pressing a button reports
// togglePanel(), which opens that panel or closes it when it is the open one.

#include <QAbstractButton>
#include <QList>
#include <optional>
#include <vector>

#include <quenbar/records.h>

class QVBoxLayout;

// The symbol and label button of one panel.
class RailButton : public QAbstractButton {
    Q_OBJECT
public:
    RailButton(quenbar::RailPanel panel, bool open, QWidget* parent = nullptr);

    quenbar::RailPanel panel() const { return panel_; }
    bool open() const { return isChecked(); }
    void setOpen(bool open);
    bool hovering() const { return hovering_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The checked state mirrors the open panel, never a click.
    void nextCheckState() override {}

private:
    quenbar::RailPanel panel_;
    bool hovering_ = false;
};

class ToolRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 72;

    explicit ToolRail(QWidget* parent = nullptr);

    // The rail list of the current stage layout, in its order.
    void setRail(const std::vector<quenbar::RailPanel>& rail);
    void setOpenPanel(std::optional<quenbar::RailPanel> panel);
    const QList<RailButton*>& buttons() const { return buttons_; }

    static QString railSymbol(quenbar::RailPanel panel);

signals:
    void togglePanel(quenbar::RailPanel panel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    QList<RailButton*> buttons_;
    std::vector<quenbar::RailPanel> rail_;
    std::optional<quenbar::RailPanel> openPanel_;
};
