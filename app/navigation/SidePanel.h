#pragma once
// The frame around the open side panel: the panel's name, a close button, a divider
// and the panel's content, which its own screen supplies. Closing reports
// togglePanel() for this panel, which closes it because it is the open one.

#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QLabel;
class QVBoxLayout;
class StyledButton;

class SidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 280;

    explicit SidePanel(quenbar::RailPanel panel, QWidget* parent = nullptr);
    // With the planning dock for the outline and story-bible panels, the draft's own content for the others.
    SidePanel(quenbar::RailPanel panel, LibraryModel& model, QWidget* parent = nullptr);

    quenbar::RailPanel panel() const { return panel_; }
    // Takes ownership; replaces the content shown before.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    QLabel* title() const { return title_; }
    StyledButton* closeButton() const { return close_; }

signals:
    void togglePanel(quenbar::RailPanel panel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quenbar::RailPanel panel_;
    QVBoxLayout* column_;
    QLabel* title_;
    StyledButton* close_;
    QWidget* content_ = nullptr;
};
