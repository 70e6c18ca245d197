#pragma once
// One block of a tool report, drawn as a few rows of the report's column: notes,
// stat cards, bar rows with their shares and details, column charts, legends, quote
// cards, lists, the input controls, the empty text and count tables. Every text is
// the core's; acting on a control changes the report's inputs.

#include <QWidget>

#include <quenbar/records.h>

class ManuscriptReports;

class ReportBlockView : public QWidget {
    Q_OBJECT
public:
    ReportBlockView(const quenbar::ReportBlock& block, ManuscriptReports& screen, QWidget* parent = nullptr);

    // The " · " joint between two parts of a line.
    static QString joined(const QString& first, const QString& second);
};
