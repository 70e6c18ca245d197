#pragma once
// What screen readers learn of the chapter text: its characters, caret and selection,
// edits made through the view's own typing, and for each list item its marker, number
// and nesting, since the list markers are painted rather than held in the text.

#include <QAccessibleWidget>

namespace quenbar::editor {

class ProseTextView;

class ProseTextAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit ProseTextAccessible(ProseTextView* view);
    // Makes every ProseTextView answer with this interface; safe to call more than once.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    // The paragraph around the offset is one run; the run of a paragraph that starts a
    // list item carries "list-item-prefix", "list-item-index" and "list-item-level".
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    ProseTextView* view() const;
};

}  // namespace quenbar::editor
