#pragma once
// The read-through: the book's title and words above its whole text, with the
// chapter list that jumps to a chapter's heading.

#include <QWidget>

#include <quenbar/records.h>

class QComboBox;
class ReadText;

class ReadThroughView : public QWidget {
    Q_OBJECT
public:
    explicit ReadThroughView(quenbar::ReadThrough read, QWidget* parent = nullptr);

    // The document block the chosen chapter begins at.
    int chapter() const { return chapter_; }
    void setChapter(int block);
    ReadText* text() const { return text_; }
    QComboBox* chapters() const { return picker_; }

private:
    quenbar::ReadThrough read_;
    int chapter_ = 0;
    QComboBox* picker_ = nullptr;
    ReadText* text_ = nullptr;
};
