#pragma once
// An account book the current plan does not let the writer edit: its whole text to read,
// with "Export…" and "Done", and never an editor. The read-through is built on a worker.

#include <QPointer>
#include <memory>
#include <optional>
#include <variant>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/Sheet.h"
#include "transfer/ReadThroughView.h"

class LibraryModel;
class QLabel;
class QVBoxLayout;

class AccountReadOnlyBook : public Sheet {
    Q_OBJECT
public:
    AccountReadOnlyBook(quenbar::ProjectSummary book, std::shared_ptr<quenbar::bindings::BookLibrary> db,
                        LibraryModel& model, QWidget* parent = nullptr);

    const quenbar::ProjectSummary& book() const { return book_; }
    // Set once the read-through has loaded, or the text of its failure.
    ReadThroughView* manuscript() const { return manuscript_; }
    const std::optional<QString>& problem() const { return problem_; }
    // The lock line of the top row.
    QString notice() const;

signals:
    void loaded();

private:
    void load();
    void present(const std::variant<quenbar::ReadThrough, QString>& result);

    quenbar::ProjectSummary book_;
    std::shared_ptr<quenbar::bindings::BookLibrary> db_;
    LibraryModel& model_;
    QPointer<ReadThroughView> manuscript_;
    std::optional<QString> problem_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
};
