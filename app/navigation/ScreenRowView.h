#pragma once
// The row of screen tabs of the current stage, then the add-screen button and, for a
// real book, its revision-plan button. It holds no navigation state: it shows the
// screens, current screen id and book it is given and reports choices. Only whether
// the screen picker is up is its own; the owner presents the picker while it is.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

class NavTab;
class QHBoxLayout;
class QScrollArea;
class QToolButton;

class ScreenRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 38;

    // Makes the revision-plan button of a book; the row shows it for a book that is not the sample.
    using RevisionPlanButtonMaker = std::function<QWidget*(const quenbar::ProjectSummary& book)>;

    explicit ScreenRowView(RevisionPlanButtonMaker makeRevisionPlanButton, QWidget* parent = nullptr);

    void setScreens(const std::vector<quenbar::Screen>& screens);
    void setScreenId(const std::string& screenId);
    void setBook(const std::optional<quenbar::ProjectSummary>& book);

    bool picking() const { return picking_; }
    // The owner clears it when the picker's sheet is dismissed, by the picker or the writer.
    void setPicking(bool picking);

    QList<NavTab*> tabs() const { return tabs_; }
    QToolButton* addButton() const { return addButton_; }
    QScrollArea* scroller() const { return scroller_; }
    QWidget* revisionPlanButton() const { return revisionPlanButton_; }

signals:
    void selectScreen(const QString& screenId);
    void pickingChanged(bool picking);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildTabs();

    RevisionPlanButtonMaker makeRevisionPlanButton_;
    QScrollArea* scroller_;
    QWidget* strip_;
    QHBoxLayout* row_;
    QList<NavTab*> tabs_;
    std::vector<quenbar::Screen> screens_;
    std::string screenId_;
    QToolButton* addButton_;
    QWidget* revisionPlanButton_ = nullptr;
    std::optional<quenbar::ProjectSummary> book_;
    bool picking_ = false;
};
