#pragma once
// The tools and workflows on the desk's manuscript list, for browsing: the workflows
// with their duplicate and edit actions, and the tools that run without a model.

#include <string>

#include <QWidget>

class LibraryModel;

class EditorialToolsCatalogue : public QWidget {
    Q_OBJECT
public:
    explicit EditorialToolsCatalogue(LibraryModel& model, QWidget* parent = nullptr);

signals:
    // A workflow was saved; the desk reads everything again.
    void changed();

private:
    void openWorkflowEditor(const std::string& pinId, bool duplicate);

    LibraryModel& model_;
};
