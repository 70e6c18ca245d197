#pragma once
// The product tour over a host widget: the host dimmed but for a ringed hole around
// one marked element, and a callout with the step's counter, title and text and the
// buttons to go back, go on or close. Steps whose element is not shown are left out;
// with none left the callout says the tour is not ready and offers only "Close".

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <quenbar/records.h>

class QLabel;
class QVBoxLayout;
class StyledButton;

class TourSpotlight : public QWidget {
    Q_OBJECT
public:
    // `close` gets true only when the writer went past the last step.
    TourSpotlight(QWidget& host, std::vector<quenbar::TourStep> tour, std::function<void(bool finished)> close);

    // The tour's steps whose element is shown, in the tour's order.
    static std::vector<quenbar::TourStep> keptSteps(const std::vector<quenbar::TourStep>& tour,
                                                    const std::map<QString, QRect>& frames);

    const std::vector<quenbar::TourStep>& steps() const { return steps_; }
    const std::map<QString, QRect>& frames() const { return frames_; }
    int index() const { return index_; }
    std::optional<quenbar::TourStep> currentStep() const;
    // The current element's frame clipped to the host; null without one.
    QRect spotlight() const;
    // Whether the callout sits on the top half, away from an element in the lower half.
    bool calloutAtTop() const;
    QWidget* callout() const { return callout_; }

    void move(int delta);

signals:
    // The step's title took accessibility focus, as it does on every step.
    void announced(QWidget* title);

public:
    // Collects the marks again, as the screens below lay out on their own.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void stepChanged();
    void buildCallout();
    // Shows the current step, or the not-ready text without the step's buttons.
    void fillCallout();
    void placeCallout();
    void finish(bool finished);

    QWidget& host_;
    std::vector<quenbar::TourStep> tour_;
    std::function<void(bool)> close_;
    std::vector<quenbar::TourStep> steps_;
    std::map<QString, QRect> frames_;
    int index_ = 0;
    std::optional<std::string> shownStep_;
    QWidget* callout_;
    QVBoxLayout* content_;
    QLabel* counter_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QLabel* notReady_ = nullptr;
    StyledButton* back_ = nullptr;
    StyledButton* next_ = nullptr;
    bool closing_ = false;
};
