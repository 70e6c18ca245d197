#pragma once
// The sheet that lets the writer's model compare the books of one series: it shows what
// the check will read, sends the core's prompt, and lists the findings the core accepted.
// A result read from books that changed meanwhile is not shown.

#include <QUuid>
#include <memory>
#include <optional>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Spinner;
namespace quenbar::bindings {
class BookLibrary;
}

class SeriesContinuityView : public Sheet {
    Q_OBJECT
public:
    SeriesContinuityView(std::shared_ptr<quenbar::bindings::BookLibrary> db, QString id, QString title,
                         LibraryModel& model, QWidget* parent = nullptr);
    ~SeriesContinuityView() override;

    // "world_rule" as "World Rule".
    static QString heading(const std::string& text);

    const std::optional<quenbar::SeriesReviewResult>& result() const { return result_; }
    const std::optional<quenbar::SeriesReviewRequest>& request() const { return request_; }
    const QString& message() const { return message_; }
    bool running() const { return running_; }
    SheetButton* runButton() const { return run_; }
    SheetButton* cancelButton() const { return cancel_; }

    // Ignored while a check runs.
    void startCheck();
    void cancelCheck();

signals:
    void stateChanged();

protected:
    void done(int result) override;

private:
    void loadRequest();
    void finish(std::optional<quenbar::SeriesReviewResult> result, const QString& message);
    void refresh();

    std::shared_ptr<quenbar::bindings::BookLibrary> db_;
    QString id_;
    QString title_;
    LibraryModel& model_;
    std::optional<quenbar::SeriesReviewResult> result_;
    std::optional<quenbar::SeriesReviewRequest> request_;
    QString message_;
    bool running_ = false;
    // Raised by each start and each cancel, so what an older check returns is dropped.
    int check_ = 0;
    bool closed_ = false;
    std::optional<QUuid> send_;

    QLabel* coverage_;
    Spinner* spinner_;
    SheetButton* cancel_;
    SheetButton* run_;
    QLabel* messageLabel_;
    QScrollArea* scroller_;
    QWidget* list_;
    QVBoxLayout* cards_;
};
