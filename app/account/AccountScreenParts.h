#pragma once
// The small pieces the account screen is made of: plain-text lines in its fonts and
// colours, link buttons and labelled rows. Colours follow the theme.

#include <QString>
#include <QUrl>
#include <functional>

class QFont;
class QLabel;
class QPushButton;
class QWidget;

namespace account_screen {

QFont callout();
QFont headline();

// A wrapping plain-text line; secondary lines take the muted colour.
QLabel* line(const QString& text, const QFont& font, QWidget* parent, bool secondary = false, bool selectable = false);
// A text button drawn as a link, with an optional symbol.
QPushButton* link(const QString& text, QWidget* parent, const QString& symbol = {});
// A row with its label at the leading edge and its value at the trailing edge.
QWidget* labelledRow(const QString& label, QWidget* value, QWidget* parent);
// A thin rule in the border colour.
QWidget* divider(QWidget* parent);

}  // namespace account_screen
