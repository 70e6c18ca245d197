// The stages of the book workspace: which screens a stage shows for the book,
// which screen and side panel a stage opens with, and moving between screens.

#include <algorithm>

#include "library/LibraryModel.h"
#include "ai_reports_service/GuardianReview.h"
#include "writing_ai_service/WritingConnection.h"
#include "transfer_service/PreviewMeasurement.h"

using quenbar::Screen;
using quenbar::StageLayout;

quenbar::StageLayout LibraryModel::currentLayout() const {
    for (const auto& layout : layouts_)
        if (layout.stage == stage_) return layout;
    return StageLayout{stage_, "", "", {}, {}, std::nullopt};
}

std::optional<Screen> LibraryModel::currentScreen() const {
    if (!selectedBookID_ || screenId_.empty()) return std::nullopt;
    if (auto screen = quenbar::bindings::toolGridScreen(screenId_)) return screen;
    return quenbar::bindings::aiReportLabel(screenId_);
}

std::vector<Screen> LibraryModel::layoutScreens(const StageLayout& layout) const {
    if (library_ && selectedBookID_) {
        try {
            return library_->screenStage(*selectedBookID_, layout.stage).screens;
        } catch (const std::exception&) {
            // Silently falls back to the layout's own list.
        }
    }
    std::vector<Screen> screens;
    std::copy_if(layout.screens.begin(), layout.screens.end(), std::back_inserter(screens),
                 [](const Screen& screen) { return !screen.requiresAi; });
    return screens;
}

void LibraryModel::applyStage(quenbar::Stage stage) {
    setStage(stage);
    const StageLayout layout = currentLayout();
    const auto screens = layoutScreens(layout);
    setScreenId(screens.empty() ? std::string() : screens.front().id);
    std::optional<quenbar::RailPanel> panel = layout.openPanel;
    // A stage never opens the book chat by itself; the continuity panel opens once it
    // has something to offer: a ready writing connection or a stored report.
    if (panel == quenbar::RailPanel::continuity) {
        if (!writingAI().configuration().isReady() && !guardian().hasReport()) panel.reset();
    } else if (panel && quenbar::bindings::railPanelUsesAi(*panel)) {
        panel.reset();
    }
    setOpenPanel(panel);
}

void LibraryModel::selectScreen(const std::string& screenId) {
    // The preview measurement's clock runs from this choice to the last page drawn, even
    // when the stage does not show the preview.
    if (screenId == "preview:" && screenId != screenId_) {
        if (PreviewMeasurement* measurement = PreviewMeasurement::shared()) measurement->start();
    }
    const auto screens = layoutScreens(currentLayout());
    if (std::none_of(screens.begin(), screens.end(), [&](const Screen& screen) { return screen.id == screenId; }))
        return;
    if (screenId != screenId_ && !flushPendingSave()) return;
    setScreenId(screenId);
}

void LibraryModel::showScreen(const std::string& screenId) {
    // Of the screens that need the writing AI, only the AI reports open here; each
    // report screen offers the writing-AI settings itself.
    const auto screen = quenbar::bindings::toolGridScreen(screenId);
    if ((!screen || screen->requiresAi) && !quenbar::bindings::aiReportLabel(screenId)) return;
    if (!flushPendingSave()) return;
    std::vector<std::string> row;
    for (const auto& shown : layoutScreens(currentLayout())) row.push_back(shown.id);
    const quenbar::Stage stage = quenbar::bindings::stageOfScreen(stage_, row, screenId);
    if (stage != stage_) {
        selectStage(stage);
        if (stage != stage_) return;
    }
    setScreenId(screenId);
}

void LibraryModel::togglePanel(quenbar::RailPanel panel) {
    const auto rail = currentLayout().rail;
    if (std::find(rail.begin(), rail.end(), panel) == rail.end()) return;
    setOpenPanel(openPanel_ == panel ? std::nullopt : std::optional<quenbar::RailPanel>(panel));
}

void LibraryModel::setScreenId(std::string value) { store(screenId_, std::move(value), &LibraryModel::screenIdChanged); }
void LibraryModel::setPinsRevision(int64_t value) { store(pinsRevision_, value, &LibraryModel::pinsRevisionChanged); }
