#pragma once
// The sheet that asks before something is deleted: "Cancel" and a destructive "Delete".
// It opens window-modal over its parent and deletes itself once closed.

#include <functional>

#include "controls/Sheet.h"

Sheet* openDeleteConfirmation(QWidget* parent, const QString& question, std::function<void()> confirmed);
