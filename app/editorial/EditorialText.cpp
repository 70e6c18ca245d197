/*
 * Turns a chapter's blocks into one plain text, converts between text offsets and block positions,
 * and shows the result with coloured marks. display() keeps the content and highlights, and
 * render() and paintHighlights() draw from those copies, so a theme change can repaint the marks
 * without new input. Selections travel both ways: select() sets one, and selectionMoved reports
 * each change outside a render.
 */
#include "editorial/EditorialText.h"

#include <algorithm>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <quenbar/bindings.h>

#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

// The platform's blue and yellow, in their light and dark appearances.
QColor markColour(quenbar::FindingGroup group) {
    // A background in the darker half of the 0 to 255 lightness scale counts as dark.
    const bool dark = currentPalette().bg.lightness() < 128;
    QColor colour = group == quenbar::FindingGroup::style ? (dark ? QColor(10, 132, 255) : QColor(0, 122, 255))
                                                          : (dark ? QColor(255, 214, 10) : QColor(255, 204, 0));
    // Mostly transparent, so the text stays legible through the mark.
    colour.setAlphaF(0.32f);
    return colour;
}

}  // namespace

// Blocks "ab" and "cde" give the text "ab\ncde" and offsets 0, 3, 7. The closing entry is one past
// the text's length, as if a line feed followed the last block. No blocks give the single offset
// 0.
EditorialText::Content EditorialText::content(const quenbar::Document& document) {
    Content out;
    qsizetype offset = 0;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        const QString block = QString::fromStdString(quenbar::bindings::blockText(document.blocks[i]));
        if (i > 0) out.text += u'\n';
        out.text += block;
        out.offsets.push_back(offset);
        offset += block.size() + 1;
    }
    out.offsets.push_back(offset);
    return out;
}

// Counts the line feeds before the offset for the block and the units after the last one for the
// place in it. In "ab\ncde", offset 4 has the prefix "ab\nc" and gives block 1, offset 1. With no
// line feed lastIndexOf() returns -1, which makes the place the whole prefix length. Offsets
// outside the text are clamped to its ends.
quenbar::TextRange EditorialText::position(const QString& text, qsizetype offset) {
    const QStringView prefix = QStringView(text).left(std::clamp<qsizetype>(offset, 0, text.size()));
    const qsizetype lastBreak = prefix.lastIndexOf(u'\n');
    return {static_cast<uint32_t>(prefix.count(u'\n')), static_cast<uint32_t>(prefix.size() - lastBreak - 1)};
}

std::optional<EditorialText::Range> EditorialText::rangeOf(const std::vector<qsizetype>& offsets,
                                                           const quenbar::TextSpan& first,
                                                           const quenbar::TextSpan& last) {
    // The closing entry is not a block, hence the size less one. The empty check must come first,
    // or that subtraction would wrap around.
    if (offsets.empty() || first.block >= offsets.size() - 1 || last.block >= offsets.size() - 1) return std::nullopt;
    // With offsets 0, 3, 7, a start of 1 in block 0 and an end of 2 in block 1 give 1 and 5, so
    // location 1 and length 4. An end past its block is not caught here, so callers check the
    // range against the text.
    const qsizetype start = offsets[first.block] + first.start;
    const qsizetype end = offsets[last.block] + last.end;
    if (end < start) return std::nullopt;
    return Range{start, end - start};
}

EditorialText::EditorialText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptDrops(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAccessibleName(uiText("Client manuscript text"));
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextEdit::selectionChanged, this, [this] { emit selectionMoved(selected()); });
    followTheme(this, [this] {
        const Palette& palette = currentPalette();
        setStyleSheet(QStringLiteral("EditorialText { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; "
                                     "padding: 6px; selection-background-color: %4; selection-color: %2; }")
                          .arg(palette.surface.name(), palette.ink.name(), palette.border.name(),
                               palette.hlSelected.name()));
        // The mark colours depend on the palette and are fixed into the formats, so they must be
        // made again on a theme change. Before the first render there is nothing to mark.
        if (rendered_) paintHighlights();
    });
}

void EditorialText::display(const Content& content, const std::vector<quenbar::ReaderHighlight>& highlights,
                            bool large) {
    // Rendering replaces the text, which drops the reader's selection and cursor, so an unchanged
    // call must not get that far.
    if (rendered_ && content.text == content_.text && content.offsets == content_.offsets &&
        highlights == highlights_ && large == large_)
        return;
    content_ = content;
    highlights_ = highlights;
    large_ = large;
    render();
}

void EditorialText::render() {
    rendered_ = true;
    ++renders_;
    // Replacing the text clears the selection; without the blocker that would go out as
    // selectionMoved, as if the reader had done it.
    const QSignalBlocker quiet(this);
    document()->setDefaultFont(Font::system(large_ ? 21 : 17));
    setPlainText(content_.text);
    paintHighlights();
}

void EditorialText::paintHighlights() {
    // The marks are extra selections, an overlay that leaves the document and the reader's own
    // selection alone. Setting the new list replaces the old one whole.
    const qsizetype length = content_.text.size();
    QList<QTextEdit::ExtraSelection> marks;
    for (const auto& highlight : highlights_) {
        QTextCharFormat format;
        format.setBackground(markColour(highlight.group));
        format.setFontUnderline(true);
        for (const auto& span : highlight.spans) {
            // One span serves as both ends, so each is marked on its own and one bad span does not
            // cost the others.
            const auto range = rangeOf(content_.offsets, span, span);
            // Spans outside the chapter's blocks or past its text are left unmarked.
            if (!range || range->location + range->length > length) continue;
            QTextCursor cursor(document());
            // The first call places the anchor, the second moves the cursor and keeps the anchor,
            // which selects what lies between.
            cursor.setPosition(static_cast<int>(range->location));
            cursor.setPosition(static_cast<int>(range->location + range->length), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    setExtraSelections(marks);
}

void EditorialText::select(Range range) {
    // A location of -1 ends here and leaves the current selection in place, as does a range past
    // the end.
    if (range.location < 0 || range.length < 0 || range.location + range.length > content_.text.size()) return;
    // Setting the cursor emits selectionMoved, so stopping on an equal range keeps an owner that
    // answers the signal with select() from going round in circles.
    if (selected() == range) return;
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(range.location));
    cursor.setPosition(static_cast<int>(range.location + range.length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

EditorialText::Range EditorialText::selected() const {
    // The start is the lower position whichever way the reader dragged, so the length is not
    // negative. With nothing selected it is the cursor's position and length 0.
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}
