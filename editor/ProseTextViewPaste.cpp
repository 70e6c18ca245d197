/*
 * Copying trims a clone of the document to the selection, turns it into chapter HTML and offers
 * that with a plain text version. Pasting reads the richest format on offer into blocks, and
 * pasteBlocks puts them in place of the selection, joined to the text around them. Plain text that
 * yields a link, pasted over a selection, changes no words and only marks them through
 * linkSelection. The same helper serves linkTypedAddress, which insertText calls after a typed
 * space.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <quenbar/bindings.h>

#include "ProseTextView.h"

// The editor's exchange with the clipboard: its own chapter HTML between editors,
// HTML and plain text with other programs, and one insertion for every kind.
namespace quenbar::editor {
namespace {

const QString chapterHtmlType = QStringLiteral("com.quenbar.html");

bool isPlainParagraph(const DocBlock& block) {
    return std::holds_alternative<BlockType::paragraph>(block.kind.value) && block.containers.empty();
}

bool isRuleBlock(const DocBlock& block) { return std::holds_alternative<BlockType::horizontalRule>(block.kind.value); }

// The selection's plain text: line breaks as "\n", a rule as an empty line.
QString plainCopy(const QString& selected) {
    QString text = selected;
    // The rule's character goes and its paragraph ends stay, so a, paragraph end, rule, paragraph
    // end, b comes out as a, an empty line, b.
    text.remove(QChar(objectReplacement));
    text.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
    text.replace(QChar(lineSeparator), QChar('\n'));
    text.replace(QChar(0x0085), QChar('\n'));
    return text;
}

}  // namespace

// The selection as a document of its own: the text outside it removed from a copy,
// the first paragraph keeping its own kind.
Document ProseTextView::selectedDocument() const {
    const QTextCursor selection = textCursor();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    std::unique_ptr<QTextDocument> copy(document_->clone());
    QTextCursor cursor(copy.get());
    // Read before the cuts: removing the text ahead joins this paragraph to the one at position 0,
    // and that one's format could be left in its place.
    const QTextBlockFormat first = copy->findBlock(from).blockFormat();
    // The tail is cut before the head so that from still holds. With 5 to 9 selected out of 20
    // characters, 9 to 20 goes first, then 0 to 5, leaving 4.
    cursor.setPosition(to);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(0);
    cursor.setPosition(from, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(first);
    Document document = AttributedDocument::document(*copy);
    // A copy that ends with a paragraph's end carries no empty paragraph after it.
    const QChar last = document_->characterAt(to - 1);
    // Selecting ab with its paragraph end leaves two blocks, ab and an empty one, and the second
    // is dropped. The size test means this step cannot leave the document without blocks.
    if (document.blocks.size() >= 2 && isPlainParagraph(document.blocks.back()) && document.blocks.back().runs.empty() &&
        (last == QChar(QChar::ParagraphSeparator) || last == QChar('\n') || last == QChar('\r')))
        document.blocks.pop_back();
    return document;
}

QMimeData* ProseTextView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) return data;
    const QString html = QString::fromStdString(bindings::documentToHtml(selectedDocument()));
    data->setData(chapterHtmlType, html.toUtf8());
    data->setHtml(html);
    data->setText(plainCopy(selection.selectedText()));
    return data;
}

bool ProseTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasFormat(chapterHtmlType) || source->hasHtml() || source->hasText();
}

// Qt offers no RTF, and programs that write RTF write HTML beside it: their HTML is
// read as foreign styled text, flattened like RTF would be.
void ProseTextView::insertFromMimeData(const QMimeData* source) {
    // The private type is tested first because a copy from this editor carries HTML and text as
    // well; tested later, it would be imported as foreign HTML.
    if (source->hasFormat(chapterHtmlType)) {
        pasteBlocks(bindings::documentFromHtml(QString::fromUtf8(source->data(chapterHtmlType)).toStdString()).blocks);
        return;
    }
    if (source->hasHtml()) {
        pasteBlocks(AttributedDocument::blocksImportingHtml(source->html()));
        return;
    }
    if (!source->hasText()) return;
    const QString text = source->text();
    const QTextCursor selection = textCursor();
    if (selection.hasSelection()) {
        // When the core finds a link in the text, the selected words stay and receive it;
        // otherwise the text replaces them below.
        if (const auto href = bindings::pasteFindLinks(text.toStdString())) {
            linkSelection(Range{selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()}, *href);
            return;
        }
    }
    const QTextCharFormat typing = AttributedDocument::typingFormat(
        *document_, selection.selectionStart(), selection.selectionEnd() - selection.selectionStart());
    pasteBlocks(AttributedDocument::blocksFromPlainText(text, AttributedDocument::marks(typing)));
}

// Unlike insertFromMimeData this ignores HTML and makes no link test, so an address pasted over a
// selection replaces it.
void ProseTextView::pasteAsPlainText() {
    const QMimeData* source = QApplication::clipboard()->mimeData();
    if (!source || !source->hasText()) return;
    const QTextCursor selection = textCursor();
    const QTextCharFormat typing = AttributedDocument::typingFormat(
        *document_, selection.selectionStart(), selection.selectionEnd() - selection.selectionStart());
    pasteBlocks(AttributedDocument::blocksFromPlainText(source->text(), AttributedDocument::marks(typing)));
}

// Blocks are poured in at one moving cursor. Pasting the paragraphs X and Y between ab and cd
// gives abX and Ycd: the first block joins the text before, later ones open paragraphs, and the
// text after follows the last.
void ProseTextView::pasteBlocks(const std::vector<DocBlock>& pasted) {
    const QTextCursor selection = textCursor();
    int from = selection.selectionStart();
    int to = selection.selectionEnd();
    std::optional<std::string> before;
    if (from >= 1) before = QString(document_->characterAt(from - 1)).toStdString();
    const std::vector<DocBlock> blocks = bindings::pasteConvert(Document{pasted}, before).blocks;
    // Nothing is ever written into a rule's own paragraph: open one beside it first.
    if (from == to) {
        const Paragraph at = AttributedDocument::paragraph(*document_, from);
        if (isRuleParagraph(at)) {
            insertBesideRule(at, from > at.start, QString());
            // insertBesideRule has moved the caret into the new paragraph, so the old positions
            // are stale.
            const QTextCursor moved = textCursor();
            from = moved.selectionStart();
            to = moved.selectionEnd();
        }
    }
    if (blocks.empty()) {
        if (to > from) edit(QStringLiteral("Paste"), [&](QTextCursor& c) { removeKeepingParagraphs(c, from, to); });
        select(from);
        return;
    }
    int caret = from;
    edit(QStringLiteral("Paste"), [&](QTextCursor& c) {
        removeKeepingParagraphs(c, from, to);
        const Paragraph paragraph = AttributedDocument::paragraph(*document_, from);
        const BlockInfo start = AttributedDocument::blockInfo(document_->findBlock(paragraph.start));
        const BlockInfo own = std::holds_alternative<BlockType::horizontalRule>(start.kind.value) ? BlockInfo{} : start;
        const std::vector<Container> continued = AttributedDocument::continuationContainers(own.containers);
        const bool atStart = from == paragraph.start;
        // An empty paragraph becomes the first block itself, so a heading pasted there stays a
        // heading. Elsewhere a first block of text gives only its runs, which take the kind of the
        // paragraph they join.
        const bool takesPlace = atStart && paragraph.contentsLength() == 0 && !isPlainParagraph(blocks.front());
        c.setPosition(from);
        auto insertRuns = [&](const DocBlock& block) {
            for (const TextRun& run : block.runs)
                if (!run.text.empty()) c.insertText(AttributedDocument::editorText(run.text), AttributedDocument::markFormat(run.marks));
        };
        auto newParagraph = [&](const BlockInfo& info) { c.insertBlock(AttributedDocument::blockFormat(info, theme_), QTextCharFormat()); };
        std::size_t next = 0;
        if (takesPlace) {
            c.setBlockFormat(AttributedDocument::blockFormat(BlockInfo{blocks[0].kind, blocks[0].containers}, theme_));
            if (isRuleBlock(blocks[0])) {
                c.insertText(QString(QChar(objectReplacement)), AttributedDocument::ruleFormat());
            } else {
                insertRuns(blocks[0]);
            }
            next = 1;
        } else if (!isRuleBlock(blocks[0])) {
            insertRuns(blocks[0]);
            next = 1;
        } else if (!atStart) {
            // A rule cannot join text, so the paragraph is split and next stays 0; the loop then
            // turns the new paragraph into the rule. At a paragraph's start no split is needed.
            newParagraph(own);
        }
        bool lastIsRule = takesPlace && isRuleBlock(blocks[0]);
        for (std::size_t i = next; i < blocks.size(); ++i) {
            std::vector<Container> containers = continued;
            containers.insert(containers.end(), blocks[i].containers.begin(), blocks[i].containers.end());
            const bool rule = isRuleBlock(blocks[i]);
            if (i > 0) {
                newParagraph(BlockInfo{blocks[i].kind, containers});
            } else {
                c.setBlockFormat(AttributedDocument::blockFormat(BlockInfo{blocks[i].kind, containers}, theme_));
            }
            if (rule) {
                c.insertText(QString(QChar(objectReplacement)), AttributedDocument::ruleFormat());
            } else {
                insertRuns(blocks[i]);
            }
            lastIsRule = rule;
        }
        caret = c.position();
        const bool tail = c.position() < c.block().position() + c.block().length() - 1;
        // A rule pasted between ab and cd now shares its paragraph with cd; a further split leaves
        // ab, the rule and cd as three paragraphs. The minus one above leaves out the paragraph
        // end that length() counts.
        if (lastIsRule && tail) {
            newParagraph(BlockInfo{own.kind, continued});
            caret = c.position();
        }
    });
    select(caret);
    updateTypingAttributes();
}

void ProseTextView::linkSelection(Range range, const std::string& href) {
    edit(QStringLiteral("Link"), [&](QTextCursor& c) {
        c.setPosition(range.location);
        c.setPosition(range.end(), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setProperty(keys::link, QString::fromStdString(href));
        c.mergeCharFormat(format);
    });
}

// An address typed and followed by a space becomes a link, an undo step of its own.
void ProseTextView::linkTypedAddress() {
    const int caret = textCursor().position();
    const Paragraph paragraph = AttributedDocument::paragraph(*document_, caret);
    QString line;
    for (int i = paragraph.start; i < caret; ++i) line += document_->characterAt(i);
    const int lastBreak = line.lastIndexOf(QChar(lineSeparator));
    // Only the text after the last soft break is searched. With the paragraph at 100 and the break
    // at index 3, the line starts at 104, and the span's offsets count from there.
    const int lineStart = lastBreak < 0 ? paragraph.start : paragraph.start + lastBreak + 1;
    const auto span = bindings::pasteOptions(line.mid(lineStart - paragraph.start).toStdString());
    if (!span || span->end <= span->start) return;
    const int at = lineStart + static_cast<int>(span->start);
    const int length = static_cast<int>(span->end - span->start);
    QTextCursor probe(document_.get());
    // charFormat describes the character before the cursor, so at + 1 reads the address's first
    // character; one already linked or in code is left alone.
    probe.setPosition(at + 1);
    const std::vector<Mark> marks = AttributedDocument::marks(probe.charFormat());
    for (const Mark& mark : marks)
        if (std::holds_alternative<Mark::link>(mark.value) || std::holds_alternative<Mark::code>(mark.value)) return;
    linkSelection(Range{at, length}, span->href);
    select(caret);
}

}  // namespace quenbar::editor
