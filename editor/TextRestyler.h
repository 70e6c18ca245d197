#pragma once
// Lays fonts and colours over the text at layout time, derived from each paragraph's
// kind and containers and each run's marks. Nothing of it enters the document, so
// restyling never touches the text or its undo history.

#include <QSyntaxHighlighter>
#include <utility>
#include <vector>

#include "ProseTheme.h"

namespace quenbar::editor {

class TextRestyler : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TextRestyler(QTextDocument* document, const ProseTheme* theme);

    // Ranges of the text (location, end) underlined as continuity marks; drawing only.
    std::vector<std::pair<int, int>> continuity;

protected:
    void highlightBlock(const QString& text) override;

private:
    const ProseTheme* theme_;
};

}  // namespace quenbar::editor
