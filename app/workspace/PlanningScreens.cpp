/*
 * Turns a screen id into a function that builds that screen for a planning host. Fixed screens
 * come from a table, and the rest are settled by asking the planning tools, the AI report labels
 * and the local analyses in turn. Looking up an id creates no widget; that happens when the
 * returned maker is called. Two small helpers answer, for the same ids, whether the screen scrolls
 * and which tour anchor it carries.
 */
#include "planning/PlanningScreens.h"

#include <map>

#include "ai_reports/AIManuscriptReport.h"
#include "ai_reports/GuardianScreen.h"
#include "library/LibraryModel.h"
#include "bible/StoryBibleView.h"
#include "analysis/ManuscriptReports.h"
#include "progress/ProgressDashboardView.h"
#include "planning/ExportManuscriptView.h"
#include "planning/OutlineBoardView.h"
#include "planning/PlanningCanvas.h"
#include "planning/PlanningTools.h"
#include "planning/PlanningView.h"
#include "planning/PlotThreadsView.h"
#include "planning/StoryTimelineView.h"
#include "planning/SubmissionTrackerView.h"
#include "planning/SubplotsView.h"
#include "transfer/ManuscriptPreviewView.h"
#include "workspace/ToolGridView.h"

namespace {

// Built on the first call and shared by reference afterwards. Keys are matched whole, including
// the colon: "story-bible:" is found, "story-bible" is not. Some screens are listed under two ids,
// such as "characters:" and "characters:home", which both give the characters grid.
const std::map<std::string, PlanningScreenMaker>& screenTable() {
    static const std::map<std::string, PlanningScreenMaker> table{
        {"outline:plot-threads", [](PlanningView& host) -> QWidget* { return new PlotThreadsView(host); }},
        {"outline:board", [](PlanningView& host) -> QWidget* { return new OutlineBoardView(host); }},
        {"story-bible:", [](PlanningView& host) -> QWidget* { return new StoryBibleView(host); }},
        {"characters:",
         [](PlanningView& host) -> QWidget* { return new ToolGridView(host, quenbar::ToolGrid::characters); }},
        {"characters:home",
         [](PlanningView& host) -> QWidget* { return new ToolGridView(host, quenbar::ToolGrid::characters); }},
        {"outline:canvas", [](PlanningView& host) -> QWidget* { return new PlanningCanvas(host, false); }},
        {"characters:relationships", [](PlanningView& host) -> QWidget* { return new PlanningCanvas(host, true); }},
        {"outline:timeline", [](PlanningView& host) -> QWidget* { return new StoryTimelineView(host); }},
        {"outline:subplots", [](PlanningView& host) -> QWidget* { return new SubplotsView(host); }},
        {"publishing:publishing", [](PlanningView& host) -> QWidget* { return new SubmissionTrackerView(host); }},
        {"preview:",
         [](PlanningView& host) -> QWidget* {
             // This view takes its data piece by piece, so the host is also passed as the parent
             // that will own it.
             return new ManuscriptPreviewView(host.model(), host.model().library(), host.book(),
                                              quenbar::bindings::previewControls(), &host);
         }},
        {"publishing:export", [](PlanningView& host) -> QWidget* { return new ExportManuscriptView(host); }},
        {"analysis:progress", [](PlanningView& host) -> QWidget* { return new ProgressDashboardView(host); }},
        // The continuity report has its own review screen, not the report screen.
        {"analysis:ai-continuity",
         [](PlanningView& host) -> QWidget* {
             return new GuardianScreen(host.model(), host.model().library(), host.book().id, &host);
         }},
        {"outline:home",
         [](PlanningView& host) -> QWidget* { return new ToolGridView(host, quenbar::ToolGrid::outline); }},
        {"publishing:home",
         [](PlanningView& host) -> QWidget* { return new ToolGridView(host, quenbar::ToolGrid::publishing); }},
        {"analysis:analysis",
         [](PlanningView& host) -> QWidget* { return new ToolGridView(host, quenbar::ToolGrid::analysis); }},
        {"analysis:home",
         [](PlanningView& host) -> QWidget* { return new ToolGridView(host, quenbar::ToolGrid::analysis); }},
    };
    return table;
}

}  // namespace

// The order of the lookups decides between them: "analysis:ai-continuity" is found in the table
// and so never reaches the report label step, which could give it the general report screen. An id
// that nobody knows yields an empty maker, so callers must test the result before calling it.
PlanningScreenMaker planningScreenFor(const std::string& screenId) {
    const auto& table = screenTable();
    const auto found = table.find(screenId);
    if (found != table.end()) return found->second;
    if (auto tool = PlanningTools::toolFor(screenId)) return tool;
    // The label is copied into the maker, which outlives the optional of this condition.
    if (auto report = quenbar::bindings::aiReportLabel(screenId))
        return [report = *report](PlanningView& host) -> QWidget* {
            return new AIManuscriptReport(host.model(), host.model().library(), host.book().id, report, &host);
        };
    // Every rule-based analysis draws its report the same way.
    if (quenbar::bindings::isLocalAnalysisTool(screenId))
        return [](PlanningView& host) -> QWidget* { return new ManuscriptReports(host); };
    return {};
}

// True for every other id, known or not; a new screen that must not sit in a scroll area has to be
// named here.
bool planningScreenScrolls(const std::string& screenId) { return screenId != "preview:"; }

// Ids without an anchor give a null string, which callers can test with isEmpty().
QString planningTourAnchor(const std::string& screenId) {
    if (screenId == "outline:matrix") return QStringLiteral("chapter-matrix");
    if (screenId == "story-bible:") return QStringLiteral("story-bible-list");
    if (screenId == "preview:") return QStringLiteral("preview-surface");
    return {};
}
