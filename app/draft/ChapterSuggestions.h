#pragma once
// The chapter editor's side of ghost-text completion: it sets the prose editor's inline
// suggestions from the writing-AI settings, fetches each suggestion from the writer's
// model, shows the suggestion's messages in a row under the editor with "Dismiss", and
// its waiting states in the status bar.

#include <QPointer>
#include <QWidget>

#include "InlineCompletion.h"
#include "draft/StatusBar.h"

class CreditsPause;
class LibraryModel;
class QLabel;
class StyledButton;
namespace quenbar::editor {
class ProseTextView;
}

class ChapterSuggestions : public QWidget {
    Q_OBJECT
public:
    // While `pause` holds, suggestions are off and the message row stays hidden.
    ChapterSuggestions(LibraryModel& model, const CreditsPause& pause, quenbar::editor::ProseTextView& view,
                       QWidget* parent = nullptr);

    // Where the waiting states show; none leaves them unshown.
    void setStatusBar(StatusBar* bar) { statusBar_ = bar; }

    // The status line while a suggestion is on its way, else none.
    static std::optional<QString> statusText(const quenbar::editor::CompletionDisplay& display);

private:
    void applyOptions();
    void showDisplay(const quenbar::editor::CompletionDisplay& display);
    std::function<void()> fetch(const QString& context, quenbar::editor::InlineCompletion::Done done);

    LibraryModel& model_;
    const CreditsPause& pause_;
    quenbar::editor::ProseTextView& view_;
    bool messageShown_ = false;
    QLabel* message_;
    StyledButton* dismiss_;
    // Held rather than looked up: the view reports once more while its parents take it down.
    QPointer<StatusBar> statusBar_;
};
