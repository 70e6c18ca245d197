#pragma once
// The snapshots of the selected chapter: saving one now, and each kept snapshot,
// newest first, which opens its text with the way to restore it.

#include <QPointer>
#include <optional>
#include <vector>

#include <quenbar/records.h>

#include "draft/DraftSection.h"
#include "draft/SnapshotPreview.h"

class QLabel;
class StyledButton;

class SnapshotsSection : public DraftSection {
    Q_OBJECT
public:
    explicit SnapshotsSection(LibraryModel& model, QWidget* parent = nullptr);

    StyledButton* saveButton() const { return save_; }
    QLabel* hint() const { return hint_; }
    const std::vector<quenbar::VersionSummary>& versions() const { return versions_; }
    // Open exactly while a snapshot is selected.
    SnapshotPreview* preview() const { return preview_; }

protected:
    void reload(LibraryModel::Library& library, const std::string& bookId, const std::string& chapterId) override;

private:
    void saveSnapshot();
    void previewSnapshot(const quenbar::VersionSummary& version);
    void restoreSnapshot();
    void showVersions(std::vector<quenbar::VersionSummary> versions);

    StyledButton* save_;
    QLabel* hint_;
    std::vector<quenbar::VersionSummary> versions_;
    std::optional<quenbar::VersionSummary> selectedVersion_;
    QString versionText_;
    QPointer<SnapshotPreview> preview_;
};
