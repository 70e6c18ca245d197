// What the model does with each edit before the save takes over, and the
// commands of the Format menu and the writing toolbar.

#include <QApplication>
#include <QTimer>

#include "BackgroundWork.h"
#include "library/LibraryModel.h"
#include "ProseTextView.h"

using quenbar::FormatCommand;
using quenbar::editor::ProseTextView;

namespace {

// Longer texts are counted after a pause and off the main thread.
constexpr qsizetype longTextBytes = 32000;
constexpr int recountDelayMs = 250;

}  // namespace

void LibraryModel::noteTyping(const quenbar::editor::ProseEdit& edit) {
    // An editor of an earlier opening, or one with nothing to save into.
    if (!openToken_ || !scheduler_ || edit.id.toStdString() != *openToken_) return;
    const std::string token = *openToken_;
    lastInputMs_ = currentTimeMs();
    setShowStuckNudge(false);
    cancelWordCounter();
    // A UTF-16 unit takes one to three bytes in UTF-8, so most texts are sized without
    // converting them; a long one is converted only after the pause, off this thread.
    const qsizetype units = edit.text.size();
    const bool isLong =
        units >= longTextBytes || (units * 3 >= longTextBytes && edit.text.toString().toUtf8().size() >= longTextBytes);
    if (isLong)
        recountWordsLater(edit.text, token);
    else
        setWordCount(quenbar::bindings::countWords(edit.text.toString().toStdString()));
    setSaveState(SaveState::unsaved);
    scheduler_->schedule([model = QPointer<LibraryModel>(this), token, edit]() -> std::optional<quenbar::editor::ProseSnapshot> {
        if (!model) return std::nullopt;
        return model->captureEdit(token, edit);
    });
}

void LibraryModel::cancelWordCounter() {
    if (!wordCounter_) return;
    *wordCounter_ = true;
    wordCounter_.reset();
}

void LibraryModel::recountWordsLater(quenbar::editor::EditText text, std::string token) {
    auto cancelled = std::make_shared<bool>(false);
    wordCounter_ = cancelled;
    QTimer::singleShot(recountDelayMs, this, [this, cancelled, text = std::move(text), token = std::move(token)] {
        if (*cancelled) return;
        // Read here, on the editor's thread; the count runs off it.
        quenbar::background::run(
            this, [text = text.toString()] { return quenbar::bindings::countWords(text.toStdString()); },
            [this, cancelled, token](uint64_t count) {
                // A newer edit or another opening makes this count stale.
                if (*cancelled || openToken_ != token) return;
                setWordCount(count);
            });
    });
}

namespace {

// Depth first, each view before its children, the children in their order.
ProseTextView* firstTextView(QWidget* view) {
    if (auto* editor = qobject_cast<ProseTextView*>(view)) return editor;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        if (ProseTextView* editor = firstTextView(widget)) return editor;
    }
    return nullptr;
}

}  // namespace

ProseTextView* LibraryModel::keyWindowEditor() {
    QWidget* window = QApplication::activeWindow();
    return window ? firstTextView(window) : nullptr;
}

void LibraryModel::performEditorCommand(FormatCommand command) {
    switch (command) {
    case FormatCommand::findReplace:
        if (flushPendingSave()) setShowBookReplace(true);
        return;
    case FormatCommand::search:
        if (flushPendingSave()) setShowBookSearch(true);
        return;
    case FormatCommand::history:
        setOpenPanel(quenbar::RailPanel::history);
        return;
    case FormatCommand::focusMode:
        setFocusMode(!focusMode_);
        if (focusMode_) setOpenPanel(std::nullopt);
        return;
    case FormatCommand::dictate:
        // This platform has no system dictation to start.
        return;
    default:
        break;
    }
    ProseTextView* editor = keyWindowEditor();
    if (!editor) return;
    editor->setFocus(Qt::OtherFocusReason);
    editor->performCommand(command);
}

void LibraryModel::setFocusMode(bool value) {
    focusMode_ = value;
    emit focusModeChanged();
}
void LibraryModel::setOpenPanel(std::optional<quenbar::RailPanel> value) {
    store(openPanel_, std::move(value), &LibraryModel::openPanelChanged);
}
void LibraryModel::setShowBookSearch(bool value) {
    store(showBookSearch_, value, &LibraryModel::showBookSearchChanged);
}
void LibraryModel::setShowBookReplace(bool value) {
    store(showBookReplace_, value, &LibraryModel::showBookReplaceChanged);
}
