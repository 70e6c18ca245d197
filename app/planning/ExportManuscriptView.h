#pragma once
// The publishing stage's export screen: its heading and the button that opens the
// export sheet for the book.

#include <QWidget>

class PlanningView;
class StyledButton;

class ExportManuscriptView : public QWidget {
    Q_OBJECT
public:
    explicit ExportManuscriptView(PlanningView& host);

    StyledButton* exportButton() const { return button_; }

private:
    StyledButton* button_;
};
