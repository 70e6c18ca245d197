#pragma once
// A wrapping label that shows its text as written, never as rich text.

class QFont;
class QLabel;
class QWidget;

QLabel* plainTextLabel(QWidget* parent, const QFont& font);
