#pragma once
// The writing tools of the draft's side panel: the writing-AI settings, the writer's own
// tools, the AI tools of the other stages and the writing aids' settings.

#include "draft/DraftSection.h"

class ToolsSection : public DraftSection {
    Q_OBJECT
public:
    explicit ToolsSection(LibraryModel& model, QWidget* parent = nullptr);

    void openWritingAISettings();
    void openYourTools();

protected:
    void reload(LibraryModel::Library&, const std::string&, const std::string&) override {}
};
