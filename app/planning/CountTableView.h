#pragma once
// One count table as the core made it: title, subtitle and summary, "Copy table"
// and "Export CSV", the empty text when there is one, and the grid of cells under
// a bold header row in an area that scrolls sideways. The planning tools and the
// tool reports both show their tables with it.

#include <functional>
#include <optional>

#include <QWidget>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class QGridLayout;
class QLabel;
class QScrollArea;
class StyledButton;

class CountTableView : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;
    // Runs one change against the library by the screen's change rule; true on success.
    using Run = std::function<bool(const std::function<void(Library&)>&)>;

    explicit CountTableView(Run run, QWidget* parent = nullptr);

    void setTable(const quenbar::CountTable& table);
    const std::optional<quenbar::CountTable>& table() const { return table_; }

    // Puts the table's text on the clipboard in place of what it held.
    void copyTable();
    // Asks for a file, proposing the title followed by ".csv", and writes it there.
    void exportCsv();
    // The core writes the shown table to this path.
    bool exportCsvTo(const QString& path);

    QLabel* title() const { return title_; }
    QLabel* summary() const { return summary_; }
    QLabel* emptyText() const { return empty_; }
    StyledButton* copyButton() const { return copy_; }
    StyledButton* exportButton() const { return export_; }
    // The label of a cell; row 0 is the header.
    QLabel* cell(int row, int column) const;

private:
    void restyle();

    Run run_;
    std::optional<quenbar::CountTable> table_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* summary_;
    QLabel* empty_;
    StyledButton* copy_;
    StyledButton* export_;
    QScrollArea* scroll_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
};
