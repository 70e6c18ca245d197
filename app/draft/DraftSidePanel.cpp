/*
 * Fills a scrolling side panel with the one view its rail panel calls for, and swaps that view as
 * the model's library, book and chapter change. The watched signals all lead to refresh, which
 * branches to the copilot, the guardian or a chapter section. Copilot and guardian views belong to
 * one book and are replaced with it, while a section stays and is read again when its reload key
 * differs. That read waits for the event loop.
 */
#include "draft/DraftSidePanel.h"

#include <QTimer>
#include <QVBoxLayout>

#include "ai_reports/GuardianPanel.h"
#include "draft/CommentsSection.h"
#include "draft/ResearchLinksSection.h"
#include "draft/SnapshotsSection.h"
#include "draft/ToolsSection.h"
#include "library/LibraryModel.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai/BookCopilot.h"

DraftSidePanel::DraftSidePanel(LibraryModel& model, quenbar::RailPanel panel, QWidget* parent)
    : QScrollArea(parent), model_(model), panel_(panel) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(Space::even(Space::m));
    column_->setSpacing(Space::m);
    // This stretch stays the last item: views go in at index 0, above it, and so sit at the top of
    // the panel.
    column_->addStretch(1);
    setWidget(page);

    for (auto changed : {&LibraryModel::libraryChanged, &LibraryModel::selectedBookIDChanged,
                         &LibraryModel::selectedChapterIDChanged, &LibraryModel::openTokenChanged,
                         &LibraryModel::documentRevisionChanged})
        connect(&model_, changed, this, &DraftSidePanel::refresh);
    // The chapter list decides whether the selected chapter exists.
    connect(&model_.chapterList(), &ChapterListModel::chaptersChanged, this, &DraftSidePanel::refresh);
    followTheme(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, currentPalette().bg);
        setPalette(colors);
        widget()->setPalette(colors);
        widget()->setAutoFillBackground(true);
    });
    refresh();
}

bool DraftSidePanel::offers(quenbar::RailPanel panel) {
    // Keep this in step with refresh, which builds a view for exactly these panels; one listed
    // here without a branch there would show an empty column.
    return panel == quenbar::RailPanel::research || panel == quenbar::RailPanel::comments ||
           panel == quenbar::RailPanel::history || panel == quenbar::RailPanel::tools ||
           panel == quenbar::RailPanel::copilot ||
           panel == quenbar::RailPanel::continuity;
}

DraftSidePanel::ReloadKey DraftSidePanel::reloadKey() const {
    return {model_.openToken(), model_.documentRevision(), model_.selectedChapterID()};
}

void DraftSidePanel::refresh() {
    if (panel_ == quenbar::RailPanel::copilot) return refreshCopilot();
    const bool shown = model_.library() && model_.selectedChapter();
    if (panel_ == quenbar::RailPanel::continuity) return refreshGuardian(shown);
    if (shown && !section_) {
        switch (panel_) {
            case quenbar::RailPanel::research: section_ = new ResearchLinksSection(model_, widget()); break;
            case quenbar::RailPanel::comments: section_ = new CommentsSection(model_, widget()); break;
            case quenbar::RailPanel::history: section_ = new SnapshotsSection(model_, widget()); break;
            case quenbar::RailPanel::tools: section_ = new ToolsSection(model_, widget()); break;
            default: break;
        }
        if (section_) column_->insertWidget(0, section_);
        // Without this, a section rebuilt under the same key as the last one would never be asked
        // to load.
        loadedKey_.reset();
    } else if (!shown && section_) {
        // Cleared from inside one of its own buttons at times: hide now, delete later.
        column_->removeWidget(section_);
        section_->hide();
        section_->deleteLater();
        // The guarded pointer clears itself only once the object is gone, so it is reset by hand;
        // otherwise a refresh before the deferred delete would take the dying section for a live
        // one.
        section_ = nullptr;
    }
    if (section_ && loadedKey_ != reloadKey()) startReload();
}

void DraftSidePanel::startReload() {
    const ReloadKey key = reloadKey();
    // Stored before the read runs, so further signals with the same key do not queue a second one.
    loadedKey_ = key;
    // Runs after the change that asked for it has finished; a newer key drops it.
    QTimer::singleShot(0, this, [this, key] {
        // If chapter A and then B is selected before the event loop runs, A's call finds B's key
        // and returns, and only B's call reads.
        if (!section_ || reloadKey() != key) return;
        model_.runAlerting([this] { section_->reloadSection(); });
    });
}

GuardianPanel* DraftSidePanel::guardianPanel() const { return guardian_; }

// One panel per book: another book's guardian view is replaced, not updated.
void DraftSidePanel::refreshGuardian(bool shown) {
    const auto& book = model_.selectedBookID();
    const bool keep = shown && book && guardian_ && guardianBook_ == *book;
    if (guardian_ && !keep) {
        column_->removeWidget(guardian_);
        guardian_->hide();
        guardian_->deleteLater();
        guardian_ = nullptr;
    }
    if (!shown || !book || guardian_) return;
    guardianBook_ = *book;
    guardian_ = new GuardianPanel(model_, model_.library(), *book, widget());
    column_->insertWidget(0, guardian_);
}

BookCopilot* DraftSidePanel::copilot() const { return copilot_; }

// The chat fills the panel and scrolls itself; another book gets a chat of its own.
void DraftSidePanel::refreshCopilot() {
    const auto& book = model_.selectedBookID();
    // The chat needs a library and a book but no chapter, unlike the other panels, so it outlives
    // a change of chapter.
    const bool shown = model_.library() && book;
    if (copilot_ && !(shown && copilotBook_ == *book)) {
        column_->removeWidget(copilot_);
        copilot_->hide();
        copilot_->deleteLater();
        copilot_ = nullptr;
    }
    if (!shown || copilot_) return;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copilotBook_ = *book;
    copilot_ = new BookCopilot(model_, *book, QString(), widget());
    column_->insertWidget(0, copilot_, 1);
    // The trailing stretch starts with factor 1, the same as the chat, and would split the spare
    // height with it; at 0 it leaves that height to the chat.
    column_->setStretch(column_->count() - 1, 0);
}
