/*
 * Builds each role's font afresh through system(), from 26 pixels bold to 11 normal.
 */
#include "theme/FontRoles.h"

#include "theme/Font.h"

namespace Font {

QFont largeTitle() { return system(26, QFont::Bold); }
QFont title2() { return system(18, QFont::DemiBold); }
QFont headline() { return system(14, QFont::DemiBold); }
QFont callout() { return system(12); }
QFont caption() { return system(11); }

}  // namespace Font
