#pragma once
// The top row of the manuscript sheets: their title, and "Close" at the far end.

#include <QString>

class QDialog;
class QVBoxLayout;
class StyledButton;

// Adds the row to the sheet's column and returns its "Close" button, which
// rejects the sheet as Escape does.
StyledButton* addSheetHeader(QDialog& sheet, QVBoxLayout& column, const QString& title);
