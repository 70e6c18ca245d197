#pragma once
// Qt places a label's text by the direction of the text itself, so a Latin title
// in a right-to-left window would sit at the left; this keeps it at the leading edge.

class QLabel;

void alignToLeadingEdge(QLabel* label);
