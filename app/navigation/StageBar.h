#pragma once
// The writing stages of a book as one segmented control. It shows the stage it is
// given and reports the writer's choice through selectStage(), also for the current
// stage (which goes back to that stage's first screen).

#include <QWidget>
#include <vector>

#include <quenbar/records.h>

class Segmented;

class StageBar : public QWidget {
    Q_OBJECT
public:
    explicit StageBar(bool showsLabels, QWidget* parent = nullptr);

    // The layouts in the order the bar shows them.
    void setLayouts(const std::vector<quenbar::StageLayout>& layouts);
    void setStage(quenbar::Stage stage);
    Segmented* control() const { return control_; }

    static QString stageSymbol(quenbar::Stage stage);

signals:
    void selectStage(quenbar::Stage stage);

private:
    bool showsLabels_;
    Segmented* control_;
};
