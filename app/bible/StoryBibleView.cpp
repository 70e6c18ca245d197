/*
 * Shows the story bible either as a searchable, grouped list or as one open entry. selected_
 * decides between the two: clicks, requests from the model and new entries go through select(),
 * which stores the id and calls reload(). From there readOnce() reads the library afresh and fills
 * either the entry view or, through showList(), the group column. Creating and deleting go through
 * the host's run(), whose result tells whether the selection may change.
 */
#include "bible/StoryBibleView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "bible/StoryBibleEntryView.h"
#include "bible/StoryBibleScan.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

StoryBibleView::StoryBibleView(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("storyBible");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);
    title_ = new QLabel(uiText("Story bible"), this);
    title_->setFont(Type::pageTitle());
    scan_ = new StyledButton(ButtonKind::secondary, uiText("Scan manuscript…"), this);
    scan_->setObjectName(QStringLiteral("quenbar-tour-story-bible-suggest"));
    connect(scan_, &StyledButton::clicked, this, &StoryBibleView::openScan);
    auto* header = new QHBoxLayout;
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(scan_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    list_ = new QWidget(this);
    auto* listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(Space::m);
    // The field belongs to list_, so it disappears while an entry is open but keeps its text, and
    // going back shows the list with the same search.
    search_ = new QLineEdit(list_);
    search_->setPlaceholderText(uiText("Search entries..."));
    search_->setClearButtonEnabled(true);
    // Each change of the text reads the list again; readOnce() passes the search text to the
    // library, so no filtering happens here.
    connect(search_, &QLineEdit::textChanged, this, &StoryBibleView::reload);
    listColumn->addWidget(search_);
    groupColumn_ = new QVBoxLayout;
    groupColumn_->setSpacing(Space::m);
    listColumn->addLayout(groupColumn_);
    column->addWidget(list_);

    entry_ = new StoryBibleEntryView(host_, this);
    // Hidden until readOnce() has found an entry to put into it.
    entry_->hide();
    connect(entry_, &StoryBibleEntryView::back, this, [this] { select(std::nullopt); });
    connect(entry_, &StoryBibleEntryView::deleteRequested, this, &StoryBibleView::confirmDeletion);
    column->addWidget(entry_);

    followTheme(this, [this] {
        setTextColor(title_, currentPalette().ink);
        scan_->setIcon(icons::icon(QStringLiteral("sparkles"), currentPalette().ink, 14));
    });
    connect(&host_, &PlanningView::reload, this, &StoryBibleView::reload);
    // The dock can ask again while this screen already shows.
    connect(&host_.model(), &LibraryModel::planningEntryChanged, this, &StoryBibleView::takeRequest);
    takeRequest();
    // Still needed after takeRequest(), which reads nothing when no entry was asked for.
    reload();
}

void StoryBibleView::takeRequest() {
    const auto requested = host_.model().planningEntry();
    if (!requested) return;
    // The request is cleared before it is followed, so it opens once. If clearing it signals a
    // change, the nested call finds no request and returns; requested is a copy and stays valid.
    host_.model().setPlanningEntry(std::nullopt);
    select(*requested);
}

void StoryBibleView::select(std::optional<std::string> entryId) {
    selected_ = std::move(entryId);
    reload();
}

void StoryBibleView::reload() {
    rereading_.run([this] { readOnce(); });
}

void StoryBibleView::readOnce() {
    const auto library = host_.model().library();
    std::optional<quenbar::BibleEntry> entry;
    // The entry is looked up on every read, so an entry deleted elsewhere falls through to the
    // list instead of showing old contents.
    if (library && selected_) {
        try {
            entry = library->bibleById(*selected_);
        } catch (const std::exception&) {
            // An entry that is gone shows the list; the selection stays as it was.
        }
    }
    entry_->setVisible(entry.has_value());
    list_->setVisible(!entry);
    if (entry) {
        entry_->setEntry(*entry);
        // The list is not read while an entry is open; the read that follows going back brings it
        // up to date.
        return;
    }
    std::optional<quenbar::BibleList> contents;
    if (library) {
        try {
            contents = library->bibleContents(host_.book().id, std::nullopt, search_->text().toStdString());
        } catch (const std::exception&) {
            // A list that cannot be read leaves the area under the header empty.
        }
    }
    // A failed read, or no library, hides the whole list area, including the search field.
    list_->setVisible(contents.has_value());
    if (contents) showList(*contents);
}

void StoryBibleView::showList(const quenbar::BibleList& contents) {
    while (QLayoutItem* item = groupColumn_->takeAt(0)) {
        // Deleted later, not at once: the rebuild can start from a click on one of these buttons,
        // for instance when adding an entry, and that button must outlive its own signal.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // Both maps point at the buttons just given up for deletion, so they are emptied before being
    // filled again.
    addButtons_.clear();
    rows_.clear();
    const Palette& colors = currentPalette();
    for (const auto& group : contents.groups) {
        auto* block = new QWidget(list_);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(Space::xs);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(Space::s);
        auto* label = new QLabel(qs(group.label), block);
        label->setFont(Type::headline());
        setTextColor(label, colors.ink);
        heading->addWidget(label, 0, Qt::AlignVCenter);
        auto* add = new StyledButton(ButtonKind::quiet, QString(), block);
        add->setIcon(icons::icon(QStringLiteral("plus"), colors.ink2, 14));
        add->setAccessibleName(QStringLiteral("Add ") + qs(group.label));
        add->setToolTip(add->accessibleName());
        // Copied for the click handler, since contents may be gone by the time of the click. The
        // row ids below are copied for the same reason.
        const quenbar::EntryType type = group.entryType;
        connect(add, &StyledButton::clicked, this, [this, type] { addEntry(type); });
        heading->addWidget(add, 0, Qt::AlignVCenter);
        heading->addStretch(1);
        blockColumn->addLayout(heading);
        addButtons_[type] = add;
        // Holds a text only for groups that have something to say when empty, so it is tested
        // before being read.
        if (group.empty) {
            auto* empty = new QLabel(qs(*group.empty), block);
            empty->setFont(Type::body());
            setTextColor(empty, colors.muted);
            blockColumn->addWidget(empty);
        }
        for (const auto& row : group.rows) {
            auto* open = new StyledButton(ButtonKind::quiet, qs(row.name), block);
            const std::string id = row.id;
            connect(open, &StyledButton::clicked, this, [this, id] { select(id); });
            blockColumn->addWidget(open, 0, Qt::AlignLeft);
            rows_[type].push_back(open);
        }
        groupColumn_->addWidget(block);
    }
}

StyledButton* StoryBibleView::addButton(quenbar::EntryType type) const {
    const auto found = addButtons_.find(type);
    return found == addButtons_.end() ? nullptr : found->second;
}

std::vector<StyledButton*> StoryBibleView::rowButtons(quenbar::EntryType type) const {
    const auto found = rows_.find(type);
    // A group without rows has no place in the map, so it gives the same empty result as a type
    // that is not listed.
    return found == rows_.end() ? std::vector<StyledButton*>{} : found->second;
}

void StoryBibleView::addEntry(quenbar::EntryType type) {
    std::string created;
    // The new id is carried out of the callback through created. If the run fails, the selection
    // stays as it is and no entry is opened.
    if (!host_.run([&](PlanningView::Library& library) { created = library.bibleCreateEntry(host_.book().id, type).id; }))
        return;
    select(created);
}

void StoryBibleView::confirmDeletion(const std::string& entryId) {
    if (!PlanningView::askToDelete(uiText("Delete this entry? This cannot be undone."))) return;
    const bool deleted = host_.run([&](PlanningView::Library& library) { library.bibleDeleteEntry(entryId); });
    // After a failed deletion the entry stays open.
    if (deleted) select(std::nullopt);
}

void StoryBibleView::openScan() {
    LibraryModel& model = host_.model();
    // Without a usable AI configuration the click leads to the AI settings instead of a scan.
    if (!model.writingAI().configuration().isReady()) return model.setShowAISettings(true);
    // A save that fails keeps the sheet from opening, so a scan does not start beside unsaved
    // text.
    if (!model.flushPendingSave()) return;
    // The sheet's parent is the window, not this view, so it can outlive the planning page; the
    // guarded pointer makes a late decision harmless to it.
    QPointer<PlanningView> host(&host_);
    auto* sheet = new StoryBibleScan(model, host_.book().id, [host] {
        // A decision changed the story bible: the page reads it again.
        if (host) host->run([](PlanningView::Library&) {});
    }, window());
    // open() returns at once, so the sheet cannot be deleted here and has to delete itself on
    // closing.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}
