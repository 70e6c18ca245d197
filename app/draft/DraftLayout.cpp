/*
 * Arranges the draft screen and decides when its sidebar is out of sight. The sidebar reaches the
 * model only through a set of callbacks built here. Changes to the fold, the open panel, focus
 * mode or the size all end in refresh, which derives the whole arrangement again. A click on the
 * handle changes the model, not the widgets, and comes back through the same path.
 */
#include "draft/DraftLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

#include "draft/ChapterEditor.h"
#include "library/ChapterListModel.h"
#include "chapters/ChapterSidebar.h"
#include "draft/FoldHandle.h"
#include "ai_reports_service/GuardianReview.h"
#include "library/LibraryModel.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai/ChapterTitleSuggestions.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The one-point line between the sidebar and the editor, shown also while folded.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) {
        setFixedWidth(1);
        // The colour is read at each paint, so a theme change needs only a repaint.
        followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), currentPalette().border); }
};

// Each callback holds a guarded pointer, so the host may outlive the model. Queries then answer
// none, false or zero, and actions do nothing.
ChapterSidebarHost sidebarHost(LibraryModel& model) {
    const QPointer<LibraryModel> m(&model);
    ChapterSidebarHost host;
    host.selectedChapterID = [m]() -> std::optional<std::string> { return m ? m->selectedChapterID() : std::nullopt; };
    host.openChapterID = [m]() -> std::optional<std::string> { return m ? m->openChapterID() : std::nullopt; };
    host.selectChapter = [m](const std::string& id) {
        if (m) m->selectChapter(id);
    };
    host.addChapter = [m] {
        if (m) m->addChapter();
    };
    host.renameChapter = [m](const quenbar::ChapterSummary& chapter, const std::string& title) {
        if (m) m->renameChapter(chapter, title);
    };
    host.presentRename = [m](const quenbar::ChapterSummary& chapter) {
        if (m) m->presentDialog(LibraryModel::RenameChapter{chapter});
    };
    host.presentDelete = [m](const quenbar::ChapterSummary& chapter) {
        if (m) m->presentDialog(LibraryModel::DeleteChapter{chapter});
    };
    host.showScreen = [m](const std::string& id) {
        if (m) m->showScreen(id);
    };
    // A model that is gone answers false, the same as a save that did not succeed.
    host.flushPendingSave = [m] { return m && m->flushPendingSave(); };
    host.writingReady = [m] { return m && m->writingAI().configuration().isReady(); };
    host.openFindings = [m](const std::string& id) { return m ? m->guardian().issuesInChapter(id).size() : size_t(0); };
    host.showAISettings = [m] {
        if (m) m->setShowAISettings(true);
    };
    host.suggestTitles = [m](const quenbar::ChapterSummary& chapter) {
        if (!m) return;
        auto* sheet = new ChapterTitleSuggestions(chapter, *m, QApplication::activeWindow());
        // Nothing keeps a pointer to the sheet, so it has to delete itself when closed.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
    };
    return host;
}

}  // namespace

DraftLayout::DraftLayout(LibraryModel& model, Theme& theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      sidebar_(new ChapterSidebar(model.chapterList(), sidebarHost(model), this)),
      rule_(new Rule(this)),
      editor_(new ChapterEditor(model, theme, this)),
      foldHandle_(new FoldHandle(false, ChapterListTexts::shared().hideChapters, ChapterListTexts::shared().showChapters,
                                 this)) {
    sidebar_->setObjectName(QStringLiteral("quenbar-tour-chapter-list"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(rule_);
    row->addWidget(editor_, 1);
    // The handle is not in the row layout and overlaps its neighbours, so it has to lie on top,
    // and refresh has to place it.
    foldHandle_->raise();

    connect(foldHandle_, &QAbstractButton::clicked, this, &DraftLayout::fold);
    connect(&model_, &LibraryModel::selectedChapterIDChanged, sidebar_, &ChapterSidebar::selectionChanged);
    connect(&model_, &LibraryModel::openChapterIDChanged, sidebar_, &ChapterSidebar::selectionChanged);
    for (auto changed : {&LibraryModel::openPanelChanged, &LibraryModel::focusModeChanged})
        connect(&model_, changed, this, &DraftLayout::refresh);
    connect(&model_.chapterList(), &ChapterListModel::foldedChanged, this, &DraftLayout::refresh);
    connect(&model_.guardian(), &GuardianReview::changed, sidebar_, &ChapterSidebar::selectionChanged);
    refresh();
}

// Only an open panel makes the draft narrow: with one open, a width of 669 counts and 670 does
// not.
bool DraftLayout::narrow() const { return model_.openPanel().has_value() && width() < narrowWidth; }

// folded() is the stored choice. Focus mode and narrowness leave it untouched, so the sidebar
// returns by itself once they end.
bool DraftLayout::sidebarFolded() const { return model_.chapterList().folded() || model_.focusMode() || narrow(); }

// One click has to bring a hidden sidebar back whatever hid it. At a width of 600 with a panel
// open and the list unfolded, closing the panel is enough. Had the list been folded as well, the
// click would close the panel and unfold the list.
void DraftLayout::fold() {
    // The narrow test as the writer saw it: a panel that squeezed the sidebar closes first.
    if (narrow() && model_.openPanel()) {
        model_.togglePanel(*model_.openPanel());
        if (!model_.chapterList().folded()) return;
    }
    model_.chapterList().toggleFolded();
}

void DraftLayout::refresh() {
    const bool folded = sidebarFolded();
    sidebar_->setVisible(!folded);
    foldHandle_->setFolded(folded);
    foldHandle_->setVisible(!model_.focusMode());
    // On the sidebar's edge, centred on the rule; at the window's edge while folded.
    const int x = folded ? 4 : sidebar_->width() - FoldHandle::handleWidth / 2;
    // The layout mirrors the row but not geometry set by hand. With a width of 1000, a sidebar of
    // 240 and a handle 16 wide, x is 232; right to left it becomes 1000 - 232 - 16 = 752, whose
    // centre, 760, is again the sidebar's edge.
    const int leading = layoutDirection() == Qt::RightToLeft ? width() - x - FoldHandle::handleWidth : x;
    foldHandle_->setGeometry(leading, (height() - FoldHandle::handleHeight) / 2, FoldHandle::handleWidth,
                             FoldHandle::handleHeight);
}

void DraftLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width decides narrowness and the height centres the handle, so any resize can change the
    // arrangement.
    refresh();
}
