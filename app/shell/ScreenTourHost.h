#pragma once
// The main window's screen tours: the strip that offers the tour of the screen in
// view, the tour a help item asks for, and the overlay while a tour shows. A tour
// counts as seen once its offer is answered or the writer went through it to the end.

#include <QObject>
#include <QPointer>
#include <optional>

#include <quenbar/records.h>

#include "controls/TourSpotlight.h"

class LibraryModel;
class PromptSurface;
class QBoxLayout;
class QWidget;

class ScreenTourHost : public QObject {
    Q_OBJECT
public:
    // The strip goes into the column at `stripIndex`; the overlay covers `host`.
    ScreenTourHost(LibraryModel& model, QWidget& host, QBoxLayout& column, int stripIndex);

    // The tour of what the window shows, if it has one.
    std::optional<quenbar::WriterTour> currentTour() const;
    // Whether the strip offers the current tour now.
    bool offersTour() const;
    const std::optional<quenbar::WriterTour>& offeredHelp() const { return offeredHelp_; }
    PromptSurface* offerStrip() const { return strip_; }
    TourSpotlight* spotlight() const { return spotlight_; }

    void answerOffer(bool show);
    void closeTour(bool finished);

private:
    void showOffer();
    void handleHelpItem();
    void setOfferedHelp(std::optional<quenbar::WriterTour> tour);
    void markSeen(quenbar::WriterTour tour);

    LibraryModel& model_;
    QWidget& host_;
    // The strip in its margins; hidden whole, so no empty band stays above the screen.
    QWidget* holder_;
    PromptSurface* strip_;
    std::optional<quenbar::WriterTour> dismissedTour_;
    std::optional<quenbar::WriterTour> offeredHelp_;
    QPointer<TourSpotlight> spotlight_;
};
