#pragma once
// The workspace of the selected book below its header: the screen row of the
// stage, then the current screen beside the open side panel and the tool rail.
// Focus writing on the draft leaves the screen alone; Escape ends it. The rail
// offers only the panels whose content exists, so no button opens an empty frame.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include <quenbar/records.h>

#include "search/ManuscriptReplace.h"
#include "search/ManuscriptSearch.h"
#include "workspace/BookRevisionSheet.h"
#include "workspace/ChapterCelebrationSheet.h"
#include "navigation/PlanScreenPicker.h"
#include "navigation/SidePanel.h"
#include "progress/ManuscriptMilestoneBanner.h"

class LibraryModel;
class QHBoxLayout;
class QVBoxLayout;
class ScreenContent;
class ScreenRowView;
class Theme;
class ToolRail;

class BookView : public QWidget {
    Q_OBJECT
public:
    BookView(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent = nullptr);

    // Focus mode on the draft screen.
    bool focusWriting() const;

    ScreenRowView* screenRow() const { return screenRow_; }
    // Only on the draft screen outside focus writing, while a library is open.
    ManuscriptMilestoneBanner* milestoneBanner() const { return banner_; }
    ScreenContent* content() const { return content_; }
    SidePanel* sidePanel() const { return sidePanel_; }
    ToolRail* toolRail() const { return toolRail_; }
    ChapterCelebrationSheet* celebration() const { return celebration_; }
    ManuscriptSearch* searchSheet() const { return search_; }
    ManuscriptReplace* replaceSheet() const { return replace_; }
    PlanScreenPicker* screenPicker() const { return picker_; }
    BookRevisionSheet* revisionSheet() const { return revisionSheet_; }

private:
    void refreshScreens();
    void refreshBanner();
    void refreshPanels();
    void presentCelebration();
    // Each sheet is up while its model flag is set; closing it clears the flag.
    void presentSearch();
    void presentReplace();
    // Up while the screen row is picking; closing it ends the picking.
    void presentPicker();
    // Up while the model names this book for its revision plan.
    void presentRevisionPlan();
    // The continuity review of the book, read again whenever the book's last change moves.
    void reloadGuardian();

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    ScreenRowView* screenRow_;
    QVBoxLayout* bannerSlot_;
    QPointer<ManuscriptMilestoneBanner> banner_;
    QHBoxLayout* workingArea_;
    ScreenContent* content_;
    QPointer<SidePanel> sidePanel_;
    ToolRail* toolRail_;
    QPointer<ChapterCelebrationSheet> celebration_;
    QPointer<ManuscriptSearch> search_;
    QPointer<ManuscriptReplace> replace_;
    QPointer<PlanScreenPicker> picker_;
    QPointer<BookRevisionSheet> revisionSheet_;
    std::optional<int64_t> guardianLoadedAt_;
};
