// The shared controls: segmented controls with labels, symbols alone, accented and
// empty, and capsule progress bars from empty to over full.

#include <QVBoxLayout>

#include "Backstage.h"
#include "controls/LabelledBar.h"
#include "controls/ProgressBar.h"
#include "controls/Segmented.h"
#include "scenes.h"
#include "theme/Palette.h"

// Lays out variants of one control in a column on a sheet, shows the sheet at a fixed size and
// returns it. The three scenes share no state and differ in the controls they add. Adding a widget
// to the column makes it a child of the window, so the window deletes it and nothing here has to.
QWidget& segmented(Backstage& stage) {
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    std::vector<Segmented::Item> stages{{QVariant(1), "Plan", QString("map"), true, "Plan: Shape the story"},
                                        {QVariant(2), "Draft", QString("pencil.line"), true, QString()},
                                        {QVariant(3), "Revise", QString("square.3.layers.3d"), true, QString()},
                                        {QVariant(4), "Prepare", QString("paperplane"), true, QString()}};
    column->addWidget(new Segmented("Stages", stages, QVariant(2), false, 13, 10, 5, false), 0, Qt::AlignLeft);
    // The same four stages again without their labels, with the selection moved from Draft to
    // Revise.
    for (auto& item : stages) item.showsLabel = false;
    column->addWidget(new Segmented("Stages", stages, QVariant(3), false, 13, 8, 5, false), 0, Qt::AlignLeft);
    const std::vector<Segmented::Item> workspaces{{QVariant(1), "Writer", std::nullopt, true, QString()},
                                                  {QVariant(2), "Editor", std::nullopt, true, QString()}};
    column->addWidget(new Segmented("Workspace", workspaces, QVariant(1), true, 12, 12, 5, true), 0, Qt::AlignLeft);
    // No items and an invalid value as the selection: the control has to cope with having nothing
    // to draw or select.
    column->addWidget(new Segmented("Empty", {}, QVariant(), false, 13, 10, 5, false), 0, Qt::AlignLeft);
    stage.show(window, QSize(420, 180));
    return window;
}

QWidget& progressBar(Backstage& stage) {
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new ProgressBar(0.35, &Palette::accent, &Palette::border, 3));
    column->addWidget(new ProgressBar(0.7, &Palette::accent, &Palette::border, 4));
    // A fraction above 1 stands for a goal that was passed; the two bars after it test the other
    // end.
    column->addWidget(new ProgressBar(1.2, &Palette::successSolid, &Palette::border, 6));
    column->addWidget(new ProgressBar(0, &Palette::accent, &Palette::border, 6));
    // The margins leave 228 of the 260 pixels, so one percent is a fill of about 2 pixels, next to
    // the bar at exactly zero.
    column->addWidget(new ProgressBar(0.01, &Palette::accent, &Palette::border, 6));
    stage.show(window, QSize(260, 110));
    return window;
}

QWidget& labelledBar(Backstage& stage) {
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // The label is plain text, not worked out from the fraction. The two are kept in step by hand:
    // 24% with 0.24, and 9 of 12 with 0.75.
    column->addWidget(new LabelledBar("Act I · 12,400 words · 24%", 0.24));
    column->addWidget(new LabelledBar("Chapters planned · 9 of 12", 0.75));
    column->addWidget(new LabelledBar("Act III · over the ideal share", 1.3));
    column->addWidget(new LabelledBar("Not started", 0));
    stage.show(window, QSize(300, 180));
    return window;
}
