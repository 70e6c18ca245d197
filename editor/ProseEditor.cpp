/*
 * Wraps one text view and keeps it in step with the inputs its owner hands over. The text's id,
 * theme, language and revisions are compared with those last used, so unchanged ones cost little.
 * The order matters: the theme comes before the text that is formatted with it, and marks and
 * reveal come after the text they point into. In the other direction edits go out through the
 * owner's callback, while caret, selection and scroll signals are gathered into one delayed report
 * of the visible selection.
 */
#include "ProseEditor.h"

#include "InlineCompletion.h"
#include "quenbar/bindings.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quenbar::editor {

ProseEditor::ProseEditor(QWidget* parent) : QWidget(parent), view_(new ProseTextView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(view_, &ProseTextView::textEdited, this, &ProseEditor::reportEdit);
    connect(view_, &QTextEdit::cursorPositionChanged, this, [this] {
        typewriterScroll();
        scheduleSelectionAnchor();
    });
    connect(view_, &QTextEdit::selectionChanged, this, &ProseEditor::scheduleSelectionAnchor);
    // The anchor is in viewport coordinates, so scrolling moves it even when the selection stays
    // the same.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProseEditor::scheduleSelectionAnchor);
    connect(view_, &ProseTextView::selectionSettled, this, &ProseEditor::scheduleSelectionAnchor);
    applyManuscriptDirection();
}

// The page follows the manuscript's language, not the interface's: an English novel stays
// left to right in an Arabic interface.
void ProseEditor::applyManuscriptDirection() {
    const bool rtl = bindings::textDirection(view_->manuscriptLanguage.toStdString()) == TextDirection::rtl;
    view_->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

QSize ProseEditor::sizeHint() const { return QSize(720, 360); }

void ProseEditor::apply(const ProseEditorInputs& inputs) {
    onEdit_ = inputs.onEdit;
    view_->onSelectionAnchor = inputs.onSelectionAnchor;
    view_->smartInput = inputs.smartTypography;
    if (inputs.editorSettings) view_->setContinuousSpellChecking(inputs.editorSettings->spellingWhileTyping);
    if (inputs.manuscriptLanguage != view_->manuscriptLanguage) {
        view_->manuscriptLanguage = inputs.manuscriptLanguage;
        applyManuscriptDirection();
        view_->viewport()->update();  // the spelling marks follow the language
        view_->prepareSpelling();
    }
    // Themes are compared by name alone, so a theme with other colours needs another name to be
    // taken up here.
    if (inputs.theme.name != view_->theme().name || !loadedId_) {
        view_->setTheme(inputs.theme);
        view_->applyAppearance();
    }
    if (inputs.placeholder != view_->placeholder) {
        view_->placeholder = inputs.placeholder;
        view_->viewport()->update();
    }
    if (!loadedId_ || *loadedId_ != inputs.id) loadDocument(inputs.id, inputs.document);
    if (inputs.typewriter != view_->typewriterOn) {
        view_->typewriterOn = inputs.typewriter;
        typewriterScroll();
    }
    // The view drops its marks at an edit without telling this class, so unchanged annotations
    // return only with a new revision. The values stored below are those last handed to the view,
    // not those still showing.
    if (inputs.proofRevision != proofRevision_ || inputs.guardianAnnotations != guardianAnnotations_ ||
        (!inputs.guardianAnnotations.empty() && inputs.guardianRevision != guardianRevision_)) {
        view_->applyMarks(inputs.proofIssues, inputs.guardianAnnotations);
        guardianAnnotations_ = inputs.guardianAnnotations;
        guardianRevision_ = inputs.guardianRevision;
        proofRevision_ = inputs.proofRevision;
    }
    view_->onGuardianClick = inputs.onGuardianClick;
    if (inputs.reveal && inputs.revealRevision != lastReveal_) reveal(*inputs.reveal, inputs.revealRevision);
}

void ProseEditor::loadDocument(const QString& id, const Document& document) {
    loadedId_ = id;
    // Forgetting the revision makes apply place the marks again on the new text, even if the
    // owner's revision stayed the same.
    proofRevision_ = -1;
    // A suggestion belongs to the text it was asked for.
    InlineCompletion::of(*view_).dismiss();
    // The view does not clear marks while it is loading, so those of the old text have to go
    // before the load.
    if (!view_->proofreadingHits().empty() || !view_->guardianHits().empty()) view_->applyMarks({}, {});
    view_->load(document);
}

void ProseEditor::reportEdit() {
    if (!loadedId_ || !onEdit_ || view_->isLoading) return;
    QTextBlock block = view_->textCursor().block();
    // Text an input method is still composing is not in the document yet, so nothing is reported
    // while the caret's paragraph holds some.
    if (block.layout() && !block.layout()->preeditAreaText().isEmpty()) return;
    std::shared_ptr<QTextDocument> document = view_->sharedDocument();
    // Both callbacks share ownership of the document and read it when called, so they work even
    // after the editor is gone. The character count includes the final paragraph end: "abc" counts
    // 4 and has length 3.
    onEdit_(ProseEdit{*loadedId_,
                      EditText([document] { return AttributedDocument::plainText(*document); },
                               document->characterCount() - 1),
                      [document] { return ProseSnapshot{AttributedDocument::capture(*document)}; }});
}

void ProseEditor::reveal(const TextSpan& span, int revision) {
    auto paragraphs = AttributedDocument::paragraphs(*view_->sharedDocument());
    // A block the text does not have yet is tried again at the next update.
    if (span.block >= paragraphs.size()) return;
    const Paragraph& p = paragraphs[span.block];
    int length = p.contentsLength();
    // Offsets are capped before the cast so that large unsigned values cannot turn negative. In a
    // paragraph of 10 units, 4 to 50 selects 4 to 10, and 20 to 25 becomes an empty selection at
    // 10.
    int start = std::min<int>(static_cast<int>(std::min<uint32_t>(span.start, INT32_MAX)), length);
    int end = std::max(start, std::min<int>(static_cast<int>(std::min<uint32_t>(span.end, INT32_MAX)), length));
    QTextCursor cursor(view_->sharedDocument().get());
    cursor.setPosition(p.start + start);
    cursor.setPosition(p.start + end, QTextCursor::KeepAnchor);
    view_->setTextCursor(cursor);
    view_->ensureCursorVisible();
    lastReveal_ = revision;
}

void ProseEditor::scheduleSelectionAnchor() {
    // While the writer is still dragging out a selection, the controls wait for the release.
    if (!view_->onSelectionAnchor || selectionUpdatePending_ || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    selectionUpdatePending_ = true;
    // One action can send several of these signals; the flag and the zero timer turn them into a
    // single report once control is back in the event loop.
    QTimer::singleShot(0, this, &ProseEditor::publishSelectionAnchor);
}

void ProseEditor::publishSelectionAnchor() {
    selectionUpdatePending_ = false;
    std::optional<ProseSelection> anchor = view_->selectionAnchor();
    if (anchor == lastSelection_) return;
    lastSelection_ = anchor;
    if (view_->onSelectionAnchor) view_->onSelectionAnchor(anchor);
}

void ProseEditor::typewriterScroll() {
    if (!view_->typewriterOn || view_->textCursor().hasSelection() || !view_->hasFocus()) return;
    QRect caret = view_->cursorRect();
    if (caret.isEmpty() && caret.height() == 0) return;
    QScrollBar* bar = view_->verticalScrollBar();
    // The caret rectangle is relative to the viewport, so the bar's value is added. With the bar
    // at 100, the caret's centre at 400, a ratio of 0.5 and a height of 600, the target is 200.
    double target = bar->value() + caret.center().y() - bindings::typewriterCaretRatio() * view_->viewport()->height();
    bar->setValue(static_cast<int>(std::lround(target)));
}

}  // namespace quenbar::editor
