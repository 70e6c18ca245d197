#pragma once
// The review workspace's tools and workflows: the scope of a check, the tool library
// with its search and task filter, the saved and built-in workflows, and the status of
// the run, which the library model's runner holds.

#include <string>

#include <QString>
#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QVBoxLayout;

class EditorialToolsPanel : public QWidget {
    Q_OBJECT
public:
    // What the desk keeps across manuscripts while it exists.
    struct State {
        QString checkScope = QStringLiteral("Whole manuscript");
        QString toolSearch;
        std::string toolTask = "all";
    };

    EditorialToolsPanel(LibraryModel& model, quenbar::ReviewHeader header, State& state, std::string chapter,
                        QString& query, QWidget* parent = nullptr);

signals:
    // Something was stored; the desk reads everything again.
    void changed();
    void reviewFindings();

private:
    void refreshStatus();
    void refreshLibrary();
    void addToolRow(QVBoxLayout* column, const quenbar::ToolInfo& tool);
    void addWorkflows(QVBoxLayout* column);
    void start(const std::string& pinId);
    void openWorkflowEditor(const std::string& pinId, bool duplicate);
    bool aiReady() const;

    LibraryModel& model_;
    quenbar::ReviewHeader header_;
    State& state_;
    std::string chapter_;
    QString& query_;
    QWidget* status_ = nullptr;
    QWidget* library_ = nullptr;
    QVBoxLayout* statusColumn_ = nullptr;
    QVBoxLayout* libraryColumn_ = nullptr;
};
