/*
 * Answers assistive technology's questions about the chapter text by working directly on the view
 * and its document. Offsets are document positions from 0 to characterCount, and since a paragraph
 * end takes one unit they need no conversion. Calls that move the caret or selection clamp their
 * offsets, while those that read or change text do nothing with a range outside the text. Changes
 * to the text all end in replaceText, which hands them to the view.
 */
#include "ProseTextAccessible.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ProseTextView.h"

namespace quenbar::editor {

namespace {

QAccessibleInterface* proseTextFactory(const QString&, QObject* object) {
    // Qt asks the installed factories in turn, so null leaves other objects to the rest.
    if (auto* view = qobject_cast<ProseTextView*>(object)) return new ProseTextAccessible(view);
    return nullptr;
}

}  // namespace

ProseTextAccessible::ProseTextAccessible(ProseTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void ProseTextAccessible::install() {
    // Each view's constructor calls this; the static is initialised once, so the factory is
    // registered once.
    static const bool installed = [] {
        QAccessible::installFactory(proseTextFactory);
        return true;
    }();
    (void)installed;
}

ProseTextView* ProseTextAccessible::view() const { return static_cast<ProseTextView*>(widget()); }

void* ProseTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The explicit casts matter: with several base classes each interface lies at its own address,
    // and a void pointer to the whole object would be wrong.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ProseTextAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !view()->isReadOnly();
    state.readOnly = view()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString ProseTextAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(kind);
}

void ProseTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    // Both offsets are 0 when there is no selection or the index is not 0, as a text cursor holds
    // a single selection.
    const QTextCursor cursor = view()->textCursor();
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !cursor.hasSelection()) return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int ProseTextAccessible::selectionCount() const { return view()->textCursor().hasSelection() ? 1 : 0; }

// With room for one selection only, adding one replaces the current one.
void ProseTextAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void ProseTextAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0) return;
    QTextCursor cursor = view()->textCursor();
    cursor.clearSelection();
    view()->setTextCursor(cursor);
}

void ProseTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    const int count = characterCount();
    QTextCursor cursor(view()->document());
    // The first offset becomes the anchor and the second the caret, so a start after the end gives
    // a backward selection.
    cursor.setPosition(std::clamp(startOffset, 0, count));
    cursor.setPosition(std::clamp(endOffset, 0, count), QTextCursor::KeepAnchor);
    view()->setTextCursor(cursor);
}

int ProseTextAccessible::cursorPosition() const { return view()->textCursor().position(); }

void ProseTextAccessible::setCursorPosition(int position) {
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    view()->setTextCursor(cursor);
}

// Paragraph ends and line breaks read as "\n", one unit each, so offsets stay those of the text.
QString ProseTextAccessible::text(int startOffset, int endOffset) const {
    const int count = characterCount();
    if (startOffset < 0 || endOffset > count || startOffset >= endOffset) return {};
    QTextCursor cursor(view()->document());
    cursor.setPosition(startOffset);
    cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
    // Qt returns paragraph ends and line breaks as Unicode separators; swapping one character for
    // one keeps the length.
    QString selected = cursor.selectedText();
    selected.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
    selected.replace(QChar(QChar::LineSeparator), QChar('\n'));
    return selected;
}

// Qt counts the final paragraph end, which is not text: an empty document counts 1 there and 0
// here.
int ProseTextAccessible::characterCount() const { return view()->document()->characterCount() - 1; }

QRect ProseTextAccessible::characterRect(int offset) const {
    if (offset < 0 || offset >= characterCount()) return {};
    QTextCursor cursor(view()->document());
    cursor.setPosition(offset);
    QRect area = view()->cursorRect(cursor);
    cursor.setPosition(offset + 1);
    const QRect next = view()->cursorRect(cursor);
    // The character reaches as far as the next caret position if that is on the same line. At a
    // line's last character it is not, and the caret's own rectangle is kept. The maximum prevents
    // a negative width when the next caret lies to the left.
    if (next.top() == area.top()) area.setRight(std::max(area.left(), next.left()));
    return QRect(view()->viewport()->mapToGlobal(area.topLeft()), area.size());
}

int ProseTextAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    // A point outside the visible text has no offset; without this test the nearest position would
    // be returned.
    if (!view()->viewport()->rect().contains(local)) return -1;
    return view()->cursorForPosition(local).position();
}

void ProseTextAccessible::scrollToSubstring(int startIndex, int endIndex) {
    const int count = characterCount();
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(startIndex, 0, count));
    const QRect first = view()->cursorRect(cursor);
    cursor.setPosition(std::clamp(endIndex, 0, count));
    const QRect area = first.united(view()->cursorRect(cursor));
    QScrollBar* bar = view()->verticalScrollBar();
    const int height = view()->viewport()->height();
    // A range above the view, or taller than it, is aligned at its top. One below moves up just
    // enough: with a height of 400 and a bottom at 460, the bar advances by 60.
    if (area.top() < 0 || area.height() > height) bar->setValue(bar->value() + area.top());
    else if (area.bottom() > height) bar->setValue(bar->value() + area.bottom() - height);
}

QString ProseTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    // The offset equal to the count is allowed, because the caret can stand at the end of the
    // text.
    if (offset < 0 || offset > count) return {};
    const QTextBlock block = view()->document()->findBlock(offset);
    if (!block.isValid()) return {};
    *startOffset = block.position();
    *endOffset = std::min(block.position() + block.length(), count);
    // The run is already set, so a paragraph without a marker still reports its bounds with no
    // attributes. Its end was capped because the last block's length includes the final paragraph
    // end: "abc" alone has length 4 but ends at 3.
    const auto& styles = view()->paragraphStyles();
    const int index = block.blockNumber();
    if (index >= static_cast<int>(styles.size()) || !styles[index].marker) return {};
    const ParagraphStyle& style = styles[index];
    return QStringLiteral("list-item-prefix:%1;list-item-index:%2;list-item-level:%3;")
        .arg(*style.marker)
        .arg(style.itemNumber)
        .arg(style.listDepth);
}

void ProseTextAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void ProseTextAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

// Through the view's own typing, so the edit is an undoable step like any other.
void ProseTextAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    const int count = characterCount();
    if (startOffset < 0 || endOffset > count || startOffset > endOffset) return;
    if (startOffset == endOffset) {
        if (text.isEmpty()) return;
        // Placing the caret also drops any selection, so the text is added at the offset and
        // replaces nothing.
        setCursorPosition(startOffset);
        view()->insertText(text);
        return;
    }
    // The view's range is a start and a length: offsets 5 to 9 become 5 and 4. Empty text makes
    // this a deletion.
    view()->insertText(text, ProseTextView::Range{startOffset, endOffset - startOffset});
}

}  // namespace quenbar::editor
