#pragma once
// One tool of a grid: a button that opens the tool and, where the tool can be
// pinned, the pin button beside it.

#include <string>

#include <QWidget>

#include <quenbar/records.h>

class QToolButton;
class StyledButton;

class ToolTileView : public QWidget {
    Q_OBJECT
public:
    explicit ToolTileView(quenbar::ToolTile tile, QWidget* parent = nullptr);

    const quenbar::ToolTile& tile() const { return tile_; }
    StyledButton* openButton() const { return open_; }
    // None when the tool has no pin tooltip.
    QToolButton* pinButton() const { return pin_; }

signals:
    void openRequested(const std::string& screenId);
    void pinRequested(const std::string& toolId);

private:
    void restyle();

    quenbar::ToolTile tile_;
    StyledButton* open_ = nullptr;
    QToolButton* pin_ = nullptr;
};
