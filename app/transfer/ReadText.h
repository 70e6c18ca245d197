#pragma once
// The whole book as one read-only styled text, drawn with the editor's conversion,
// scrolled to the start of a chosen paragraph.

#include <QTextEdit>

#include <quenbar/records.h>

#include "theme/EditorTheme.h"

namespace quenbar::editor {
class TextRestyler;
}

class ReadText : public QTextEdit {
    Q_OBJECT
public:
    explicit ReadText(const quenbar::Document& document, QWidget* parent = nullptr);
    ~ReadText() override;

    // Brings paragraph `block` (from 0) into view; the same block again does nothing.
    void showBlock(int block);
    int shownBlock() const { return index_; }

private:
    quenbar::editor::ProseTheme theme_;
    quenbar::editor::TextRestyler* restyler_ = nullptr;
    int index_ = -1;
};
