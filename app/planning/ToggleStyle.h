#pragma once
// The look of a checkbox on a planning surface in the current palette.

class QCheckBox;

// Call again when the theme changes.
void styleToggle(QCheckBox* toggle);
