#pragma once
// The content of the side panel beside the draft for one rail panel: the research
// links of the selected chapter, the comments of the book or the chapter's
// snapshots. It is empty without an open library and a selected chapter. Its
// section is read again whenever it is shown, a chapter is opened or the open
// chapter is saved.

#include <QPointer>
#include <QScrollArea>
#include <optional>
#include <string>
#include <tuple>

#include <quenbar/records.h>

#include "draft/DraftSection.h"
class GuardianPanel;
class BookCopilot;
class LibraryModel;
class QVBoxLayout;

class DraftSidePanel : public QScrollArea {
    Q_OBJECT
public:
    DraftSidePanel(LibraryModel& model, quenbar::RailPanel panel, QWidget* parent = nullptr);

    // The panels whose section exists; the rail offers only these.
    static bool offers(quenbar::RailPanel panel);

    quenbar::RailPanel panel() const { return panel_; }
    // The section shown; none while the column is empty.
    DraftSection* section() const { return section_; }
    // The copilot panel's chat of the selected book; none otherwise.
    BookCopilot* copilot() const;
    // The continuity panel's guardian view of the selected book; none otherwise.
    GuardianPanel* guardianPanel() const;

private:
    // What a reload is keyed by: a new opening, a save of the open chapter, another chapter.
    using ReloadKey = std::tuple<std::optional<std::string>, int64_t, std::optional<std::string>>;
    ReloadKey reloadKey() const;
    void refresh();
    void startReload();
    void refreshCopilot();
    void refreshGuardian(bool shown);

    LibraryModel& model_;
    quenbar::RailPanel panel_;
    QVBoxLayout* column_;
    QPointer<DraftSection> section_;
    std::optional<ReloadKey> loadedKey_;
    QPointer<BookCopilot> copilot_;
    std::string copilotBook_;
    QPointer<GuardianPanel> guardian_;
    std::string guardianBook_;
};
