#pragma once
// The writing tools of the draft's side panel: title suggestions for the selected chapter,
// the writing-AI settings, the writer's own tools, the AI tools of the other stages and the
// writing aids' settings.

#include <QPointer>

#include "draft/DraftSection.h"
#include "writing_ai/ChapterTitleSuggestions.h"

class ToolsSection : public DraftSection {
    Q_OBJECT
public:
    explicit ToolsSection(LibraryModel& model, QWidget* parent = nullptr);

    // Without a ready writing AI its settings open instead; a save that cannot be
    // written first opens nothing.
    void suggestChapterTitles();
    ChapterTitleSuggestions* titleSheet() const { return titleSheet_; }
    void openYourTools();

protected:
    void reload(LibraryModel::Library&, const std::string&, const std::string&) override {}

private:
    QPointer<ChapterTitleSuggestions> titleSheet_;
};
