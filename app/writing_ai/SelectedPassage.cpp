/*
 * Captures the editor's selection as offsets and words, and later writes new text over it if
 * nothing has moved. Both directions measure against the same plainText form of the document, so
 * offsets and words stay comparable.
 */
#include "writing_ai/SelectedPassage.h"

#include <QTextCursor>

#include "AttributedDocument.h"
#include "ProseTextView.h"
#include "library/LibraryModel.h"

using quenbar::editor::AttributedDocument::plainText;

std::optional<SelectedPassage> SelectedPassage::fromSelection(LibraryModel& model,
                                                              quenbar::editor::ProseTextView* editor) {
    const QUuid id = QUuid::createUuid();
    if (!editor || !model.openToken()) return std::nullopt;
    const QTextCursor cursor = editor->textCursor();
    const int location = cursor.selectionStart();
    // selectionStart is the lower end whichever way the writer dragged: a selection from 9 back to
    // 5 gives location 5 and length 4.
    const int length = cursor.selectionEnd() - location;
    const QString text = plainText(*editor->document());
    if (length == 0 || location + length > text.size()) return std::nullopt;
    return SelectedPassage{id, QString::fromStdString(*model.openToken()), location, length, text.mid(location, length), editor};
}

bool SelectedPassage::replace(const QString& text, LibraryModel& model) const {
    if (!editor || !model.openToken() || QString::fromStdString(*model.openToken()) != chapterToken) return false;
    const QString current = plainText(*editor->document());
    // Compares what is left after location with length: in a text of 100, location 95 leaves 5, so
    // a length of 10 is refused.
    if (location > current.size() || current.size() - location < length) return false;
    if (current.mid(location, length) != words || editor->isReadOnly()) return false;
    QTextCursor cursor(editor->document());
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->insertText(text, quenbar::editor::ProseTextView::Range{location, length});
    return true;
}
