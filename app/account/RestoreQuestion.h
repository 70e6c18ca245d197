#pragma once
// The two steps of restoring a library from a backup file, shared by the settings
// window's backup section and the File menu.

#include <QString>

#include "controls/AlertPresenter.h"

class QWidget;

// A library file the writer picks; empty when they cancel.
QString pickBackupFile(QWidget* parent);

// "Restore this backup?", with Cancel as the default; `lead` (a file name) heads the message when given.
Alert restoreQuestion(const QString& lead = {});
