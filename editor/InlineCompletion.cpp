/*
 * Turns a pause or an explicit request into suggested text after the caret. A request passes
 * through request, afterDelay and callModel to the fetch function, and the answer returns through
 * callEnded into suffix_, which the overlay paints and the accessible element reads out. dismiss
 * resets this state and raises generation_, so a timer or answer carrying an older number is
 * dropped. Calls do not overlap: a newer request waits in afterCall_ until the running call ends.
 * anchor_ is the caret position that the request or suggestion belongs to, and leaving it drops
 * both.
 */
#include "InlineCompletion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include <quenbar/bindings.h>

#include "AttributedDocument.h"
#include "ProseTextView.h"

namespace quenbar::editor {

namespace {

// Both limits count QString's UTF-16 units. With the caret at 4000 the context starts at 2500;
// with the caret at 900 it starts at 0.
constexpr int contextLength = 1500;
constexpr int shortestContext = 20;

QString trimmed(const QString& text) { return text.trimmed(); }

// Holds back automatic requests after a dash or an ellipsis; an explicit request does not ask
// this.
bool endsInPause(const QString& context) {
    const QString t = trimmed(context);
    return t.endsWith(u'\u2014') || t.endsWith(u'\u2026') || t.endsWith(QStringLiteral("..."));
}

// The start of the context moved back to a boundary of composed characters.
int composedStart(const QString& text, int start) {
    // A cut inside a surrogate pair or between a letter and its combining mark would leave a
    // broken first character. If 500 falls inside a character that begins at 498, the context
    // starts at 498.
    if (start <= 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(start);
    if (finder.isAtBoundary()) return start;
    const int previous = int(finder.toPreviousBoundary());
    return previous < 0 ? 0 : previous;
}

}  // namespace

// Draws the suggestion over the text without ever touching the document.
class SuggestionOverlay : public QWidget {
public:
    SuggestionOverlay(InlineCompletion& completion, QWidget* viewport) : QWidget(viewport), completion_(completion) {
        // Clicks and drags pass through to the text view below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(viewport->rect());
    }
    InlineCompletion& completion() const { return completion_; }

protected:
    void paintEvent(QPaintEvent*) override {
        ProseTextView* view = completion_.view_;
        if (!view || completion_.suffix_.isEmpty() || !completion_.anchor_) return;
        const int anchor = *completion_.anchor_;
        // Checked again at each paint, since the caret or text may have changed since the answer
        // came. Away from the end of a paragraph the suggestion would be drawn over existing text.
        if (!completion_.caretAt(anchor) || !completion_.atParagraphEnd(anchor)) return;
        const QRect caret = view->cursorRect();
        if (caret.height() <= 0) return;
        const QTextBlock block = view->document()->findBlock(anchor);
        const bool rightToLeft = block.layout() && block.layout()->textOption().textDirection() == Qt::RightToLeft;
        // Five pixels stay free at the far edge. In a viewport 600 wide with the caret's right
        // edge at 580, 600 - 5 - 580 leaves 15, which is too narrow to draw in. Right-to-left text
        // uses the room to the left of the caret.
        const int available = std::max(0, rightToLeft ? caret.left() - 5 : width() - 5 - caret.right());
        if (available <= 16) return;
        QFont font = view->typingAttributes().hasProperty(QTextFormat::FontFamilies) ? view->typingAttributes().font()
                                                                                      : view->theme().bodyFont;
        QPainter painter(this);
        painter.setFont(font);
        painter.setPen(view->theme().muted);
        const QRect area(rightToLeft ? 5 : caret.right(), caret.top(), available, caret.height() + 2);
        const QString shown = QFontMetrics(font).elidedText(completion_.suffix_, Qt::ElideRight, available);
        painter.drawText(area, (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    InlineCompletion& completion_;
};

namespace {

QString translated(const char* english) { return QString::fromStdString(quenbar::bindings::localizedCatalog(english)); }

// The help a screen reader gives while a suggestion is shown.
QString suggestionHelp(const QString& suggestion) {
    return translated("Writing suggestion: {0}").replace(QStringLiteral("{0}"), suggestion.trimmed()) + u'\n' +
           translated("Tab to insert all, Right Arrow for one word") + QStringLiteral(" · Esc — ") +
           translated("Dismiss suggestion");
}

// The text view's accessible object speaks for the chapter text and takes no actions,
// so the shown suggestion is an element of its own that offers them.
class SuggestionAccessible : public QAccessibleWidget {
public:
    explicit SuggestionAccessible(SuggestionOverlay* overlay)
        : QAccessibleWidget(overlay, QAccessible::StaticText), completion_(&overlay->completion()) {}

    QString text(QAccessible::Text kind) const override {
        if (!completion_ || completion_->suffix().isEmpty()) return {};
        if (kind == QAccessible::Name) return translated("Writing suggestion: {0}").replace(QStringLiteral("{0}"), completion_->suffix().trimmed());
        if (kind == QAccessible::Description || kind == QAccessible::Help) return suggestionHelp(completion_->suffix());
        return {};
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = !completion_ || completion_->suffix().isEmpty();
        return state;
    }
    QStringList actionNames() const override {
        if (!completion_ || completion_->suffix().isEmpty()) return {};
        return {translated("Insert next word"), translated("Insert suggestion"), translated("Dismiss suggestion")};
    }
    void doAction(const QString& name) override {
        if (!completion_) return;
        // Names are compared with the same translated strings that actionNames returns, so the two
        // must change together. accept refuses by itself when nothing is shown; dismiss does not,
        // and without the test it would drop a request still waiting.
        if (name == translated("Insert next word")) completion_->accept(true);
        else if (name == translated("Insert suggestion")) completion_->accept(false);
        else if (name == translated("Dismiss suggestion") && !completion_->suffix().isEmpty()) completion_->dismiss();
    }

private:
    // Turns null if the completion is destroyed while this element is still held; the methods
    // above test it.
    QPointer<InlineCompletion> completion_;
};

QAccessibleInterface* suggestionFactory(const QString&, QObject* object) {
    // SuggestionOverlay has no Q_OBJECT, so qobject_cast could not tell it from a plain QWidget.
    // Null lets Qt go on to other factories.
    if (auto* overlay = dynamic_cast<SuggestionOverlay*>(object)) return new SuggestionAccessible(overlay);
    return nullptr;
}

}  // namespace

InlineCompletion& InlineCompletion::of(ProseTextView& view) {
    // The constructor makes the view the parent, so a child of this type is the one made earlier,
    // and the view deletes it.
    if (auto* existing = view.findChild<InlineCompletion*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new InlineCompletion(view);
}

InlineCompletion::InlineCompletion(ProseTextView& view) : QObject(&view), view_(&view) {
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    // Factories are global to the process, so the static installs this one once however many views
    // there are.
    static const bool accessible = [] {
        QAccessible::installFactory(suggestionFactory);
        return true;
    }();
    (void)accessible;
    overlay_ = new SuggestionOverlay(*this, view.viewport());
    overlay_->setObjectName(QStringLiteral("writing-suggestion"));
    // Shown only while it draws a suggestion: a child over the whole text would have the
    // whole text drawn again at each keystroke.
    overlay_->hide();
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
    connect(&view, &ProseTextView::textEdited, this, [this] {
        if (options_.enabled) request(false);
    });
    connect(&view, &QTextEdit::cursorPositionChanged, this, &InlineCompletion::selectionDidChange);
    connect(&view, &QTextEdit::selectionChanged, this, &InlineCompletion::selectionDidChange);
    // With the overlay as context object the connection ends when the overlay is destroyed, so the
    // lambda does not meet a null overlay_.
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, overlay_.data(), [this] {
        overlay_->setGeometry(view_->viewport()->rect());
        overlay_->update();
    });
}

void InlineCompletion::setOptions(const CompletionOptions& options) {
    // Setting equal options again leaves a shown suggestion in place.
    if (options == options_) return;
    options_ = options;
    dismiss();
}

void InlineCompletion::show(const CompletionDisplay& display) {
    // Equal displays are ignored, so report_ hears only changes. Callers set or clear suffix_
    // first, because the overlay's visibility is taken from it and not from the display.
    if (display == display_) return;
    if (view_) {
        if (display.kind == CompletionDisplay::Kind::suggestion)
            view_->setAccessibleDescription(suggestionHelp(display.text));
        else if (display_.kind == CompletionDisplay::Kind::suggestion)
            view_->setAccessibleDescription(QString());
    }
    display_ = display;
    if (report_) report_(display_);
    if (overlay_) {
        overlay_->setVisible(!suffix_.isEmpty());
        overlay_->update();
        QAccessibleEvent changed(overlay_.data(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void InlineCompletion::dismiss() {
    // Makes the timer's lambda, a parked request and a running call's answer stale; they compare
    // this number before acting.
    ++generation_;
    delay_->stop();
    // request connects a new lambda each time; an old one left connected would fire along with it.
    delay_->disconnect();
    afterCall_ = nullptr;
    // callRunning_ stays true after this, until callEnded hears that the call is over. A further
    // dismissal before then calls the cancel function again.
    if (callRunning_ && cancelCall_) cancelCall_();
    anchor_.reset();
    suffix_.clear();
    show(CompletionDisplay::idle());
}

bool InlineCompletion::hasMarkedText() const {
    // Text being composed with an input method lives in the layout's preedit area, not in the
    // document. view_ must not be null here; callers test it first.
    const QTextBlock block = view_->textCursor().block();
    return block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

bool InlineCompletion::caretAt(int location) const {
    const QTextCursor cursor = view_->textCursor();
    return !cursor.hasSelection() && cursor.position() == location && !hasMarkedText();
}

bool InlineCompletion::atParagraphEnd(int location) const {
    return AttributedDocument::paragraph(*view_->document(), location).contentsEnd == location;
}

void InlineCompletion::request(bool explicitRequest) {
    // Starting from rest means that an edit during the delay restarts the delay.
    dismiss();
    if (!options_.enabled || !view_ || !fetch_) return;
    const QTextCursor cursor = view_->textCursor();
    if (cursor.hasSelection() || hasMarkedText()) return;
    const QString text = AttributedDocument::plainText(*view_->document());
    const int caret = cursor.position();
    if (caret > text.size() || !atParagraphEnd(caret)) return;
    if (!explicitRequest && !options_.automatic) return;
    const int start = composedStart(text, std::max(0, caret - contextLength));
    const QString context = text.mid(start, caret - start);
    const Paragraph paragraph = AttributedDocument::paragraph(*view_->document(), caret);
    const int from = std::max(paragraph.start, start);
    // An automatic request looks only at the current paragraph, an explicit one at the whole
    // context. Twelve characters in a new paragraph after a long one stop the automatic request
    // but not the explicit one, which is refused only when the context is blank.
    const QString tested = trimmed(explicitRequest ? context : text.mid(from, caret - from));
    if (tested.size() < shortestContext) {
        if (!explicitRequest) return;
        if (tested.isEmpty()) {
            show(CompletionDisplay::message(translated("Write at least 20 characters before the cursor to request a suggestion.")));
            return;
        }
    }
    if (!explicitRequest && endsInPause(context)) return;
    // Set before the delay, so that selectionDidChange can drop the request if the caret leaves
    // while it waits.
    anchor_ = caret;
    const int generation = generation_;
    if (explicitRequest) {
        afterDelay(generation, true, context, caret);
        return;
    }
    connect(delay_, &QTimer::timeout, this, [=, this] { afterDelay(generation, false, context, caret); });
    delay_->start(options_.delay);
}

void InlineCompletion::afterDelay(int generation, bool explicitRequest, const QString& context, int caret) {
    delay_->disconnect();
    if (generation != generation_) return;
    // A cancelled call may not have ended yet. The generation is compared again when it does,
    // since another dismissal may have come meanwhile.
    if (callRunning_) {
        show({CompletionDisplay::Kind::stopping, {}});
        afterCall_ = [=, this] {
            if (generation != generation_) return;
            callModel(generation, explicitRequest, context, caret);
        };
        return;
    }
    callModel(generation, explicitRequest, context, caret);
}

void InlineCompletion::callModel(int generation, bool explicitRequest, const QString& context, int caret) {
    show({CompletionDisplay::Kind::waiting, {}});
    const int id = ++callId_;
    // Set before fetch_ runs, so that an answer given from inside fetch_ can clear it; set
    // afterwards, it would stay true and hold up later requests.
    callRunning_ = true;
    QPointer<InlineCompletion> self(this);
    cancelCall_ = fetch_(context, [self, id, generation, explicitRequest, caret](const CompletionAnswer& answer) {
        if (self) self->callEnded(id, generation, explicitRequest, caret, answer);
    });
}

void InlineCompletion::callEnded(int id, int generation, bool explicitRequest, int caret, const CompletionAnswer& answer) {
    if (id == callId_) {
        callRunning_ = false;
        cancelCall_ = nullptr;
        // The parked request is newer than the call that has just ended, so it starts now and this
        // answer goes unused.
        if (auto next = std::exchange(afterCall_, nullptr)) {
            next();
            return;
        }
    }
    if (answer.cancelled || generation != generation_ || !view_ || !caretAt(caret)) return;
    if (answer.error) {
        show(CompletionDisplay::message(*answer.error));
        return;
    }
    if (answer.text && !answer.text->isEmpty()) {
        suffix_ = *answer.text;
        show(CompletionDisplay::suggestion(suffix_));
        return;
    }
    if (explicitRequest)
        show(CompletionDisplay::message(translated("No suggestion for this passage. Try again after another sentence.")));
    else
        show(CompletionDisplay::idle());
}

bool InlineCompletion::accept(bool wordOnly) {
    if (suffix_.isEmpty() || !view_ || !anchor_ || !caretAt(*anchor_)) return false;
    int cut = suffix_.size();
    if (wordOnly) {
        // Leading spaces go with the word. From " went home" the cut is 5, so " went" is inserted
        // and " home" stays as the suggestion.
        cut = 0;
        while (cut < suffix_.size() && suffix_[cut].isSpace()) ++cut;
        while (cut < suffix_.size() && !suffix_[cut].isSpace()) ++cut;
    }
    const QString piece = suffix_.left(cut);
    const QString rest = suffix_.mid(cut);
    // piece and rest must be copied before this, because dismiss empties suffix_.
    dismiss();
    // Typed characters coalesce into one undo step; a taken suggestion is a step of its own.
    QTextCursor step(view_->document());
    step.beginEditBlock();
    view_->insertText(piece);
    step.endEditBlock();
    // If the insertion's signals began a new request, resume drops it and puts the rest at the new
    // caret position.
    resume(rest);
    return true;
}

std::optional<QString> InlineCompletion::remainder(const QString& typed) const {
    // No value means that the typed text departs from the suggestion, and the key goes on to the
    // view. An empty string means that it used up the last of the suggestion, and the key is still
    // taken.
    if (suffix_.isEmpty() || typed.isEmpty() || !suffix_.startsWith(typed)) return std::nullopt;
    return suffix_.mid(typed.size());
}

void InlineCompletion::resume(const QString& rest) {
    // rest must not refer to suffix_ itself, which is emptied here before rest is read.
    dismiss();
    if (rest.isEmpty() || !view_ || view_->textCursor().hasSelection()) return;
    anchor_ = view_->textCursor().position();
    suffix_ = rest;
    show(CompletionDisplay::suggestion(rest));
}

void InlineCompletion::selectionDidChange() {
    if (anchor_ && view_ && !caretAt(*anchor_)) dismiss();
    if (overlay_ && !suffix_.isEmpty()) overlay_->update();
}

bool InlineCompletion::handleKey(QKeyEvent* event) {
    // Other flags, such as the keypad's, are masked out, so an arrow key that carries one still
    // counts as unmodified.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::NoModifier) {
        if (hasMarkedText()) return false;
        switch (event->key()) {
            // accept returns false when there is nothing to insert, and the key then does its
            // usual work in the view.
            case Qt::Key_Right: return accept(true);
            case Qt::Key_Tab: return accept(false);
            case Qt::Key_Escape:
                // Escape also ends a wait or clears a message.
                if (display_.kind == CompletionDisplay::Kind::idle) return false;
                dismiss();
                return true;
            default: break;
        }
    }
    if (mods == Qt::AltModifier && event->key() == Qt::Key_Backslash && options_.enabled) {
        request(true);
        return true;
    }
    // Typing the suggestion's next letters keeps the rest of it in place.
    const QString typed = event->text();
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) && !view_->isReadOnly()) {
        if (const auto rest = remainder(typed)) {
            // The view will not see this key, so its text is inserted and scrolled to here. The
            // copy in rest outlives a dismissal set off by the moving caret.
            view_->insertText(typed);
            view_->ensureCursorVisible();
            resume(*rest);
            return true;
        }
    }
    return false;
}

bool InlineCompletion::eventFilter(QObject* watched, QEvent* event) {
    if (view_ && watched == view_ && event->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent*>(event));
    if (view_ && watched == view_ && event->type() == QEvent::ShortcutOverride) {
        // Tab and Escape belong to the suggestion while one shows.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which reaches
        // handleKey, instead of firing a shortcut bound to it.
        if (!suffix_.isEmpty() && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape)) event->accept();
    }
    if (view_ && overlay_ && watched == view_->viewport() && event->type() == QEvent::Resize) overlay_->setGeometry(view_->viewport()->rect());
    return QObject::eventFilter(watched, event);
}

}  // namespace quenbar::editor
