#pragma once
// The row above an open tool: the way back to its grid and, for a tool that can be
// pinned, its pin button. Hidden on screens the core gives no header for.

#include <optional>

#include <QWidget>

#include <quenbar/records.h>

class PlanningView;
class StyledButton;

class ToolHeaderBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolHeaderBar(PlanningView& host);

    // Reads the header of the host's screen again.
    void reload();

    const std::optional<quenbar::ToolHeader>& header() const { return header_; }
    StyledButton* backButton() const { return back_; }
    StyledButton* pinButton() const { return pin_; }

private:
    void restyle();

    PlanningView& host_;
    std::optional<quenbar::ToolHeader> header_;
    StyledButton* back_ = nullptr;
    StyledButton* pin_ = nullptr;
};
