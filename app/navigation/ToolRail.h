#pragma once
// The narrow rail of side-panel buttons beside the book's screen content. It shows the
// panels of the current stage and which one is open; pressing a button reports
// togglePanel(), which opens that panel or closes it when it is the open one.

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <optional>
#include <vector>

#include <quenbar/records.h>

class QVBoxLayout;

class QMenu;

// A symbol over a short label, as every button of the rail is drawn.
class RailTile : public QAbstractButton {
    Q_OBJECT
public:
    RailTile(QString symbol, const QString& label, QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    bool hovering_ = false;
};

// The symbol and label button of one panel.
class RailButton : public RailTile {
    Q_OBJECT
public:
    RailButton(quenbar::RailPanel panel, bool open, QWidget* parent = nullptr);

    quenbar::RailPanel panel() const { return panel_; }
    bool open() const { return isChecked(); }
    void setOpen(bool open);

protected:
    // The checked state mirrors the open panel, never a click.
    void nextCheckState() override {}

private:
    quenbar::RailPanel panel_;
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
    // "Help" at the foot of the rail: the book's help entries in a menu.
    RailTile* helpButton() const { return help_; }
    // The entries the help menu lists for the screen in view.
    void setHelpContext(const quenbar::HelpContext& context) { helpContext_ = context; }
    QMenu* helpMenu();

    static QString railSymbol(quenbar::RailPanel panel);

signals:
    void togglePanel(quenbar::RailPanel panel);
    void helpChosen(const quenbar::HelpItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    QList<RailButton*> buttons_;
    std::vector<quenbar::RailPanel> rail_;
    std::optional<quenbar::RailPanel> openPanel_;
    RailTile* help_;
    QPointer<QMenu> helpMenu_;
    quenbar::HelpContext helpContext_{true, false, false};
};
