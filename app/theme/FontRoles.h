#pragma once
// Fonts named by the role a text plays, for screens laid out by role rather than by size.

#include <QFont>

namespace Font {

QFont largeTitle();
QFont title2();
QFont headline();
QFont callout();
QFont caption();

}  // namespace Font
