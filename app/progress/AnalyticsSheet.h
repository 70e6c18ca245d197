#pragma once
// The full writing statistics in a sheet: summary cards, the 90-day heat map, daily
// and hourly charts, words by book and today's line, all as the core wrote them.

#include <QPointer>
#include <functional>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class QLabel;
class QScrollArea;
class TourSpotlight;

class AnalyticsSheet : public Sheet {
    Q_OBJECT
public:
    // `tourFinished` runs when the writer went through the sheet's tour to its end.
    explicit AnalyticsSheet(const quenbar::AnalyticsPage& page, std::function<void()> tourFinished = {},
                            QWidget* parent = nullptr);

    SheetButton* closeButton() const { return closeControl(); }
    SheetButton* tourButton() const { return tour_; }
    // The tour over the statistics while it shows.
    TourSpotlight* spotlight() const;
    void startTour();
    // Every text line of the sheet, top to bottom, for tests and the screenshots.
    QStringList lines() const;

private:
    SheetButton* tour_;
    QScrollArea* scroll_;
    std::function<void()> tourFinished_;
    QPointer<TourSpotlight> spotlight_;
};
