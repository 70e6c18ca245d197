#pragma once
// The column a planning tool lays its page out in: a page that fills the tool and is
// hidden while the tool's record cannot be read, opened by a row holding the tool's
// heading in the book face, in the theme's ink.

#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

struct PageColumn {
    QWidget* page;
    QVBoxLayout* column;
    // The heading row; what follows the heading, such as a button, goes after its stretch.
    QHBoxLayout* headingRow;
    QLabel* heading;
};

PageColumn makePageColumn(QWidget* tool, const QString& heading, int spacing);
