#pragma once
// The findings of one client manuscript as a list to narrow, tick and decide in a
// batch. Every list and count it shows is the core's queue for the current filter;
// a decision is one core call for the ticked findings that the filter shows. Rows are
// made as they scroll into view.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

#include "library/LibraryModel.h"

class EditorialQueueRows;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class EditorialQueue : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // The status group lives in the desk, so it outlives this view.
        std::function<void(const quenbar::QueueStatus&)> groupChanged;
        std::function<void(const std::string&)> open;
        std::function<void()> applied;
    };

    EditorialQueue(LibraryModel& model, quenbar::ReviewHeader header, quenbar::QueueStatus group, Callbacks callbacks,
                   QWidget* parent = nullptr);

    // The filter the list is read with.
    quenbar::QueueFilter filter() const;
    // The ticked findings that the current filter shows.
    std::vector<std::string> chosen() const;
    void setTicked(const std::string& findingId, bool on);
    void applyDecision();

private:
    void refresh();
    void fillCategories();

    LibraryModel& model_;
    quenbar::ReviewHeader header_;
    quenbar::QueueStatus group_;
    Callbacks callbacks_;

    std::string category_;
    std::optional<quenbar::Severity> level_;
    quenbar::QueueSort sort_ = quenbar::QueueSort::severityFirst;
    std::set<std::string> selected_;
    quenbar::ReviewStatus decision_ = quenbar::ReviewStatus::confirmed;
    std::vector<std::string> shown_;

    QLineEdit* search_ = nullptr;
    QLineEdit* assignee_ = nullptr;
    QWidget* categoryRow_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QWidget* result_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* apply_ = nullptr;
    EditorialQueueRows* rows_ = nullptr;
};
