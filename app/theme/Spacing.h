#pragma once
// The spacing scale every screen lays out with, so gaps and insets line up from page to page.

#include <QMargins>

namespace Space {

// A border's own inset (a frame drawn one or two pixels inside its widget).
inline constexpr int hairline = 2;
// Between a label and the control or badge it belongs to.
inline constexpr int xs = 4;
// Between controls in a row, and the inset of small cards and chips.
inline constexpr int s = 8;
// Between rows of a form or list, and the inset of cards.
inline constexpr int m = 12;
// Between groups inside a section, and the inset of panels and sheets.
inline constexpr int l = 16;
// Between sections of a page, and a page's own inset.
inline constexpr int xl = 24;
// Around a page's column where the window is wide, and before a page's first section.
inline constexpr int xxl = 32;

inline QMargins even(int space) { return {space, space, space, space}; }
inline QMargins sides(int horizontal, int vertical) { return {horizontal, vertical, horizontal, vertical}; }

}  // namespace Space
