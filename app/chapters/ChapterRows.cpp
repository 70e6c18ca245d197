#include "chapters/ChapterRows.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <set>

#include "chapters/ActHeader.h"
#include "library/ChapterListModel.h"
#include "chapters/ChapterRow.h"
#include "controls/AfterFirstFrame.h"
#include "theme/Spacing.h"

namespace {
// About a screenful and a half of rows, then a slice per turn of the event loop.
constexpr size_t firstWidgets = 40;
constexpr size_t widgetsPerTurn = 24;
}  // namespace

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
    build(firstWidgets);
}

void ChapterRows::walk(
    const std::function<void(size_t, const quenbar::ActGroup&, const quenbar::ChapterRow*, bool)>& take) const {
    const auto& list = model_.list();
    if (!list) return;
    size_t index = 0;
    for (const auto& group : list->groups) {
        const bool collapsed = list->grouped && model_.collapsedActs().contains(group.act);
        if (list->grouped) take(index++, group, nullptr, collapsed);
        if (collapsed) continue;
        for (const auto& chapterRow : group.chapters) take(index++, group, &chapterRow, collapsed);
    }
}

QWidget* ChapterRows::widgetFor(const quenbar::ActGroup& group, const quenbar::ChapterRow* chapterRow, bool collapsed) {
    if (!chapterRow) {
        auto& header = headers_[group.act];
        if (!header) {
            header = new ActHeader(group, collapsed, content_);
            connect(header, &QAbstractButton::clicked, this, [this, header] { model_.toggleAct(header->act()); });
        }
        header->set(group, collapsed);
        return header;
    }
    const auto& list = model_.list();
    auto& view = rows_[chapterRow->chapter.id];
    if (!view) view = new ChapterRowView(model_, host_, content_);
    view->set(*chapterRow, list->acts, list->canDelete, chapterRow->chapter.id == host_.selectedChapterID());
    return view;
}

void ChapterRows::rebuild() {
    // A list still being built, or built for the first time, stays in part.
    const bool inPart = built_ < total_ || built_ == 0;
    build(inPart ? std::max(built_, firstWidgets) : std::numeric_limits<size_t>::max());
}

void ChapterRows::build(size_t limit) {
    std::set<std::string> keptRows;
    std::set<uint32_t> keptHeaders;
    std::vector<QWidget*> order;
    total_ = 0;
    walk([&](size_t index, const quenbar::ActGroup& group, const quenbar::ChapterRow* chapterRow, bool collapsed) {
        ++total_;
        if (index >= limit) return;
        order.push_back(widgetFor(group, chapterRow, collapsed));
        if (chapterRow)
            keptRows.insert(chapterRow->chapter.id);
        else
            keptHeaders.insert(group.act);
    });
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
    built_ = order.size();
    scheduleMore();
}

void ChapterRows::scheduleMore() {
    if (built_ >= total_ || moreScheduled_) return;
    moreScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        afterFirstFrame(*this, [this] {
            moreScheduled_ = false;
            buildMore(built_ + widgetsPerTurn);
        });
    });
}

void ChapterRows::buildMore(size_t limit) {
    // The list is the one the part was built from: each change of it rebuilds that part.
    if (built_ >= total_) return;
    walk([&](size_t index, const quenbar::ActGroup& group, const quenbar::ChapterRow* chapterRow, bool collapsed) {
        if (index < built_ || index >= limit) return;
        QWidget* widget = widgetFor(group, chapterRow, collapsed);
        column_->insertWidget(static_cast<int>(index), widget);
        widget->show();
    });
    built_ = std::min(limit, total_);
    if (scrollPending_ && selected_ && rows_.contains(*selected_)) scrollTo(rows_.at(*selected_));
    scheduleMore();
}

void ChapterRows::scrollTo(ChapterRowView* view) {
    scrollPending_ = false;
    content_->layout()->activate();
    ensureWidgetVisible(view, 0, 0);
}

void ChapterRows::complete() { buildMore(total_); }

void ChapterRows::selectionChanged() {
    const auto selected = host_.selectedChapterID();
    for (const auto& [id, view] : rows_) view->selectionChanged(selected);
    rebuild();
    if (selected == selected_) return;
    selected_ = selected;
    scrollPending_ = false;
    if (!selected) return;
    // A row not built yet is scrolled to once it is.
    if (const auto it = rows_.find(*selected); it != rows_.end())
        scrollTo(it->second);
    else
        scrollPending_ = built_ < total_;
}

ChapterRowView* ChapterRows::row(const std::string& chapterId) {
    complete();
    const auto it = rows_.find(chapterId);
    return it == rows_.end() ? nullptr : it->second;
}

ActHeader* ChapterRows::header(uint32_t act) {
    complete();
    const auto it = headers_.find(act);
    return it == headers_.end() ? nullptr : it->second;
}

std::vector<QWidget*> ChapterRows::shown() {
    complete();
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

bool ChapterRows::dropsInto(const std::string& chapterId, int contentY) {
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
