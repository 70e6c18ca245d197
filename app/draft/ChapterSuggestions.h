#pragma once
// The chapter editor's side of ghost-text completion: it sets the prose editor's inline
// suggestions from the writing-AI settings, fetches each suggestion from the writer's
// model, shows the suggestion's messages in a row under the editor with "Dismiss", and
// its waiting states in the status bar.

#include <QWidget>

#include "InlineCompletion.h"

class LibraryModel;
class QLabel;
class StyledButton;
namespace quenbar::editor {
class ProseTextView;
}

class ChapterSuggestions : public QWidget {
    Q_OBJECT
public:
    ChapterSuggestions(LibraryModel& model, quenbar::editor::ProseTextView& view, QWidget* parent = nullptr);

    // The status line while a suggestion is on its way, else none.
    static std::optional<QString> statusText(const quenbar::editor::CompletionDisplay& display);

private:
    void applyOptions();
    void showDisplay(const quenbar::editor::CompletionDisplay& display);
    std::function<void()> fetch(const QString& context, quenbar::editor::InlineCompletion::Done done);

    LibraryModel& model_;
    quenbar::editor::ProseTextView& view_;
    QLabel* message_;
    StyledButton* dismiss_;
};
