#pragma once
// The editor's text form of a chapter and the conversions between it and the core's
// Document. A paragraph is a QTextBlock; its kind and containers live in the block
// format, every mark in the character format, each under its own property. Fonts and
// colours are never stored: they are derived from those properties when drawn.

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <optional>
#include <vector>

#include <quenbar/records.h>

#include "ProseTheme.h"

namespace quenbar::editor {

// A comment mark as stored on characters; equal comments form one run.
struct CommentValue {
    QString id;
    QString note;
    bool operator==(const CommentValue&) const = default;
};

}  // namespace quenbar::editor

Q_DECLARE_METATYPE(quenbar::BlockType)
Q_DECLARE_METATYPE(std::vector<quenbar::Container>)
Q_DECLARE_METATYPE(quenbar::editor::CommentValue)

namespace quenbar::editor {

namespace keys {
// Block format.
inline constexpr int block = QTextFormat::UserProperty + 1;
inline constexpr int containers = QTextFormat::UserProperty + 2;
// Character format: the marks.
inline constexpr int bold = QTextFormat::UserProperty + 3;
inline constexpr int italic = QTextFormat::UserProperty + 4;
inline constexpr int code = QTextFormat::UserProperty + 5;
inline constexpr int highlight = QTextFormat::UserProperty + 6;
inline constexpr int comment = QTextFormat::UserProperty + 7;
inline constexpr int link = QTextFormat::UserProperty + 8;
inline constexpr int underline = QTextFormat::UserProperty + 9;
inline constexpr int strike = QTextFormat::UserProperty + 10;
}  // namespace keys

// The object type of the one character of a horizontal rule.
inline constexpr int ruleObjectType = QTextFormat::UserObject + 1;
inline constexpr char16_t lineSeparator = 0x2028;
inline constexpr char16_t objectReplacement = 0xFFFC;

struct BlockInfo {
    BlockType kind{BlockType::paragraph{}};
    std::vector<Container> containers;
    bool operator==(const BlockInfo& other) const { return kind == other.kind && containers == other.containers; }
};

// A paragraph in UTF-16 units of the text: its contents, and its end after the terminator.
struct Paragraph {
    int start = 0;
    int contentsEnd = 0;
    int end = 0;
    bool hasTerminator() const { return end > contentsEnd; }
    int contentsLength() const { return contentsEnd - start; }
};

// Plain copy of the editor text, made on the main thread so that a worker can turn it
// into a Document.
struct EditorPiece {
    QString text;
    std::vector<Mark> marks;
    bool isRule = false;
};
struct EditorParagraph {
    BlockInfo info;
    std::vector<EditorPiece> pieces;
};
struct EditorText {
    std::vector<EditorParagraph> paragraphs;
};

namespace AttributedDocument {

// Semantic attributes.
BlockInfo blockInfo(const QTextBlock& block);
BlockInfo blockInfo(const QTextBlockFormat& format);
std::vector<Mark> marks(const QTextCharFormat& format);
QTextCharFormat markFormat(const std::vector<Mark>& marks);
bool isInQuote(const std::vector<Container>& containers);
bool isRule(const QTextBlock& block);
bool isRuleFormat(const QTextCharFormat& format);

// The full block format for a paragraph of this kind and these containers: the
// semantic properties plus indents and spacing.
QTextBlockFormat blockFormat(const BlockInfo& info, const ProseTheme& theme);
QTextCharFormat ruleFormat();

// Presentation derived from the semantic attributes.
struct Presentation {
    QFont font;
    QColor foreground;
    std::optional<QColor> background;
};
Presentation presentation(const QTextCharFormat& format, const BlockInfo& info, const ProseTheme& theme);
std::optional<QColor> color(const QString& css);

// Text of a run as the editor holds it: line breaks become U+2028.
QString editorText(const std::string& runText);

// Document to text: fills an empty document.
void load(QTextDocument& document, const Document& chapter, const ProseTheme& theme);
// Inserts blocks at the cursor, the first into the cursor's paragraph and each later
// one as a paragraph of its own.
void insertBlocks(QTextCursor& cursor, const std::vector<DocBlock>& blocks, const ProseTheme& theme);

// Paragraph lookups over the document, in UTF-16 units.
Paragraph paragraph(const QTextDocument& document, int location);
std::vector<Paragraph> paragraphs(const QTextDocument& document);
// The whole text with line feeds between paragraphs and U+2028 kept.
QString plainText(const QTextDocument& document);

// Marks that newly typed text gets at the selection.
QTextCharFormat typingFormat(const QTextDocument& document, int location, int length);

// Text to Document.
EditorText capture(const QTextDocument& document);
Document document(const EditorText& text);
Document document(const QTextDocument& document);
std::vector<DocBlock> blocks(const EditorParagraph& paragraph);
std::vector<DocBlock> blocksFromPlainText(const QString& text, const std::vector<Mark>& marks);
// Rich text from another program, flattened to paragraphs with lists and the marks
// its fonts show; headings, quotes, code and highlights are not recognised.
std::vector<DocBlock> blocksImporting(const QTextDocument& foreign);
std::vector<DocBlock> blocksImportingHtml(const QString& html);

// Container-list changes for typing and formatting.
std::vector<Container> continuationContainers(const std::vector<Container>& containers);
std::vector<Container> nextItemContainers(const std::vector<Container>& containers);
std::vector<Container> outdentedContainers(const std::vector<Container>& containers);

}  // namespace AttributedDocument

}  // namespace quenbar::editor
