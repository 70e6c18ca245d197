#pragma once
// Qt places a label's text by the direction of the text itself, so a Latin title
// in a right-to-left window would sit at the left; this keeps it at the leading edge.

class QLabel;
class QPushButton;

void alignToLeadingEdge(QLabel* label);
// A flat button listed as a row: the app's style draws its label at the leading edge
// instead of centred.
void alignToLeadingEdge(QPushButton* button);
