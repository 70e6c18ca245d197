#pragma once
// The header of the library level: the product's mark and name, the library home's
// section tabs in the writer workspace, the import indicator, the workspace switch and
// the theme menu. It shows the values it is given and reports the writer's choices.

#include <QList>

#include "controls/AppHeader.h"
#include "library/LibraryModel.h"

class NavTab;
class QLabel;
class Theme;
class WorkspaceSwitch;

class WorkspaceHeader : public AppHeader {
    Q_OBJECT
public:
    explicit WorkspaceHeader(Theme& theme, QWidget* parent = nullptr);

    void setWorkspace(LibraryModel::Workspace workspace);
    void setLibrarySection(LibraryModel::LibrarySection section);
    void setImporting(bool importing);

    QWidget* brand() const { return brand_; }
    QLabel* brandName() const { return brandName_; }
    QWidget* sectionTabs() const { return sectionTabs_; }
    const QList<NavTab*>& tabs() const { return tabs_; }
    NavTab* tab(LibraryModel::LibrarySection section) const;
    QWidget* importIndicator() const { return importIndicator_; }
    WorkspaceSwitch* workspaceSwitch() const { return switch_; }

    static QString sectionLabel(LibraryModel::LibrarySection section);

signals:
    void chooseWorkspace(LibraryModel::Workspace workspace);
    void chooseLibrarySection(LibraryModel::LibrarySection section);

private:
    QWidget* brand_;
    QLabel* brandName_;
    QWidget* sectionTabs_;
    QList<NavTab*> tabs_;
    QWidget* importIndicator_;
    WorkspaceSwitch* switch_;
    LibraryModel::LibrarySection section_ = LibraryModel::LibrarySection::library;
};
