#pragma once
// A planning tool that is one count table of the book: character screen time or
// chapter lengths, read again on every reload of the plan page. A table that
// cannot be read shows nothing.

#include <functional>

#include <QWidget>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class CountTableView;
class PlanningView;

class CountTableTool : public QWidget {
    Q_OBJECT
public:
    using Read = std::function<quenbar::CountTable(quenbar::bindings::BookLibrary&, const std::string& bookId)>;

    CountTableTool(PlanningView& host, Read read);

    void reload();
    CountTableView* table() const { return table_; }

private:
    PlanningView& host_;
    Read read_;
    CountTableView* table_;
};
