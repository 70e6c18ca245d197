#pragma once
// The type scale: fonts named by the role a text plays, in place of sizes picked screen by screen.

#include <QFont>

namespace Type {

// A screen's own title; every page title shares the book face.
QFont pageTitle();
// The title of a section, a card group or a sheet.
QFont sectionTitle();
// The title of one item: a card, a row's name, a panel heading.
QFont headline();
// Running text, fields and buttons.
QFont body();
QFont bodyStrong();
// Secondary lines under a title, hints and metadata.
QFont caption();
QFont captionStrong();
// Badges, overlines and footnotes.
QFont footnote();
// Figures a screen leads with: counts, totals, percentages on stat cards.
QFont numbers();

}  // namespace Type
