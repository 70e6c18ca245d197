// What sits on the text besides its marks: comments the writer attaches to a
// selection, and links that open when clicked.
#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>

#include <quenbar/bindings.h>

#include "CommentSheet.h"
#include "ProofreadingMarks.h"
#include "ProseTextView.h"

namespace quenbar::editor {

void ProseTextView::promptForComment() {
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection() || !window()) return;
    const Range range{selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()};
    // The platform gives paragraph breaks as U+2029; the sheet shows them as lines.
    QString selected = selection.selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n').replace(QChar(lineSeparator), u'\n');
    // Only the copy shown in the sheet loses these characters; the range still counts them, so the
    // comment covers exactly what was selected.
    selected.remove(QChar(objectReplacement));
    auto* sheet = new CommentSheet(selected, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet is given the window, not the view, so it can outlast the view; the guarded pointer
    // then reads null.
    const QPointer<ProseTextView> view(this);
    connect(sheet, &QDialog::accepted, this, [view, sheet, range] {
        if (view) view->attachComment(range, sheet->note());
    });
    // Returns at once, so the note arrives later through the lambda, which holds the range by
    // value; attachComment checks that range against the text as it stands then.
    sheet->open();
}

void ProseTextView::attachComment(Range range, const QString& note) {
    // The count includes the final paragraph separator: "abc" counts 4, so the last valid end is 3
    // and a range of location 1, length 3 is refused.
    const int length = document_->characterCount() - 1;
    if (range.location < 0 || range.length <= 0 || range.end() > length) return;
    const std::optional<Mark> mark = bindings::commentNew(note.toStdString());
    const auto* comment = mark ? std::get_if<Mark::comment>(&mark->value) : nullptr;
    if (!comment) return;
    // The tint is drawn from the mark; merging replaces any comment already there.
    QTextCharFormat attached;
    // Only this property is set, so the merge leaves each character's other marks as they are.
    attached.setProperty(keys::comment, QVariant::fromValue(CommentValue{QString::fromStdString(comment->id),
                                                                         QString::fromStdString(comment->note)}));
    edit(QStringLiteral("Add comment"), [&](QTextCursor& cursor) {
        cursor.setPosition(range.location);
        cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(attached);
    });
    select(range.location, range.length);
    updateTypingAttributes();
}

// A link without a scheme yields an empty one and is refused.
bool ProseTextView::opensLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void ProseTextView::clickedOnLink(const QString& link) {
    if (!opensLink(link) || !linkOpener) return;
    // Parsed in the same strict mode as in opensLink, so the address opened is the one that was
    // checked.
    linkOpener(QUrl(link, QUrl::StrictMode));
}

QString ProseTextView::linkAt(const QPoint& viewportPoint) const {
    // The layout works in document coordinates: a click at y 40 with the view scrolled by 300
    // looks up y 340.
    const QPointF point = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QVariant link = document_->documentLayout()->formatAt(point).property(keys::link);
    return link.typeId() == QMetaType::QString ? link.toString() : QString();
}

void ProseTextView::mousePressEvent(QMouseEvent* event) {
    const bool plain = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    // Both fields are set before the base class handles the press, so they describe the text as it
    // was under the pointer at that moment.
    plainPress_ = plain && event->type() == QEvent::MouseButtonPress;
    pressedLink_ = plain ? linkAt(event->position().toPoint()) : QString();
    QTextEdit::mousePressEvent(event);
}

// Links are character formats of our own rather than anchors, so the pointer is ours to set.
void ProseTextView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    // While a button is held the I-beam stays, so dragging a selection across a link shows no
    // hand.
    const bool overLink = event->buttons() == Qt::NoButton && !linkAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void ProseTextView::clickGuardianMark(const QPointF& point) {
    if (guardianHits_.empty() || !onGuardianClick || textCursor().hasSelection() || !window()) return;
    if (proofreading_->segmentAt(point)) return;
    // This is the caret position nearest the point, however far off the text lies, hence the box
    // test further down.
    const int index = cursorForPosition(point.toPoint()).position();
    for (const GuardianHit& hit : guardianHits_) {
        // The end is exclusive: a mark at 10 of length 5 takes 10 to 14.
        if (index < hit.range.location || index >= hit.range.end()) continue;
        QTextCursor at(document_.get());
        at.setPosition(index);
        const QRect start = cursorRect(at);
        at.setPosition(index + 1);
        const QRect next = cursorRect(at);
        // The one character at the index; at a line's end, a narrow box after the caret.
        QRect character = next.top() == start.top() && next.left() > start.left()
                              ? QRect(start.topLeft(), QPoint(next.left(), start.bottom()))
                              : start.adjusted(0, 0, start.height() / 2, 0);
        // The box gets a little slack, yet a click in the blank beside a line misses it. The first
        // mark holding the index settles the matter, hit or miss, so one click reports one key at
        // most.
        if (character.adjusted(-2, -1, 2, 1).contains(point.toPoint())) onGuardianClick(hit.key);
        return;
    }
}

}  // namespace quenbar::editor
