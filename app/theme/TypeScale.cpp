/*
 * Maps each text role to a font from Font, so changing a size or weight here changes it for every
 * caller; the page title alone asks for the serif face.
 */
#include "theme/TypeScale.h"

#include "theme/Font.h"

namespace Type {

QFont pageTitle() { return Font::serif(26, QFont::DemiBold); }
QFont sectionTitle() { return Font::system(18, QFont::DemiBold); }
QFont headline() { return Font::system(14, QFont::DemiBold); }
QFont body() { return Font::ui13(); }
QFont bodyStrong() { return Font::system(13, QFont::DemiBold); }
QFont caption() { return Font::ui12(); }
QFont captionStrong() { return Font::system(12, QFont::DemiBold); }
QFont footnote() { return Font::system(11); }
QFont numbers() { return Font::system(22, QFont::Bold); }

}  // namespace Type
