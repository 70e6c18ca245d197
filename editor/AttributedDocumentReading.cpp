// Editor text back to the core's Document.
#include <QTextCursor>
#include <QTextList>
#include <QUrl>
#include <QVariant>

#include "AttributedDocument.h"

namespace quenbar::editor::AttributedDocument {

namespace {

// One stretch of a paragraph in blocks(): either a rule, which carries no runs, or the text
// between two rules.
struct Segment {
    bool rule = false;
    std::vector<TextRun> runs;
};

// Appends to the last segment, so segments must hold at least one. Text whose marks equal those of
// the run before it joins that run, so pieces split for other reasons come back as one TextRun.
void addText(std::vector<Segment>& segments, QString text, const std::vector<Mark>& marks) {
    if (text.isEmpty()) return;
    text.replace(QChar(lineSeparator), u'\n');
    text.replace(QChar(0x85), u'\n');
    std::vector<TextRun>& runs = segments.back().runs;
    if (!runs.empty() && runs.back().marks == marks) {
        runs.back().text += text.toStdString();
    } else {
        runs.push_back(TextRun{text.toStdString(), marks});
    }
}

// Reads pasted HTML without letting it load anything: a stylesheet or image named in
// it must not make the editor open a file.
class ForeignDocument : public QTextDocument {
public:
    ForeignDocument() {
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The marks are pushed in one fixed order. Callers compare whole vectors with ==, so two fragments
// with the same look join into one run only because of that order.
std::vector<Mark> foreignMarks(const QTextCharFormat& format) {
    std::vector<Mark> result;
    const QString href = format.isAnchor() ? format.anchorHref() : QString();
    if (!href.isEmpty()) result.push_back(Mark{Mark::link{href.toStdString()}});
    // Any weight from DemiBold up counts as bold, so both 600 and 700 give the mark.
    if (format.fontWeight() >= QFont::DemiBold) result.push_back(Mark{Mark::bold{}});
    if (format.fontItalic()) result.push_back(Mark{Mark::italic{}});
    if (format.fontStrikeOut()) result.push_back(Mark{Mark::strike{}});
    // The reader underlines every link itself; that is the link's look, not a mark.
    if (format.fontUnderline() && href.isEmpty()) result.push_back(Mark{Mark::underline{}});
    return result;
}

// For a paragraph inside a nested list, the outer list opens an item only when it starts there,
// while the innermost opens one for every paragraph. The second item of an inner list thus gets
// false, false for the outer container and true, false for the inner one.
Container foreignContainer(const QTextList& list, bool starts, bool innermost) {
    const bool startsItem = starts || innermost;
    std::optional<std::string> type;
    switch (list.format().style()) {
        case QTextListFormat::ListDecimal: break;
        case QTextListFormat::ListLowerAlpha: type = "a"; break;
        case QTextListFormat::ListUpperAlpha: type = "A"; break;
        case QTextListFormat::ListLowerRoman: type = "i"; break;
        case QTextListFormat::ListUpperRoman: type = "I"; break;
        default: return Container{Container::bulletItem{startsItem, starts}};
    }
    // The HTML reader numbers every list from 1.
    return Container{Container::orderedItem{1, type, startsItem, starts}};
}

}  // namespace

EditorText capture(const QTextDocument& document) {
    EditorText text;
    // An empty QTextDocument still counts one character, its final paragraph separator, so this
    // gives an EditorText with no paragraphs at all.
    if (document.characterCount() <= 1) return text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EditorParagraph paragraph;
        // A last block of length 1 holds only its terminator. It is still captured, but with the
        // default info: an ordinary paragraph in no container.
        bool emptyLast = !block.next().isValid() && block.length() <= 1;
        if (!emptyLast) paragraph.info = blockInfo(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QTextCharFormat format = fragment.charFormat();
            paragraph.pieces.push_back(EditorPiece{fragment.text(), marks(format), isRuleFormat(format)});
        }
        text.paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

// Splits a paragraph at its rule characters. Text "ab", a rule and "cd" become three blocks: the
// first keeps the paragraph's containers, and the later ones take continuationContainers() so that
// they don't repeat the list item.
std::vector<DocBlock> blocks(const EditorParagraph& paragraph) {
    const BlockInfo& info = paragraph.info;
    std::vector<Segment> segments(1);
    for (const EditorPiece& piece : paragraph.pieces) {
        qsizetype from = 0;
        // The object character splits only in a piece with the rule format; in any other piece it
        // stays in the text, since from remains 0.
        if (piece.isRule) {
            for (qsizetype i = 0; i < piece.text.size(); ++i) {
                if (piece.text[i] != QChar(objectReplacement)) continue;
                addText(segments, piece.text.mid(from, i - from), piece.marks);
                segments.push_back(Segment{true, {}});
                // Opens a fresh text segment, because addText writes to the last one and must not
                // put runs into the rule.
                segments.emplace_back();
                from = i + 1;
            }
        }
        addText(segments, piece.text.mid(from), piece.marks);
    }
    BlockType textKind = info.kind;
    // Rule blocks come from the rule character alone, so text in a paragraph of rule kind becomes
    // an ordinary paragraph.
    if (std::holds_alternative<BlockType::horizontalRule>(textKind.value)) textKind = BlockType{BlockType::paragraph{}};
    // Without a rule the block is returned even when it has no runs, which keeps empty paragraphs.
    // With rules, empty text segments are dropped: a lone rule makes three segments but one block.
    if (segments.size() == 1) return {DocBlock{textKind, info.containers, std::move(segments[0].runs)}};
    std::vector<DocBlock> result;
    for (Segment& segment : segments) {
        // Tests what has been emitted, not the segment's position: when a rule opens the
        // paragraph, the empty segment before it is skipped and the rule gets the original
        // containers.
        std::vector<Container> containers = result.empty() ? info.containers : continuationContainers(info.containers);
        if (segment.rule) {
            result.push_back(DocBlock{BlockType{BlockType::horizontalRule{}}, std::move(containers), {}});
        } else if (!segment.runs.empty()) {
            result.push_back(DocBlock{textKind, std::move(containers), std::move(segment.runs)});
        }
    }
    return result;
}

Document document(const EditorText& text) {
    Document result;
    for (const EditorParagraph& paragraph : text.paragraphs) {
        for (DocBlock& block : blocks(paragraph)) result.blocks.push_back(std::move(block));
    }
    return result;
}

// The parameter hides the function's name, so the call has to be qualified.
Document document(const QTextDocument& document) { return AttributedDocument::document(capture(document)); }

std::vector<DocBlock> blocksFromPlainText(const QString& input, const std::vector<Mark>& marks) {
    QString text = input;
    // Must come before the lone carriage return is replaced, or each CRLF would turn into two line
    // feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    text.replace(QChar(0x85), u'\n');
    QStringList lines = text.split(u'\n');
    std::vector<DocBlock> result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Empty lines are dropped except at the two ends. "a\n\nb\n" splits into "a", "", "b", ""
        // and gives three blocks, the last one empty; empty input gives one empty block.
        if (line.isEmpty() && i != 0 && i != lines.size() - 1) continue;
        // Done after the split, so a line separator stays a line break inside its block instead of
        // starting a new one.
        line.replace(QChar(lineSeparator), u'\n');
        DocBlock block{BlockType{BlockType::paragraph{}}, {}, {}};
        if (!line.isEmpty()) block.runs.push_back(TextRun{line.toStdString(), marks});
        result.push_back(std::move(block));
    }
    return result;
}

std::vector<DocBlock> blocksImporting(const QTextDocument& foreign) {
    std::vector<DocBlock> result;
    if (foreign.characterCount() <= 1) return result;
    // A paragraph holds one list; the lists around it are the open lists of lower indent.
    std::vector<const QTextList*> previous;
    for (QTextBlock block = foreign.begin(); block.isValid(); block = block.next()) {
        std::vector<const QTextList*> lists;
        if (const QTextList* list = block.textList()) {
            // Keeps the open lists of lower indent. After lists at indents 1 and 2, a paragraph
            // back in the first list keeps just that one, as 2 is not below 1.
            for (const QTextList* open : previous)
                if (open != list && open->format().indent() < list->format().indent()) lists.push_back(open);
            lists.push_back(list);
        }
        DocBlock paragraph{BlockType{BlockType::paragraph{}}, {}, {}};
        for (std::size_t i = 0; i < lists.size(); ++i) {
            // A list starts when it was not at this same depth in the paragraph before.
            const bool starts = i >= previous.size() || previous[i] != lists[i];
            paragraph.containers.push_back(foreignContainer(*lists[i], starts, i + 1 == lists.size()));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            // Images and other objects have no text form here, so their placeholder character is
            // removed; a fragment left empty adds no run.
            if (format.objectType() != QTextFormat::NoObject || format.isImageFormat()) text.remove(QChar(objectReplacement));
            text.replace(QChar(lineSeparator), u'\n');
            text.replace(QChar(0x85), u'\n');
            if (text.isEmpty()) continue;
            const std::vector<Mark> marks = foreignMarks(format);
            if (!paragraph.runs.empty() && paragraph.runs.back().marks == marks) {
                paragraph.runs.back().text += text.toStdString();
            } else {
                paragraph.runs.push_back(TextRun{text.toStdString(), marks});
            }
        }
        result.push_back(std::move(paragraph));
        // A paragraph outside any list leaves this empty, so a list resumed after it counts as
        // starting again.
        previous = std::move(lists);
    }
    // Drops one trailing empty paragraph, but not an empty list item, nor a paragraph that is the
    // only one.
    if (result.size() >= 2 && result.back().runs.empty() && result.back().containers.empty()) result.pop_back();
    return result;
}

std::vector<DocBlock> blocksImportingHtml(const QString& html) {
    ForeignDocument foreign;
    foreign.setHtml(html);
    return blocksImporting(foreign);
}

}  // namespace quenbar::editor::AttributedDocument
