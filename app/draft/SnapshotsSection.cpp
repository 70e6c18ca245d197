/*
 * Lists the stored versions of a chapter as row buttons, stores a new one on request, and opens
 * one in a sheet from which it can be restored. Saving and restoring both write pending typing
 * first, then call the library inside the model's alerting wrapper and reload the list there. The
 * selected version links the sheet to the restore, which does nothing without it.
 */
#include "draft/SnapshotsSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "draft/SectionRowButton.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SnapshotsSection::SnapshotsSection(LibraryModel& model, QWidget* parent)
    : DraftSection(model, parent),
      save_(new StyledButton(ButtonKind::secondary, uiText("Save snapshot"), this)),
      hint_(new QLabel(uiText("No snapshots yet."), this)) {
    save_->setObjectName(QStringLiteral("save-snapshot"));
    hint_->setObjectName(QStringLiteral("snapshots-hint"));
    hint_->setWordWrap(true);
    hint_->setFont(Type::body());
    column_->addWidget(save_, 0, Qt::AlignLeft);
    column_->addWidget(hint_);
    connect(save_, &StyledButton::clicked, this, &SnapshotsSection::saveSnapshot);
    followTheme(this, [this] { setTextColor(hint_, currentPalette().muted); });
    // The section starts with an empty list, so the hint shows until the first reload brings
    // versions.
    showVersions({});
}

void SnapshotsSection::reload(LibraryModel::Library& library, const std::string&, const std::string& chapterId) {
    showVersions(library.historyChapterVersions(chapterId));
}

void SnapshotsSection::saveSnapshot() {
    // The snapshot is of the stored text, so what was typed last is stored first.
    if (!model_.flushPendingSave()) return;
    const auto chapterId = model_.selectedChapterID();
    const auto library = model_.library();
    // The click is ignored without a selected chapter or an open library; no alert is raised for
    // that.
    if (!chapterId || !library) return;
    model_.runAlerting([&] {
        // The reload sits in the same alerting call, so a failed save skips it and the rows stay
        // as they were.
        library->historySaveAndList(*chapterId);
        reloadSection();
    });
}

void SnapshotsSection::previewSnapshot(const quenbar::VersionSummary& version) {
    const auto library = model_.library();
    if (!library) return;
    QString text;
    const bool read = model_.runAlerting([&] {
        const quenbar::Document document = library->historyVersionDocument(version.id);
        QStringList blocks;
        for (const auto& block : document.blocks) blocks << qs(quenbar::bindings::blockText(block));
        // Blocks are joined by single newlines: three blocks give two newlines, and an empty block
        // shows as an empty line.
        text = blocks.join(QLatin1Char('\n'));
    });
    // A version that could not be read leaves the text and the selection from before untouched.
    if (!read) return;
    versionText_ = text;
    selectedVersion_ = version;
    if (preview_) preview_->reject();
    preview_ = new SnapshotPreview(version, versionText_, this);
    // Closing deletes the sheet, and the QPointer in preview_ then turns null by itself.
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    SnapshotPreview* shown = preview_;
    // Closing the sheet by any means ends the selection, unless another one replaced it.
    connect(shown, &QDialog::finished, this, [this, shown] {
        if (preview_ == shown) selectedVersion_.reset();
    });
    connect(shown, &SnapshotPreview::restoreConfirmed, this, &SnapshotsSection::restoreSnapshot);
    shown->open();
}

void SnapshotsSection::restoreSnapshot() {
    if (!selectedVersion_ || !model_.library()) return;
    // The text typed last is stored first; the core then keeps it as a snapshot before it restores.
    if (!model_.flushPendingSave()) return;
    const auto library = model_.library();
    // A copy, so that the ids stay valid if the selection is reset while the restore runs.
    const quenbar::VersionSummary version = *selectedVersion_;
    const bool restored = model_.runAlerting([&] {
        // The order matters: the chapter has to hold the restored text before it is opened again,
        // and the list is read last so that it shows the versions as they stand after the restore.
        library->historyRestore(version.chapterId, version.id);
        // The open chapter is opened again, under a new token, with the restored text.
        model_.chapterChanged(version.chapterId);
        reloadSection();
    });
    // After a failure the sheet and its selection stay, so the writer can try again or close it.
    if (!restored) return;
    selectedVersion_.reset();
    if (preview_) preview_->accept();
}

void SnapshotsSection::showVersions(std::vector<quenbar::VersionSummary> versions) {
    // The vector arrives by value and is moved into place, so the rows below are built from the
    // stored list.
    versions_ = std::move(versions);
    clearRows();
    hint_->setVisible(versions_.empty());
    for (const auto& version : versions_) {
        auto* row = new SectionRowButton(qs(version.label) + QStringLiteral(" · ") + qs(version.wordsLabel), this);
        row->setObjectName(QStringLiteral("snapshot"));
        // Each row captures its own copy of the version, because versions_ is replaced by the next
        // reload.
        connect(row, &SectionRowButton::clicked, this, [this, version] { previewSnapshot(version); });
        addRowElement(row);
    }
}
