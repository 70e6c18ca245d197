#pragma once
// The tracker of queries to literary agents: counters, the status filter and one
// block per submission with its status picker, edit and delete. The tracker covers
// the whole library, so the host's book plays no part. Every change, and every
// close of the form, reads the tracker again, whether the change worked or not.

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class PlanningView;
class QComboBox;
class QLabel;
class QVBoxLayout;
class StyledButton;
class SubmissionFormView;

class SubmissionTrackerView : public QWidget {
    Q_OBJECT
public:
    explicit SubmissionTrackerView(PlanningView& host);

    void reload();
    QSize sizeHint() const override;

    int revision() const { return revision_; }
    QWidget* page() const { return page_; }
    QLabel* title() const { return title_; }
    StyledButton* addButton() const { return add_; }
    QLabel* counters() const { return counters_; }
    QComboBox* filterPicker() const { return filter_; }
    QLabel* emptyText() const { return empty_; }
    // The submission blocks shown, in list order, each named by its submission id.
    std::vector<QWidget*> rows() const;
    QWidget* row(const std::string& id) const;
    // The open form; null while none is open.
    SubmissionFormView* form() const { return form_; }

    // Opens the form for a new submission, or for the row given.
    void openForm(const std::optional<quenbar::SubmissionRow>& editing);
    void changeStatus(const std::string& id, quenbar::SubmissionStatus status);
    void confirmDeletion(const std::string& id);

private:
    QWidget* makeRow(const quenbar::SubmissionRow& row, const std::vector<quenbar::StatusChoice>& statuses);
    void reread();

    PlanningView& host_;
    std::optional<quenbar::SubmissionStatus> filterStatus_;
    int revision_ = 0;
    std::optional<quenbar::SubmissionRow> editing_;
    std::vector<quenbar::StatusChoice> statuses_;

    QWidget* page_ = nullptr;
    QLabel* title_ = nullptr;
    StyledButton* add_ = nullptr;
    QLabel* counters_ = nullptr;
    QComboBox* filter_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    SubmissionFormView* form_ = nullptr;
};
