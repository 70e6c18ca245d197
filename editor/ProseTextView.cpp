/*
 * Holds a chapter in a shared QTextDocument and loads, edits, styles and paints it. A change to
 * the document first passes contentsChange, which may drop the cached paragraph styles, then
 * contentsChanged, which clears the marks and emits textEdited. Two flags, isLoading and
 * restyling_, keep loading and recolouring from being reported as edits. Painting puts
 * decorations, spelling marks and proofreading marks over the finished text, in that order. Ranges
 * are document positions; drawing and the selection anchor subtract the scroll bar values to reach
 * viewport coordinates.
 */
#include "ProseTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include <quenbar/bindings.h>

#include "ProseLayoutFragment.h"
#include "ProseTextAccessible.h"
#include "RuleAttachment.h"
#include "ProofreadingMarks.h"
#include "SpellingMarks.h"
#include "TextRestyler.h"

namespace quenbar::editor {

namespace {
QString translated(const char* english) { return QString::fromStdString(bindings::localizedCatalog(english)); }
}  // namespace

ProseTextView::ProseTextView(QWidget* parent)
    : QTextEdit(parent), document_(std::make_shared<QTextDocument>()), theme_(defaultProseTheme()) {
    ProseTextAccessible::install();
    // The shared pointer owns the document, not the widget, so callbacks that hold it can still
    // read the text after the view is gone.
    setDocument(document_.get());
    document_->setIndentWidth(1);
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(translated("Chapter text"));
    QTextFrameFormat root = document_->rootFrame()->frameFormat();
    root.setLeftMargin(0);
    root.setRightMargin(0);
    root.setTopMargin(0);
    root.setBottomMargin(0);
    document_->rootFrame()->setFrameFormat(root);
    // The vertical inset lies outside the scrolled text, so a line scrolled past the top
    // is cut off inside the editor's own edge rather than against what sits above it.
    setViewportMargins(0, 4, 0, 4);
    setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    rule_ = RuleAttachment::install(*document_, theme_.rule);
    restyler_ = new TextRestyler(document_.get(), &theme_);
    spelling_ = std::make_unique<SpellingMarks>(this);
    proofreading_ = new ProofreadingMarks(this);
    linkOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // This runs before contentsChanged, so whoever handles textEdited already finds the styles
    // kept or dropped correctly.
    connect(document_.get(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        if (!restyling_ && !stylesStillHold(from, added)) styles_.reset();
    });
    connect(document_.get(), &QTextDocument::contentsChanged, this, [this] {
        // Recolouring also sends this signal. Without the test, applyMarks would clear the marks
        // it has just placed, as it restyles after storing them.
        if (restyling_) return;
        if (isLoading) return;
        // Marks are fixed positions that an edit may shift, so they go at once. They go before the
        // signal, so marks an owner places in reply to it stay.
        if (!proofreadingHits_.empty() || !guardianHits_.empty()) applyMarks({}, {});
        emit textEdited();
    });
    connect(document_.get(), &QTextDocument::undoCommandAdded, this, [this] {
        // Names are stored under the number of undo steps after their edit. If the writer undoes
        // from 6 steps to 3 and a new one makes 4, the names at 4 to 6 belong to edits that can no
        // longer be redone.
        undoNames_.removeIf([n = document_->availableUndoSteps()](auto it) { return it.key() >= n; });
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &ProseTextView::updateTypingAttributes);
    connect(this, &QTextEdit::selectionChanged, this, &ProseTextView::updateTypingAttributes);
    applyAppearance();
}

// The restyler and the rule handler belong to the shared document; take them down with the view.
ProseTextView::~ProseTextView() {
    // Disconnected first, so that taking down the restyler cannot call handlers of a view that is
    // being destroyed. The restyler points at this view's theme and must not outlive it, though
    // the document may.
    document_->disconnect(this);
    delete restyler_;
    document_->documentLayout()->unregisterHandler(ruleObjectType, rule_);
    // Members are destroyed before the base class, so QTextEdit has to let go of the document
    // while it still exists.
    setDocument(nullptr);
}

void ProseTextView::applyMarks(const std::vector<ProofreadIssue>& issues, const std::vector<GuardianAnnotation>& annotations) {
    // Remembered because removing the last continuity mark also needs a restyle, to take its look
    // off the text.
    bool hadContinuity = !restyler_->continuity.empty();
    proofreading_->closePopover();
    proofreadingHits_.clear();
    guardianHits_.clear();
    restyler_->continuity.clear();
    auto paragraphs = AttributedDocument::paragraphs(*document_);
    auto place = [&](const TextSpan& span) -> std::optional<Range> {
        // Spans that are empty or reach outside their paragraph are skipped, not shortened. In a
        // paragraph starting at 20, the span 3 to 8 becomes location 23 with length 5.
        if (span.block >= paragraphs.size() || span.start >= span.end) return std::nullopt;
        const Paragraph& p = paragraphs[span.block];
        if (span.end > static_cast<uint32_t>(p.contentsLength())) return std::nullopt;
        return Range{p.start + static_cast<int>(span.start), static_cast<int>(span.end - span.start)};
    };
    for (const ProofreadIssue& issue : issues) {
        if (auto range = place(issue.span)) proofreadingHits_.push_back({issue, *range});
    }
    for (const GuardianAnnotation& annotation : annotations) {
        auto range = place(annotation.source.span);
        if (!range) continue;
        QTextCursor cursor(document_.get());
        cursor.setPosition(range->location);
        cursor.setPosition(range->end(), QTextCursor::KeepAnchor);
        // The text must still equal the quoted passage exactly; if it was changed since, the
        // annotation gets no mark.
        if (cursor.selectedText().toStdString() != annotation.source.quote) continue;
        guardianHits_.push_back({annotation.key, *range});
        restyler_->continuity.emplace_back(range->location, range->end());
    }
    // Continuity marks are part of the restyler's formatting, so they need a restyle. Proofreading
    // marks are painted over the text and need only the repaint below.
    if (hadContinuity || !restyler_->continuity.empty()) restyle();
    viewport()->update();
}

void ProseTextView::applyAppearance() {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme_.background);
    colours.setColor(QPalette::Window, theme_.background);
    colours.setColor(QPalette::Text, theme_.ink);
    colours.setColor(QPalette::PlaceholderText, theme_.muted);
    setPalette(colours);
    viewport()->setPalette(colours);
    setFont(theme_.bodyFont);
    document_->setDefaultFont(theme_.bodyFont);
    rule_->setColor(theme_.rule);
    // Metrics depend only on the body size; stored block formats change only when it does,
    // which cannot be undone and so starts a fresh history.
    if (appliedBodySize_ != 0 && appliedBodySize_ != theme_.bodySize()) {
        document_->setUndoRedoEnabled(false);
        QTextCursor cursor(document_.get());
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(AttributedDocument::blockFormat(AttributedDocument::blockInfo(block), theme_));
        }
        document_->setUndoRedoEnabled(true);
        // The names refer to steps of the history that has just been discarded.
        undoNames_.clear();
    }
    appliedBodySize_ = theme_.bodySize();
    restyle();
    updateTypingAttributes();
    viewport()->update();
}

// Laying fonts and colours anew marks the document changed; that is no edit of the text.
void ProseTextView::restyle() {
    // The guard puts the earlier value back on leaving, so the flag cannot stay set.
    QScopedValueRollback<bool> guard(restyling_, true);
    restyler_->rehighlight();
}

void ProseTextView::load(const Document& chapter) {
    // Filling the document sends the same signals as typing; the flag keeps them from being
    // reported as an edit.
    isLoading = true;
    {
        // As QTextEdit's own loading does, the caret is set aside while the text arrives:
        // carried along to its end, it would have the whole chapter laid out before the first paint.
        const QSignalBlocker quiet(this);
        setTextCursor(QTextCursor());
    }
    // With undo off during the load, the writer cannot undo back into the previous chapter.
    document_->setUndoRedoEnabled(false);
    AttributedDocument::load(*document_, chapter, theme_);
    document_->setUndoRedoEnabled(true);
    undoNames_.clear();
    isLoading = false;
    styles_.reset();
    // Signals were blocked when the caret was set aside; this places it at the start with signals
    // on, so listeners learn of the new position.
    select(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

bool ProseTextView::hasMarkedText() const {
    QTextBlock block = textCursor().block();
    // The input method's unfinished text lives in the layout of the caret's paragraph, not in the
    // document.
    return block.isValid() && block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

void ProseTextView::updateTypingAttributes() {
    // The format stays as it was while a composition is under way, so the finished text gets the
    // one it began with.
    if (hasMarkedText()) return;
    QTextCursor cursor = textCursor();
    typing_ = AttributedDocument::typingFormat(*document_, cursor.selectionStart(),
                                               cursor.selectionEnd() - cursor.selectionStart());
}

void ProseTextView::select(int location, int length) {
    QTextCursor cursor(document_.get());
    int last = document_->characterCount() - 1;
    // Both ends are clamped separately: with a last position of 12, location 8 and length 10
    // select 8 to 12.
    cursor.setPosition(std::clamp(location, 0, last));
    cursor.setPosition(std::clamp(location + length, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool ProseTextView::edit(const QString& actionName, const std::function<void(QTextCursor&)>& operations) {
    if (isReadOnly()) return false;
    // Only the outermost edit takes the count, since edits may be nested and together form one
    // undo step.
    if (editDepth_ == 0) stepsBefore_ = document_->availableUndoSteps();
    QTextCursor cursor(document_.get());
    ++editDepth_;
    cursor.beginEditBlock();
    operations(cursor);
    cursor.endEditBlock();
    --editDepth_;
    // Set after the operations have run, so the outermost edit writes last and its name is the one
    // the whole step gets.
    stepName_ = actionName;
    if (editDepth_ == 0) noteUndoStep();
    return true;
}

void ProseTextView::noteUndoStep() {
    int steps = document_->availableUndoSteps();
    // An edit that left the number of steps as it was gets no name, as there is no new step to
    // carry it.
    if (steps != stepsBefore_) undoNames_[steps] = stepName_;
}

QString ProseTextView::undoActionName() const {
    if (!document_->isUndoAvailable()) return {};
    // Steps made without edit, such as plain typing, have no stored name and get the default.
    return undoNames_.value(document_->availableUndoSteps(), QStringLiteral("Typing"));
}

// Deleting across a paragraph break keeps the paragraph the deletion starts in, unless
// it starts at that paragraph's very beginning: then the paragraph after it survives.
void ProseTextView::removeKeepingParagraphs(QTextCursor& cursor, int from, int to) {
    if (to <= from) return;
    QTextBlock first = document_->findBlock(from);
    // Read before the removal, because that paragraph may no longer exist afterwards. With "One"
    // at 0 and "Two" at 4, removing 0 to 4 leaves "Two" in its own format, while removing 2 to 5
    // leaves "Onwo" in the format of the first.
    QTextBlockFormat tail = document_->findBlock(to).blockFormat();
    bool atStart = first.position() == from;
    bool crosses = document_->findBlock(to) != first;
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (atStart && crosses) cursor.setBlockFormat(tail);
}

void ProseTextView::standardInsert(const QString& text, std::optional<Range> replacement) {
    QTextCursor current = textCursor();
    // An explicit range wins over the selection; with neither, the length is 0 and the text goes
    // in at the caret.
    Range range = replacement.value_or(Range{current.selectionStart(), current.selectionEnd() - current.selectionStart()});
    if (range.length > 0) {
        // Taken before the removal, while the replaced text is still there to supply its format.
        QTextCharFormat format = AttributedDocument::typingFormat(*document_, range.location, range.length);
        edit(QStringLiteral("Typing"), [&](QTextCursor& cursor) {
            removeKeepingParagraphs(cursor, range.location, range.end());
            cursor.insertText(text, format);
        });
        select(range.location + static_cast<int>(text.size()));
        return;
    }
    if (isReadOnly()) return;
    QTextCursor cursor(document_.get());
    cursor.setPosition(range.location);
    // Inserted outside edit and its edit block, so Qt can merge characters typed in a row into one
    // undo step. The format is the one updateTypingAttributes last stored.
    cursor.insertText(text, typing_);
    setTextCursor(cursor);
}

const std::vector<ParagraphStyle>& ProseTextView::paragraphStyles() const {
    // The cache also depends on the body size, which can change without any change of the text.
    // Entries are indexed by block number, one for each paragraph.
    if (!styles_ || styledBodySize_ != theme_.bodySize()) {
        std::vector<BlockInfo> infos;
        for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
            infos.push_back(AttributedDocument::blockInfo(block));
        }
        styles_ = ParagraphStyler(theme_.bodySize()).styles(infos);
        // Kept beside the styles so that stylesStillHold can compare changed paragraphs with what
        // the styles were built from.
        styledInfos_ = std::move(infos);
        styledBodySize_ = theme_.bodySize();
    }
    return *styles_;
}

// Typing within paragraphs leaves their kinds and containers as they were, so the styles
// hold without a pass over the whole chapter at every keystroke.
bool ProseTextView::stylesStillHold(int from, int added) const {
    // A paragraph added or removed shifts the numbering, so the styles are rebuilt. Equal counts
    // also keep the index below within the stored list.
    if (!styles_ || document_->blockCount() != static_cast<int>(styledInfos_.size())) return false;
    const QTextBlock last = document_->findBlock(from + added);
    for (QTextBlock block = document_->findBlock(from); block.isValid(); block = block.next()) {
        if (!(AttributedDocument::blockInfo(block) == styledInfos_[static_cast<size_t>(block.blockNumber())]))
            return false;
        // Only the paragraphs touched by the change are compared. If the change ends beyond the
        // last position, the last block is invalid and the loop runs to the end of the text.
        if (block == last) break;
    }
    return true;
}

void ProseTextView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    // A click that only placed the caret follows the link it landed on.
    const QString link = std::exchange(pressedLink_, QString());
    // Both press records are cleared as they are read, so a later release cannot act on an old
    // press. A link takes precedence over a continuity mark at the same place.
    const bool plain = std::exchange(plainPress_, false);
    if (!link.isEmpty() && !textCursor().hasSelection()) clickedOnLink(link);
    else if (plain && link.isEmpty()) clickGuardianMark(event->position());
    emit selectionSettled();
}

void ProseTextView::paintEvent(QPaintEvent* event) {
    // The base class paints first, since its text would otherwise cover what is drawn here. The
    // painter is opened on the viewport, where the text is, not on the surrounding widget.
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    paintDecorations(painter, event->rect());
    spelling_->paint(painter, event->rect(), manuscriptLanguage);
    proofreading_->paint(painter, event->rect());
    if (!placeholder.isEmpty() && document_->isEmpty() && !hasMarkedText()) paintPlaceholder(painter);
}

// Where the first typed character will stand, in the font it will have, so typing
// replaces the placeholder in place.
void ProseTextView::paintPlaceholder(QPainter& painter) {
    const QRect caret = cursorRect(QTextCursor(document_.get()));
    // The caret's left inset is left free on the right as well: with the caret at 10 in a viewport
    // of 300, the placeholder wraps at 280.
    const QRect area(caret.left(), caret.top(), std::max(0, viewport()->width() - 2 * caret.left()), viewport()->height());
    const QTextCharFormat typed = AttributedDocument::typingFormat(*document_, 0, 0);
    painter.setFont(AttributedDocument::presentation(typed, AttributedDocument::blockInfo(document_->begin()), theme_).font);
    painter.setPen(theme_.muted);
    painter.drawText(area, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, placeholder);
}

bool ProseTextView::continuousSpellChecking() const { return spelling_->enabled(); }
void ProseTextView::setContinuousSpellChecking(bool on) { spelling_->setEnabled(on); }
void ProseTextView::prepareSpelling() { spelling_->prepare(manuscriptLanguage); }

std::optional<ProseSelection> ProseTextView::selectionAnchor() const {
    QTextCursor cursor = textCursor();
    // None also results when the whole selection is scrolled out of view, which lets the owner
    // hide its controls.
    if (!cursor.hasSelection() || hasMarkedText()) return std::nullopt;
    QRectF visible(QPointF(0, 0), QSizeF(viewport()->size()));
    QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QRectF area;
    int from = cursor.selectionStart(), to = cursor.selectionEnd();
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout) continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            int lineStart = block.position() + line.textStart();
            int lineEnd = lineStart + line.textLength();
            if (lineEnd < from || lineStart > to) continue;
            // The line wants positions within its paragraph, so the document positions are cut to
            // this line and the paragraph's start is subtracted.
            double left = line.cursorToX(std::max(from, lineStart) - block.position());
            double right = line.cursorToX(std::min(to, lineEnd) - block.position());
            // In right-to-left text the later position lies further left, hence the minimum and
            // the absolute width.
            QRectF segment(std::min(left, right), line.y(), std::abs(right - left), line.height());
            // From paragraph to viewport coordinates: a line at 20 in a paragraph at 500, scrolled
            // by 450, shows at 70.
            segment.translate(layout->position() + offset);
            // This leaves only the loop over lines; the paragraphs that follow are still visited.
            if (segment.top() > visible.bottom()) break;
            QRectF shown = segment.intersected(visible);
            // The first visible piece is taken as it is, since uniting it with the null rectangle
            // would say nothing about the selection. Empty pieces are left out.
            if (shown.isValid() && !shown.isEmpty()) area = area.isNull() ? shown : area.united(shown);
        }
    }
    if (area.isNull()) return std::nullopt;
    return ProseSelection{area, QSizeF(viewport()->size())};
}

void ProseTextView::paintDecorations(QPainter& painter, const QRect& area) {
    QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    double edge = document_->rootFrame()->frameFormat().leftMargin() + offset.x();
    const auto& styles = paragraphStyles();
    auto* layout = document_->documentLayout();
    // Start at the first paragraph in view rather than at the top of a long chapter.
    QTextBlock first = cursorForPosition(area.topLeft()).block();
    // One paragraph earlier gives some margin at the upper edge; if it is out of view the bounds
    // test below skips it.
    if (first.previous().isValid()) first = first.previous();
    for (QTextBlock block = first.isValid() ? first : document_->begin(); block.isValid(); block = block.next()) {
        QRectF bounds = layout->blockBoundingRect(block).translated(offset);
        if (bounds.bottom() < area.top()) continue;
        // Paragraphs follow each other downwards, so the first one below the area ends the work.
        if (bounds.top() > area.bottom()) break;
        int index = block.blockNumber();
        if (index >= static_cast<int>(styles.size()) || !block.layout()) continue;
        auto fragment = ProseLayoutFragment::prepare(block, styles[index], theme_, manuscriptLanguage);
        // The edge ignores the paragraph's indent, because bar offsets count from the unindented
        // text; the origin is the paragraph's own layout position.
        fragment.draw(painter, block, edge, block.layout()->position() + offset);
    }
}


}  // namespace quenbar::editor
