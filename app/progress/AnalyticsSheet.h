#pragma once
// The full writing statistics in a sheet: summary cards, the 90-day heat map, daily
// and hourly charts, words by book and today's line, all as the core wrote them.

#include <QDialog>

#include <quenbar/records.h>

class QLabel;
class StyledButton;

class AnalyticsSheet : public QDialog {
    Q_OBJECT
public:
    explicit AnalyticsSheet(const quenbar::AnalyticsPage& page, QWidget* parent = nullptr);

    StyledButton* closeButton() const { return close_; }
    // Every text line of the sheet, top to bottom, for tests and the screenshots.
    QStringList lines() const;

private:
    StyledButton* close_;
};
