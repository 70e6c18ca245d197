/*
 * Wraps a single Segmented control whose two items carry the workspace as a QVariant. A pick is
 * unpacked and sent on as chooseWorkspace(), while setWorkspace() packs the given value and
 * selects the matching segment.
 */
#include "navigation/WorkspaceSwitch.h"

#include <QHBoxLayout>

#include "controls/Segmented.h"
#include "text/UiText.h"

WorkspaceSwitch::WorkspaceSwitch(QWidget* parent) : QWidget(parent) {
    using Workspace = LibraryModel::Workspace;
    std::vector<Segmented::Item> items{
        {QVariant::fromValue(Workspace::writer), uiText("Writer"), std::nullopt, true, QString()},
        {QVariant::fromValue(Workspace::editor), uiText("Editor"), std::nullopt, true, QString()},
    };
    // Writer is selected from the start and stays so until a pick or a call to setWorkspace().
    control_ = new Segmented(uiText("Workspace"), std::move(items), QVariant::fromValue(Workspace::writer), true,
                             12, 12, 5, true, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control_);
    // The switch keeps its ideal width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setMinimumWidth(control_->sizeHint().width());
    connect(control_, &Segmented::select, this,
            [this](const QVariant& choice) { emit chooseWorkspace(choice.value<Workspace>()); });
}

void WorkspaceSwitch::setWorkspace(LibraryModel::Workspace workspace) {
    control_->setSelection(QVariant::fromValue(workspace));
}
