#pragma once
// The two-segment switch between the writer's library and the editorial desk. It shows
// the workspace it is given and reports the writer's choice through chooseWorkspace().

#include <QWidget>

#include "library/LibraryModel.h"

class Segmented;

class WorkspaceSwitch : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceSwitch(QWidget* parent = nullptr);

    void setWorkspace(LibraryModel::Workspace workspace);
    Segmented* control() const { return control_; }

signals:
    void chooseWorkspace(LibraryModel::Workspace workspace);

private:
    Segmented* control_;
};
