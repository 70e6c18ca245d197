/*
 * Builds the look of one paragraph at a time while Qt lays it out: a format for each stored run,
 * then the dashed continuity underline on top.
 */
#include "TextRestyler.h"

#include <QTextBlock>

#include "AttributedDocument.h"

namespace quenbar::editor {

TextRestyler::TextRestyler(QTextDocument* document, const ProseTheme* theme)
    : QSyntaxHighlighter(document), theme_(theme) {}

void TextRestyler::highlightBlock(const QString&) {
    QTextBlock block = currentBlock();
    BlockInfo info = AttributedDocument::blockInfo(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        QTextCharFormat stored = fragment.charFormat();
        auto look = AttributedDocument::presentation(stored, info, *theme_);
        QTextCharFormat format;
        format.setFont(look.font, QTextCharFormat::FontPropertiesAll);
        format.setForeground(look.foreground);
        if (look.background) format.setBackground(*look.background);
        // Comes after the presentation colours because a link replaces the ink chosen there.
        if (stored.property(keys::link).isValid()) {
            format.setForeground(theme_->link);
            format.setFontUnderline(true);
        }
        setFormat(fragment.position() - block.position(), fragment.length(), format);
    }
    for (auto [from, to] : continuity) {
        // Clips the range to this paragraph, without its separator, which length() counts. Block
        // 10 of length 6 and range 12 to 40 give 12 to 15.
        int a = std::max(from, block.position()), b = std::min(to, block.position() + block.length() - 1);
        for (int i = a; i < b; ++i) {
            // Reads each character's format back, so fonts and colours that differ along the range
            // survive.
            QTextCharFormat format = this->format(i - block.position());
            format.setUnderlineStyle(QTextCharFormat::DashUnderline);
            format.setUnderlineColor(QColor(175, 82, 222));
            setFormat(i - block.position(), 1, format);
        }
    }
}

}  // namespace quenbar::editor
