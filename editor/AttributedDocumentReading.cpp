// Editor text back to the core's Document.
#include <QTextCursor>

#include "AttributedDocument.h"

namespace quenbar::editor::AttributedDocument {

namespace {

struct Segment {
    bool rule = false;
    std::vector<TextRun> runs;
};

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

}  // namespace

EditorText capture(const QTextDocument& document) {
    EditorText text;
    if (document.characterCount() <= 1) return text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EditorParagraph paragraph;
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

std::vector<DocBlock> blocks(const EditorParagraph& paragraph) {
    const BlockInfo& info = paragraph.info;
    std::vector<Segment> segments(1);
    for (const EditorPiece& piece : paragraph.pieces) {
        qsizetype from = 0;
        if (piece.isRule) {
            for (qsizetype i = 0; i < piece.text.size(); ++i) {
                if (piece.text[i] != QChar(objectReplacement)) continue;
                addText(segments, piece.text.mid(from, i - from), piece.marks);
                segments.push_back(Segment{true, {}});
                segments.emplace_back();
                from = i + 1;
            }
        }
        addText(segments, piece.text.mid(from), piece.marks);
    }
    BlockType textKind = info.kind;
    if (std::holds_alternative<BlockType::horizontalRule>(textKind.value)) textKind = BlockType{BlockType::paragraph{}};
    if (segments.size() == 1) return {DocBlock{textKind, info.containers, std::move(segments[0].runs)}};
    std::vector<DocBlock> result;
    for (Segment& segment : segments) {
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

Document document(const QTextDocument& document) { return AttributedDocument::document(capture(document)); }

std::vector<DocBlock> blocksFromPlainText(const QString& input, const std::vector<Mark>& marks) {
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2029), u'\n');
    text.replace(QChar(0x85), u'\n');
    QStringList lines = text.split(u'\n');
    std::vector<DocBlock> result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.isEmpty() && i != 0 && i != lines.size() - 1) continue;
        line.replace(QChar(lineSeparator), u'\n');
        DocBlock block{BlockType{BlockType::paragraph{}}, {}, {}};
        if (!line.isEmpty()) block.runs.push_back(TextRun{line.toStdString(), marks});
        result.push_back(std::move(block));
    }
    return result;
}

}  // namespace quenbar::editor::AttributedDocument
