#include "chapters/ChapterRows.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QVBoxLayout>
#include <set>

#include "chapters/ActHeader.h"
#include "chapters/ChapterListModel.h"
#include "chapters/ChapterRow.h"
#include "theme/Spacing.h"

ChapterRows::ChapterRows(ChapterListModel& model, const ChapterSidebarHost& host, QWidget* parent)
    : QScrollArea(parent), model_(model), host_(host), content_(new QWidget), column_(new QVBoxLayout(content_)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    // The sidebar's own background shows through.
    viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    column_->setContentsMargins(8, 0, 8, 6);
    column_->setSpacing(Space::hairline);
    column_->addStretch(1);
    setWidget(content_);
    selected_ = host_.selectedChapterID();
    connect(&model_, &ChapterListModel::listChanged, this, &ChapterRows::rebuild);
    connect(&model_, &ChapterListModel::collapsedActsChanged, this, &ChapterRows::rebuild);
    connect(&model_, &ChapterListModel::notesOpenChanged, this, &ChapterRows::rebuild);
    rebuild();
}

void ChapterRows::rebuild() {
    const auto& list = model_.list();
    const auto selected = host_.selectedChapterID();
    std::set<std::string> keptRows;
    std::set<uint32_t> keptHeaders;
    std::vector<QWidget*> order;
    if (list) {
        for (const auto& group : list->groups) {
            const bool collapsed = list->grouped && model_.collapsedActs().contains(group.act);
            if (list->grouped) {
                auto& header = headers_[group.act];
                if (!header) {
                    header = new ActHeader(group, collapsed, content_);
                    connect(header, &QAbstractButton::clicked, this, [this, header] { model_.toggleAct(header->act()); });
                }
                header->set(group, collapsed);
                keptHeaders.insert(group.act);
                order.push_back(header);
            }
            if (collapsed) continue;
            for (const auto& chapterRow : group.chapters) {
                auto& view = rows_[chapterRow.chapter.id];
                if (!view) view = new ChapterRowView(model_, host_, content_);
                view->set(chapterRow, list->acts, list->canDelete, chapterRow.chapter.id == selected);
                keptRows.insert(chapterRow.chapter.id);
                order.push_back(view);
            }
        }
    }
    // Rows of chapters still listed keep their hover, rename and picker state.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (keptRows.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->deleteLater();
        it = rows_.erase(it);
    }
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (keptHeaders.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->deleteLater();
        it = headers_.erase(it);
    }
    while (column_->count() > 1) column_->takeAt(0);
    for (size_t i = 0; i < order.size(); ++i) {
        column_->insertWidget(static_cast<int>(i), order[i]);
        order[i]->show();
    }
}

void ChapterRows::selectionChanged() {
    const auto selected = host_.selectedChapterID();
    for (const auto& [id, view] : rows_) view->selectionChanged(selected);
    rebuild();
    if (selected == selected_) return;
    selected_ = selected;
    if (!selected) return;
    if (ChapterRowView* view = row(*selected)) {
        content_->layout()->activate();
        ensureWidgetVisible(view, 0, 0);
    }
}

ChapterRowView* ChapterRows::row(const std::string& chapterId) const {
    const auto it = rows_.find(chapterId);
    return it == rows_.end() ? nullptr : it->second;
}

ActHeader* ChapterRows::header(uint32_t act) const {
    const auto it = headers_.find(act);
    return it == headers_.end() ? nullptr : it->second;
}

std::vector<QWidget*> ChapterRows::shown() const {
    std::vector<QWidget*> widgets;
    for (int i = 0; i < column_->count(); ++i)
        if (QWidget* widget = column_->itemAt(i)->widget()) widgets.push_back(widget);
    return widgets;
}

std::optional<std::pair<uint32_t, int>> ChapterRows::place(const std::string& chapterId) const {
    const auto& list = model_.list();
    if (!list) return std::nullopt;
    for (const auto& group : list->groups)
        for (size_t i = 0; i < group.chapters.size(); ++i)
            if (group.chapters[i].chapter.id == chapterId) return std::pair{group.act, static_cast<int>(i)};
    return std::nullopt;
}

bool ChapterRows::dropsInto(const std::string& chapterId, int contentY) const {
    const auto source = place(chapterId);
    if (!source) return false;
    const auto& list = model_.list();
    for (const auto& group : list->groups) {
        if (group.act != source->first) continue;
        const ChapterRowView* first = row(group.chapters.front().chapter.id);
        const ChapterRowView* last = row(group.chapters.back().chapter.id);
        // Each act group is its own drop area.
        return first && last && contentY >= first->geometry().top() && contentY <= last->geometry().bottom();
    }
    return false;
}

void ChapterRows::dropRow(const std::string& chapterId, int contentY) {
    const auto source = place(chapterId);
    if (!source || !dropsInto(chapterId, contentY)) return;
    int destination = 0;
    for (const auto& group : model_.list()->groups) {
        if (group.act != source->first) continue;
        for (const auto& chapterRow : group.chapters)
            if (const ChapterRowView* view = row(chapterRow.chapter.id); view && view->geometry().center().y() < contentY)
                ++destination;
    }
    model_.moveInAct(source->first, {source->second}, destination);
}

void ChapterRows::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText() && place(event->mimeData()->text().toStdString())) event->acceptProposedAction();
}

void ChapterRows::dragMoveEvent(QDragMoveEvent* event) {
    const int y = content_->mapFrom(viewport(), event->position().toPoint()).y();
    if (dropsInto(event->mimeData()->text().toStdString(), y))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChapterRows::dropEvent(QDropEvent* event) {
    const int y = content_->mapFrom(viewport(), event->position().toPoint()).y();
    event->acceptProposedAction();
    dropRow(event->mimeData()->text().toStdString(), y);
}
