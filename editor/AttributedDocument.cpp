/*
 * Carries the manuscript's blocks, containers and marks in and out of a QTextDocument. The model's
 * values are stored as custom properties on Qt's block and character formats: blockFormat and
 * markFormat write them, and blockInfo and marks read them back. Fonts and colours are not among
 * the stored marks; presentation works them out from the properties and the theme. load replaces
 * the whole text by way of insertBlocks, and the remaining functions find paragraph ranges and
 * decide which marks and containers new text should take.
 */
#include "AttributedDocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

#include "ParagraphStyler.h"

namespace quenbar::editor::AttributedDocument {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Counts only a property that is present and truly a bool; a number or string under the same key
// reads as false.
bool flag(const QTextFormat& format, int key) {
    QVariant value = format.property(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool isCodeBlock(const BlockType& kind) { return std::holds_alternative<BlockType::codeBlock>(kind.value); }

}  // namespace

BlockInfo blockInfo(const QTextBlockFormat& format) {
    BlockInfo info;
    QVariant kind = format.property(keys::block);
    // The type must match exactly. A format without the property, such as one not made by
    // blockFormat, keeps the default kind.
    if (kind.canConvert<BlockType>() && kind.metaType() == QMetaType::fromType<BlockType>()) info.kind = kind.value<BlockType>();
    QVariant containers = format.property(keys::containers);
    if (containers.metaType() == QMetaType::fromType<std::vector<Container>>()) {
        info.containers = containers.value<std::vector<Container>>();
    }
    return info;
}

BlockInfo blockInfo(const QTextBlock& block) { return blockInfo(block.blockFormat()); }

// A quote at any depth counts, so a list item inside a quote is in the quote too.
bool isInQuote(const std::vector<Container>& containers) {
    for (const Container& c : containers) {
        if (std::holds_alternative<Container::blockquote>(c.value)) return true;
    }
    return false;
}

bool isRuleFormat(const QTextCharFormat& format) { return format.objectType() == ruleObjectType; }

bool isRule(const QTextBlock& block) {
    // The paragraph must hold the placeholder character and nothing else, so a rule with text
    // typed beside it no longer counts as one. The test also ensures that the block has a first
    // fragment to read below.
    if (block.text() != QString(QChar(objectReplacement))) return false;
    return isRuleFormat(block.begin().fragment().charFormat());
}

// The marks come out in a fixed order, whatever order they were applied in: a run given as italic
// then bold returns as bold then italic. Equal properties therefore give equal lists.
std::vector<Mark> marks(const QTextCharFormat& format) {
    std::vector<Mark> result;
    QVariant link = format.property(keys::link);
    if (link.typeId() == QMetaType::QString) result.push_back(Mark{Mark::link{link.toString().toStdString()}});
    if (flag(format, keys::bold)) result.push_back(Mark{Mark::bold{}});
    if (flag(format, keys::code)) result.push_back(Mark{Mark::code{}});
    if (flag(format, keys::italic)) result.push_back(Mark{Mark::italic{}});
    if (flag(format, keys::strike)) result.push_back(Mark{Mark::strike{}});
    if (flag(format, keys::underline)) result.push_back(Mark{Mark::underline{}});
    QVariant highlight = format.property(keys::highlight);
    if (highlight.typeId() == QMetaType::QString) {
        QString color = highlight.toString();
        // An empty colour stands for a highlight that names none, which is how markFormat stores
        // it.
        result.push_back(Mark{Mark::highlight{color.isEmpty() ? std::nullopt : std::optional(color.toStdString())}});
    }
    QVariant comment = format.property(keys::comment);
    if (comment.metaType() == QMetaType::fromType<CommentValue>()) {
        auto value = comment.value<CommentValue>();
        result.push_back(Mark{Mark::comment{value.id.toStdString(), value.note.toStdString()}});
    }
    return result;
}

// Each kind of mark has one key, so when a list holds two of a kind the later one wins: of two
// highlights only the second survives.
QTextCharFormat markFormat(const std::vector<Mark>& list) {
    QTextCharFormat format;
    for (const Mark& mark : list) {
        std::visit(
            [&](const auto& m) {
                using M = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<M, Mark::link>) format.setProperty(keys::link, qt(m.href));
                if constexpr (std::is_same_v<M, Mark::highlight>) format.setProperty(keys::highlight, qt(m.color.value_or("")));
                if constexpr (std::is_same_v<M, Mark::comment>) {
                    format.setProperty(keys::comment, QVariant::fromValue(CommentValue{qt(m.id), qt(m.note)}));
                }
                if constexpr (std::is_same_v<M, Mark::bold>) format.setProperty(keys::bold, true);
                if constexpr (std::is_same_v<M, Mark::italic>) format.setProperty(keys::italic, true);
                if constexpr (std::is_same_v<M, Mark::code>) format.setProperty(keys::code, true);
                if constexpr (std::is_same_v<M, Mark::underline>) format.setProperty(keys::underline, true);
                if constexpr (std::is_same_v<M, Mark::strike>) format.setProperty(keys::strike, true);
            },
            mark.value);
    }
    return format;
}

QTextBlockFormat blockFormat(const BlockInfo& info, const ProseTheme& theme) {
    QTextBlockFormat format;
    format.setProperty(keys::block, QVariant::fromValue(info.kind));
    format.setProperty(keys::containers, QVariant::fromValue(info.containers));
    // The metrics are computed from the same info that is stored above, so a paragraph that
    // changes kind needs a newly built format to keep its look and its properties in step.
    ParagraphStyler(theme.bodySize()).applyMetrics(format, info);
    return format;
}

QTextCharFormat ruleFormat() {
    QTextCharFormat format;
    format.setObjectType(ruleObjectType);
    return format;
}

// Reads #rgb, #rgba, #rrggbb, #rrggbbaa, and the rgb() and rgba() forms, ignoring case and outer
// blanks. Everything else, colour names included, gives no value, and presentation then falls back
// to the theme's highlight.
std::optional<QColor> color(const QString& css) {
    QString text = css;
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t')) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    text = text.toLower();
    if (text.startsWith(u'#')) {
        QString digits = text.mid(1);
        std::vector<int> values;
        for (QChar c : digits) {
            int v = QStringView(&c, 1).toInt(nullptr, 16);
            // toInt gives 0 for a character that is no hex digit, so this test, not v, tells a bad
            // digit from a real zero.
            bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
            if (!hex) return std::nullopt;
            values.push_back(v);
        }
        std::vector<int> components;
        if (values.size() == 3 || values.size() == 4) {
            // Multiplying by 17 repeats the digit: 8 becomes 136, the same as "88", and f becomes
            // 255.
            for (int v : values) components.push_back(v * 17);
        } else if (values.size() == 6 || values.size() == 8) {
            // Two digits make one component: in "#11223380" the first pair gives 1 * 16 + 1 = 17
            // and the last 8 * 16 + 0 = 128, an alpha of about one half.
            for (size_t i = 0; i < values.size(); i += 2) components.push_back(values[i] * 16 + values[i + 1]);
        } else {
            return std::nullopt;
        }
        QColor result = QColor::fromRgbF(components[0] / 255.0f, components[1] / 255.0f, components[2] / 255.0f,
                                         components.size() == 4 ? components[3] / 255.0f : 1.0f);
        return result;
    }
    if (text.startsWith(QStringLiteral("rgb"))) {
        qsizetype open = text.indexOf(u'('), close = text.lastIndexOf(u')');
        if (open < 0 || close < 0 || close < open) return std::nullopt;
        QStringList pieces = text.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts);
        if (pieces.size() != 3 && pieces.size() != 4) return std::nullopt;
        std::vector<double> numbers;
        for (QString piece : pieces) {
            while (!piece.isEmpty() && (piece.front() == u' ' || piece.front() == u'\t')) piece.remove(0, 1);
            while (!piece.isEmpty() && (piece.back() == u' ' || piece.back() == u'\t')) piece.chop(1);
            bool ok = false;
            double value = piece.toDouble(&ok);
            if (!ok) return std::nullopt;
            numbers.push_back(value);
        }
        // Values out of range are pulled to the nearest end, so a red of 300 becomes 1.0. The
        // fourth number is already a fraction from 0 to 1 and is not divided by 255.
        auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
        return QColor::fromRgbF(unit(numbers[0] / 255), unit(numbers[1] / 255), unit(numbers[2] / 255),
                                numbers.size() == 4 ? unit(numbers[3]) : 1.0f);
    }
    return std::nullopt;
}

// Derives the look of a run from its marks and its paragraph. A code block is monospaced
// throughout, and a heading is bold with or without the mark. Elsewhere a quote adds italics, and
// the code mark swaps the serif face for the monospaced one.
Presentation presentation(const QTextCharFormat& format, const BlockInfo& info, const ProseTheme& theme) {
    bool b = flag(format, keys::bold), i = flag(format, keys::italic), c = flag(format, keys::code);
    bool q = isInQuote(info.containers);
    double s = theme.bodySize();
    Presentation result;
    if (isCodeBlock(info.kind)) {
        result.font = monoFont(b, i, s);
    } else if (auto* h = std::get_if<BlockType::heading>(&info.kind.value)) {
        double size = headingSize(theme, h->level);
        result.font = c ? monoFont(true, i, size) : serifFont(true, i, size);
    } else {
        result.font = c ? monoFont(b, i || q, s) : serifFont(b, i || q, s);
    }
    result.font.setUnderline(flag(format, keys::underline));
    result.font.setStrikeOut(flag(format, keys::strike));
    result.foreground = q ? theme.muted : theme.ink;
    // A comment takes precedence: its tint replaces the highlight's colour, and the ink stays as
    // the paragraph set it.
    if (format.property(keys::comment).metaType() == QMetaType::fromType<CommentValue>()) {
        result.background = theme.commentTint;
    } else if (QVariant highlight = format.property(keys::highlight); highlight.typeId() == QMetaType::QString) {
        QColor back = color(highlight.toString()).value_or(theme.highlight);
        result.background = back;
        // The ink can be settled only once the background is known, and it starts from the quote's
        // muted colour where there is one.
        result.foreground = readableInk(theme, back, result.foreground);
    }
    return result;
}

// Turns breaks inside a run into line separators. Left as they are, QTextCursor would start a new
// paragraph at a line feed, and one block of the model would become several.
QString editorText(const std::string& runText) {
    QString text = qt(runText);
    if (!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar(0x2029)) && !text.contains(QChar(0x85))) {
        return text;
    }
    // The pair must go first: replaced one by one, "\r\n" would leave two separators for a single
    // break.
    text.replace(QStringLiteral("\r\n"), QString(QChar(lineSeparator)));
    text.replace(u'\r', QChar(lineSeparator));
    text.replace(u'\n', QChar(lineSeparator));
    text.replace(QChar(0x2029), QChar(lineSeparator));
    text.replace(QChar(0x85), QChar(lineSeparator));
    return text;
}

// The first block takes over the paragraph the cursor is in and the others each open a new one, so
// three blocks add two paragraphs.
void insertBlocks(QTextCursor& cursor, const std::vector<DocBlock>& blocks, const ProseTheme& theme) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const DocBlock& block = blocks[i];
        BlockInfo info{block.kind, block.containers};
        // The empty character format keeps the marks of the text before from carrying into the new
        // paragraph.
        if (i > 0) cursor.insertBlock(blockFormat(info, theme), QTextCharFormat());
        else cursor.setBlockFormat(blockFormat(info, theme));
        if (std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
            // A rule is stored as a single placeholder character with its own object type, which
            // is what isRule looks for. Runs the block may hold are skipped.
            cursor.insertText(QString(QChar(objectReplacement)), ruleFormat());
            continue;
        }
        for (const TextRun& run : block.runs) {
            if (run.text.empty()) continue;
            cursor.insertText(editorText(run.text), markFormat(run.marks));
        }
    }
}

void load(QTextDocument& document, const Document& chapter, const ProseTheme& theme) {
    // With an indent width of 1, a block format's indent counts directly in pixels.
    document.setIndentWidth(1);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Cleared, the whole text arrives as one new document, which the layout then lays out
    // lazily from the top instead of all at once; the root frame's format is kept.
    const QTextFrameFormat frame = document.rootFrame()->frameFormat();
    document.clear();
    document.rootFrame()->setFrameFormat(frame);
    // Clears what the cursor may still hold, so that new text doesn't begin with an old format.
    cursor.setCharFormat(QTextCharFormat());
    std::vector<DocBlock> blocks = chapter.blocks;
    // The empty last paragraph carries nothing of its own.
    if (!blocks.empty()) {
        const DocBlock& last = blocks.back();
        // A rule may have no runs either, so it is told apart by its kind and kept. An empty
        // heading or list item at the end becomes a plain paragraph.
        bool empty = !std::holds_alternative<BlockType::horizontalRule>(last.kind.value) &&
                     std::all_of(last.runs.begin(), last.runs.end(), [](const TextRun& r) { return r.text.empty(); });
        if (empty) blocks.back() = DocBlock{BlockType{BlockType::paragraph{}}, {}, {}};
    }
    // insertBlocks does nothing for an empty list, so the one paragraph a cleared document still
    // has gets its format here.
    if (blocks.empty()) cursor.setBlockFormat(blockFormat(BlockInfo{}, theme));
    insertBlocks(cursor, blocks, theme);
    cursor.endEditBlock();
}

// Finds the paragraph around a position, pulling positions outside the document to its nearest
// end. contentsEnd stops before the separator and end goes past it, except in the last paragraph,
// where both are equal. For "ab" and "cd" the first has start 0, contentsEnd 2 and end 3, the
// second 3, 5 and 5.
Paragraph paragraph(const QTextDocument& document, int location) {
    int length = document.characterCount() - 1;
    location = std::clamp(location, 0, std::max(length, 0));
    QTextBlock block = document.findBlock(location);
    if (!block.isValid()) block = document.lastBlock();
    Paragraph p;
    p.start = block.position();
    p.contentsEnd = p.start + block.length() - 1;
    p.end = block.next().isValid() ? p.contentsEnd + 1 : p.contentsEnd;
    return p;
}

std::vector<Paragraph> paragraphs(const QTextDocument& document) {
    std::vector<Paragraph> result;
    // A document with no text gives an empty list, although paragraph() still returns a range for
    // it.
    if (document.characterCount() <= 1) return result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        result.push_back(paragraph(document, block.position()));
    }
    return result;
}

QString plainText(const QTextDocument& document) {
    // The raw text keeps one character for each document position, and the replacement below is
    // one for one, so offsets into the result match cursor positions. Line separators inside
    // paragraphs stay distinct from the new line feeds.
    QString text = document.toRawText();
    text.replace(QChar(0x2029), u'\n');
    return text;
}

// Chooses the marks for text typed at a caret or over a selection. A caret follows the character
// before it, or the one after it at the start of a paragraph; a selection follows its first
// character. An empty paragraph gives no marks.
QTextCharFormat typingFormat(const QTextDocument& document, int location, int length) {
    Paragraph p = paragraph(document, location);
    if (p.contentsLength() == 0) return QTextCharFormat();
    int source = 0;
    std::optional<int> check;
    if (length == 0 && location > p.start) {
        source = location - 1;
        // At the end of the paragraph no character follows, so check stays unset and a comment is
        // not continued.
        if (location < p.contentsEnd) check = location;
    } else if (length == 0) {
        source = location;
    } else {
        source = location;
        // The last selected character, so a comment is kept only when it covers both ends of the
        // selection.
        check = location + length - 1;
    }
    // The format of the character at `position`, as a cursor selecting it reports it; read
    // from the paragraph's fragments, since a cursor lays out and shapes its line to place itself.
    auto formatAt = [&](int position) {
        const QTextBlock block = document.findBlock(position);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (position >= fragment.position() && position < fragment.position() + fragment.length()) {
                QTextCharFormat format = fragment.charFormat();
                // A cursor's charFormat() leaves the object index out, and this keeps both ways of
                // reading alike.
                format.clearProperty(QTextFormat::ObjectIndex);
                return format;
            }
        }
        // Reached when no fragment covers the position, as with a paragraph separator. The
        // const_cast is needed because a cursor takes a non-const document, though this one only
        // selects and reads.
        QTextCursor cursor(const_cast<QTextDocument*>(&document));
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        return cursor.charFormat();
    };
    QTextCharFormat sourceFormat = formatAt(source);
    // Text typed beside a rule must not take its object type, or it would pass for a rule's
    // character.
    if (isRuleFormat(sourceFormat)) return QTextCharFormat();
    std::vector<Mark> list = marks(sourceFormat);
    QVariant comment = sourceFormat.property(keys::comment);
    if (comment.isValid()) {
        // A comment grows only when the characters on both sides carry the same one. Typing inside
        // it extends it; typing at either edge does not.
        bool keep = check && formatAt(*check).property(keys::comment) == comment;
        if (!keep) {
            std::erase_if(list, [](const Mark& m) { return std::holds_alternative<Mark::comment>(m.value); });
        }
    }
    // Building a new format from the marks leaves behind every property of the source that isn't a
    // mark.
    return markFormat(list);
}

// Containers for a paragraph that continues the same quote or item. Nesting is kept but every
// start flag is cleared, at each depth, so no second marker or new quote begins.
std::vector<Container> continuationContainers(const std::vector<Container>& containers) {
    std::vector<Container> result = containers;
    for (Container& c : result) {
        std::visit(
            [](auto& item) {
                using C = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<C, Container::blockquote>) {
                    item.startsQuote = false;
                } else {
                    item.startsItem = false;
                    item.startsList = false;
                }
            },
            c.value);
    }
    return result;
}

// Containers for the next item of the innermost list. A bullet inside a numbered item gets a new
// bullet while the number is left to continue; when the innermost container is a quote, no item
// starts.
std::vector<Container> nextItemContainers(const std::vector<Container>& containers) {
    std::vector<Container> result = continuationContainers(containers);
    if (!result.empty()) {
        if (auto* b = std::get_if<Container::bulletItem>(&result.back().value)) b->startsItem = true;
        if (auto* o = std::get_if<Container::orderedItem>(&result.back().value)) o->startsItem = true;
    }
    return result;
}

std::vector<Container> outdentedContainers(const std::vector<Container>& containers) {
    std::vector<Container> result = containers;
    if (result.empty()) return result;
    // Noted before the pop, as the removed container is gone afterwards.
    bool removedItem = !std::holds_alternative<Container::blockquote>(result.back().value);
    result.pop_back();
    // Leaving a nested item makes the paragraph a new item of the list around it, so two nested
    // bullets become one with its own marker. Leaving a quote changes no flags, and dropping the
    // only container gives a plain paragraph.
    if (removedItem && !result.empty()) {
        if (auto* b = std::get_if<Container::bulletItem>(&result.back().value)) {
            b->startsItem = true;
            b->startsList = false;
        }
        if (auto* o = std::get_if<Container::orderedItem>(&result.back().value)) {
            o->startsItem = true;
            o->startsList = false;
        }
    }
    return result;
}

}  // namespace quenbar::editor::AttributedDocument
