#pragma once
// The findings queue's rows, built only where they can be seen. A manuscript may carry
// thousands of findings, and a widget for each would make every filter change crawl.
// All rows share one height, so the list keeps its full length for the scroll bar
// while only the rows in and near the visible part exist as widgets.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include <quenbar/records.h>

class QScrollArea;

class EditorialQueueRows : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<bool(const std::string&)> isTicked;
        std::function<void(const std::string&, bool)> toggled;
        std::function<void(const std::string&)> open;
    };

    // Rows built while nothing says what is visible: the top of the list.
    static constexpr std::size_t unseenRows = 50;

    explicit EditorialQueueRows(Callbacks callbacks, QWidget* parent = nullptr);

    void setRows(std::vector<quenbar::QueueRow> rows);
    // Shows a tick set from outside on the row, when it is built.
    void showTicked(const std::string& findingId, bool on);
    std::size_t builtCount() const { return built_.size(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(std::size_t index);
    void fill();
    void watchScrolling();
    QRect visibleArea() const;

    Callbacks callbacks_;
    std::vector<quenbar::QueueRow> rows_;
    std::map<std::size_t, QWidget*> built_;
    int step_ = 1;
    int width_ = 0;
    QPointer<QScrollArea> area_;
};
