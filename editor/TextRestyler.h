#pragma once
// Lays fonts and colours over the text at layout time, derived from each paragraph's
// kind and containers and each run's marks. Nothing of it enters the document, so
// restyling never touches the text or its undo history.

#include <QSyntaxHighlighter>

#include "ProseTheme.h"

namespace quenbar::editor {

class TextRestyler : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TextRestyler(QTextDocument* document, const ProseTheme* theme);

protected:
    void highlightBlock(const QString& text) override;

private:
    const ProseTheme* theme_;
};

}  // namespace quenbar::editor
