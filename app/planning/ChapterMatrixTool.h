#pragma once
// The chapter matrix tool: the book's chapters as folded rows of editable columns,
// narrowed to one plot thread, with the column menu (show, hide, move left, delete,
// add a column of the writer's own) and the export of the matrix as a CSV file.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class ChapterMatrixRow;
class DisclosureGroup;
class PlanningView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StyledButton;

class ChapterMatrixTool : public QWidget {
    Q_OBJECT
public:
    // One entry of the column menu; a button is null where the entry has none.
    struct MenuLine {
        QCheckBox* shown = nullptr;
        StyledButton* moveLeft = nullptr;
        StyledButton* remove = nullptr;
    };

    explicit ChapterMatrixTool(PlanningView& host);

    // Reads the matrix with the current filter and updates the page in place.
    void reload();
    // The core writes the matrix, as filtered now, to this file.
    bool exportCsvTo(const QString& path);

    const std::string& thread() const { return thread_; }
    const std::optional<quenbar::ChapterMatrix>& matrix() const { return matrix_; }
    QComboBox* threadPicker() const { return picker_; }
    DisclosureGroup* columnsGroup() const { return columnsGroup_; }
    const MenuLine* menuLine(const std::string& columnId) const;
    QLineEdit* columnNameField() const { return columnName_; }
    StyledButton* addColumnButton() const { return addColumn_; }
    StyledButton* exportButton() const { return export_; }
    ChapterMatrixRow* row(const std::string& chapterId) const;
    QLabel* emptyLabel() const { return empty_; }

private:
    void buildMenu();
    void updateRows();
    void updatePicker();
    void addColumn();
    void chooseExportFile();
    void confirmDeletion(const QString& question, const std::string& columnId);
    void restyle();

    PlanningView& host_;
    // The plot-thread filter; empty stands for all threads.
    std::string thread_;
    std::optional<quenbar::ChapterMatrix> matrix_;
    QWidget* page_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* pickerCaption_ = nullptr;
    QComboBox* picker_ = nullptr;
    DisclosureGroup* columnsGroup_ = nullptr;
    QGridLayout* menuGrid_ = nullptr;
    std::map<std::string, MenuLine> menuLines_;
    QLineEdit* columnName_ = nullptr;
    StyledButton* addColumn_ = nullptr;
    StyledButton* export_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    std::vector<ChapterMatrixRow*> rows_;
    std::map<std::string, QString> rowShapes_;
    QLabel* empty_ = nullptr;
};
