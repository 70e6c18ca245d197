#pragma once
// Where the product tour finds the elements it points at. A screen marks an element
// by naming it "quenbar-tour-" followed by the anchor; the tour reads the marks of the
// widgets shown under its host, in tree order.

#include <QRect>
#include <QString>
#include <map>

class QWidget;

inline constexpr char tourAnchorPrefix[] = "quenbar-tour-";

// The anchor a widget is marked with, or the empty text.
QString tourAnchor(const QWidget& widget);

// Every marked widget shown under the host, by anchor, in the host's coordinates.
// Of two widgets with one anchor the earlier in the tree wins.
std::map<QString, QRect> collectTourAnchors(QWidget& host);

// Scrolls every scroll area around the marked widget so it sits in the middle.
void revealTourAnchor(QWidget& host, const QString& anchor);
