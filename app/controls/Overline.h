#pragma once
// A small upper-case heading above a group of content.

#include <QLabel>

class Overline : public QLabel {
    Q_OBJECT
public:
    explicit Overline(const QString& text, QWidget* parent = nullptr);
};
