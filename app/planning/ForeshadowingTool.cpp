/*
 * Lists a book's clues with controls to edit, filter, add and delete them. reload() reads the
 * board for the current filter, refills the filter picker and passes the clues to syncRows(), with
 * makeClue() to build a row's widgets and showClue() to refresh them. Edits go to the library
 * through the host by clue id. board_ is replaced on every reload, so the handlers hold ids and no
 * references into it.
 */
#include "planning/ForeshadowingTool.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

using quenbar::ClueEdit;

namespace {

// Two titles give three choices, so a title's place in the list is one more than its chapter
// index.
std::vector<std::string> chapterChoices(const std::vector<std::string>& titles) {
    // The empty choice stands for no chapter.
    std::vector<std::string> choices{""};
    choices.insert(choices.end(), titles.begin(), titles.end());
    return choices;
}

}  // namespace

ForeshadowingTool::ForeshadowingTool(PlanningView& host)
    : TrackerToolPage(host, uiText("Foreshadowing"), "foreshadowingTool") {
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(uiText("Status"), page());
    caption->setFont(Type::body());
    filter_ = new QComboBox(page());
    filter_->setAccessibleName(caption->text());
    // activated fires when the user picks an entry, not when code sets the index, so refilling the
    // picker in reload() does not call reload() again.
    connect(filter_, &QComboBox::activated, this, [this](int index) {
        const int tag = filter_->itemData(index).toInt();
        // Tag 0 means no filter and matches the 0 that reload() stores for a choice without a
        // status. A status numbered 0 could not be told apart from it.
        clueFilter_ = tag ? std::optional(static_cast<quenbar::PayoffStatus>(tag)) : std::nullopt;
        reload();
    });
    line->addWidget(caption);
    line->addWidget(filter_);
    line->addStretch(1);
    column_->addLayout(line);
    add_ = new StyledButton(ButtonKind::secondary, uiText("Add clue"), page());
    column_->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &StyledButton::clicked, this,
            [this] { host_.run([this](Library& library) { library.storyTrackAddClue(host_.book().id); }); });
    column_->addLayout(rows_.column);
    connect(&host_, &PlanningView::reload, this, &ForeshadowingTool::reload);
    reload();
}

void ForeshadowingTool::reload() {
    // Dropping the old board first means a failed read leaves nothing stale to draw from.
    board_.reset();
    if (const auto library = host_.model().library()) {
        try {
            board_ = library->storyTrackForeshadowing(host_.book().id, clueFilter_);
        } catch (const std::exception&) {
            // A record that cannot be read shows nothing.
        }
    }
    setReadable(board_.has_value());
    if (!board_) return;
    {
        // Clearing and refilling moves the current index; with signals blocked, listeners hear
        // nothing of the steps between.
        const QSignalBlocker quiet(filter_);
        filter_->clear();
        for (const auto& choice : board_->filters)
            filter_->addItem(QString::fromStdString(choice.label), choice.status ? static_cast<int>(*choice.status) : 0);
        // findData() gives -1 when the filter is not among the choices, and the picker then shows
        // the first entry.
        filter_->setCurrentIndex(std::max(0, filter_->findData(clueFilter_ ? static_cast<int>(*clueFilter_) : 0)));
    }
    std::vector<std::pair<std::string, QString>> ids;
    // ids keeps the order of board_->clues, so index i names the same clue in each of the lambdas
    // below.
    for (const auto& clue : board_->clues) ids.emplace_back(clue.id, QString());
    syncRows(
        rows_, ids, [this](size_t i) { return QString::fromStdString(board_->clues[i].clue); },
        [this](size_t i) { return makeClue(board_->clues[i]); },
        [this](size_t i, QWidget* content) { showClue(content, board_->clues[i]); });
}

QWidget* ForeshadowingTool::makeClue(const quenbar::ClueItem& clue) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    const std::string id = clue.id;
    // makeEdit wraps the typed text in the ClueEdit for its field. The save function copies it
    // together with the id, since it is used long after this method has returned.
    const auto field = [&](const char* label, const std::string& value, auto makeEdit) {
        auto save = host_.textSave([this, id, makeEdit](Library& library, const std::string& text) {
            library.storyTrackEditClue(host_.book().id, id, makeEdit(text));
        });
        auto* plan = new PlanField(host_.model(), uiText(label), value, PlanField::Style::labeled, std::move(save), {},
                                   content);
        stack->addWidget(plan);
    };
    // The name is what showClue() later searches for, and planted decides whether a choice edits
    // the planting chapter or the payoff chapter. The picker has no entries until showClue() fills
    // it.
    const auto picker = [&](const char* name, const char* label, bool planted) {
        auto* choice = new QComboBox(content);
        choice->setObjectName(name);
        choice->setAccessibleName(uiText(label));
        connect(choice, &QComboBox::activated, this, [this, id, choice, planted](int index) {
            const std::string value = choice->itemData(index).toString().toStdString();
            edit(id, planted ? ClueEdit{ClueEdit::chapter{value}} : ClueEdit{ClueEdit::payoffChapter{value}});
        });
        stack->addLayout(pickerLine(choice, content));
    };
    field(QB_TEXT("Clue"), clue.clue, [](const std::string& t) { return ClueEdit{ClueEdit::clue{t}}; });
    picker("plantedIn", QB_TEXT("Planted in"), true);
    auto* status = new StyledButton(ButtonKind::secondary, QString::fromStdString(clue.statusLabel), content);
    status->setObjectName("status");
    // The click sends no target status; the library decides which one follows.
    connect(status, &StyledButton::clicked, this, [this, id] {
        host_.run([&](Library& library) { library.storyTrackCluePayoff(host_.book().id, id); });
    });
    stack->addWidget(status, 0, Qt::AlignLeft);
    picker("payoffChapter", QB_TEXT("Payoff chapter"), false);
    field(QB_TEXT("Payoff note"), clue.payoffNote, [](const std::string& t) { return ClueEdit{ClueEdit::payoffNote{t}}; });
    field(QB_TEXT("Tags"), clue.tagsText, [](const std::string& t) { return ClueEdit{ClueEdit::tags{t}}; });
    auto* remove = new StyledButton(ButtonKind::quiet, uiText("Delete clue"), content);
    connect(remove, &StyledButton::clicked, this, [this, id] {
        confirm(uiText("Delete this clue?"),
                [this, id](Library& library) { library.storyTrackDeleteClue(host_.book().id, id); });
    });
    stack->addWidget(remove, 0, Qt::AlignLeft);
    // Must come last: it looks up the pickers and the status button by name, so they have to
    // exist.
    showClue(content, clue);
    return content;
}

// Needs a board, because the chapter titles come from board_. It refreshes the two pickers and the
// status button and leaves the text fields alone.
void ForeshadowingTool::showClue(QWidget* content, const quenbar::ClueItem& clue) {
    const auto choices = chapterChoices(board_->chapterTitles);
    // The object names must match those set in makeClue(), as the lookup finds nothing otherwise.
    fillTextOptions(content->findChild<QComboBox*>("plantedIn"), choices, clue.chapter);
    fillTextOptions(content->findChild<QComboBox*>("payoffChapter"), choices, clue.payoffChapter);
    auto* status = content->findChild<StyledButton*>("status");
    status->setText(QString::fromStdString(clue.statusLabel));
    // The new text can change the button's width, so the layout is told to ask for its size again.
    status->updateGeometry();
}

void ForeshadowingTool::edit(const std::string& clueId, const ClueEdit& change) {
    if (host_.run([&](Library& library) { library.storyTrackEditClue(host_.book().id, clueId, change); })) return;
    // A refused choice goes back to the values drawn.
    reload();
}
