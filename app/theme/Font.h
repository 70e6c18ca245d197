#pragma once
// The shared interface fonts: the system font at 14, 13 and 12 pixels, and the book face.

#include <QFont>

namespace Font {

const QFont& ui14();
const QFont& ui13();
const QFont& ui12();

// The system font at a pixel size and weight, for the few places with their own metrics.
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
// The book face of titles: Georgia, or another serif face where it is missing.
QFont serif(int pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace Font
