/*
 * Builds the card's widgets once and then only rewrites their contents. The constructor creates
 * every fixed widget and ends in draw, which stores copies of the card and board and pushes them
 * into the heading, note, status picker and chapter toggles; setCard takes the same path on a
 * reload. User changes leave through the actions. When a status or link change is reported as not
 * stored, redraw paints the stored copies again, so the controls return to what was last drawn.
 */
#include "planning/PlotThreadCard.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "planning/ToggleStyle.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int toggleColumns = 3;

}  // namespace

PlotThreadCard::PlotThreadCard(LibraryModel& model, const quenbar::ThreadCard& card,
                               const quenbar::ThreadBoard& board, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setObjectName("plotThreadCard");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The callbacks come from actions_, because the actions parameter was already moved from in
    // the initialiser list. The two fields get their text only here; draw does not write to them,
    // so a reload leaves unsaved typing alone.
    titleField_ = new PlanField(model_, uiText("Title"), card.title, PlanField::Style::labeled, actions_.saveTitle, {},
                                content);
    descriptionField_ = new PlanField(model_, uiText("Description"), card.description.value_or(""),
                                      PlanField::Style::labeled, actions_.saveDescription, {}, content);
    note_ = new QLabel(content);
    note_->setWordWrap(true);
    alignToLeadingEdge(note_);
    note_->setFont(Type::body());

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(Space::s);
    auto* statusLabel = new QLabel(uiText("Status"), content);
    statusLabel->setFont(Type::body());
    status_ = new QComboBox(content);
    status_->setAccessibleName(uiText("Status"));
    statusRow->addWidget(statusLabel);
    statusRow->addWidget(status_);
    statusRow->addStretch(1);
    // Qt emits activated only for a choice by the user, so refilling the picker in draw cannot
    // start a status change.
    connect(status_, &QComboBox::activated, this, [this](int index) {
        const auto status = static_cast<quenbar::ThreadStatus>(status_->itemData(index).toInt());
        // A refused change goes back to the status drawn.
        if (status != card_.status && !actions_.setStatus(status)) redraw();
    });

    chapters_ = new QWidget(content);
    chapterGrid_ = new QGridLayout(chapters_);
    chapterGrid_->setContentsMargins(0, 0, 0, 0);
    chapterGrid_->setHorizontalSpacing(Space::l);
    chapterGrid_->setVerticalSpacing(Space::xs);
    chapterGrid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    delete_ = new StyledButton(ButtonKind::secondary, uiText("Delete thread"), content);
    connect(delete_, &StyledButton::clicked, this, [this] { actions_.remove(); });

    stack->addWidget(titleField_);
    stack->addWidget(descriptionField_);
    stack->addWidget(note_);
    stack->addLayout(statusRow);
    stack->addWidget(chapters_);
    stack->addWidget(delete_, 0, Qt::AlignLeft);

    group_ = new DisclosureGroup(QString::fromStdString(card.title), content, this);
    outer->addWidget(group_);
    // No toggles exist yet at this point. Those made later are styled in draw, and this callback
    // restyles whichever are there when it runs.
    followTheme(this, [this] {
        setTextColor(note_, currentPalette().muted);
        for (auto* toggle : toggles_) styleToggle(toggle);
    });
    draw(card, board);
}

void PlotThreadCard::setCard(const quenbar::ThreadCard& card, const quenbar::ThreadBoard& board) { draw(card, board); }

// The title in the model's chapter list wins. A chapter missing there falls back to the board's
// number at the same index, and to an empty label if the numbers are too short. It reads board_,
// so draw must store the new board first.
QString PlotThreadCard::chapterLabel(const std::string& chapterId, size_t index) const {
    for (const auto& chapter : model_.chapterList().chapters())
        if (chapter.id == chapterId) return QString::fromStdString(chapter.title);
    return index < board_.chapterNumbers.size() ? QString::fromStdString(board_.chapterNumbers[index]) : QString();
}

// redraw passes card_ and board_ themselves, so the two assignments below must tolerate
// self-assignment.
void PlotThreadCard::draw(const quenbar::ThreadCard& card, const quenbar::ThreadBoard& board) {
    card_ = card;
    board_ = board;
    group_->heading()->setText(QString::fromStdString(card.title));
    note_->setText(QString::fromStdString(card.note));
    note_->setVisible(!card.note.empty());

    {
        const QSignalBlocker quiet(status_);
        status_->clear();
        for (const auto& section : board.sections) {
            status_->addItem(QString::fromStdString(section.label), static_cast<int>(section.status));
            if (section.status == card.status) status_->setCurrentIndex(status_->count() - 1);
        }
    }

    // A thread without a grid row keeps row null, which makes count 0: every toggle is removed and
    // the chapter area hidden.
    const quenbar::ThreadGridRow* row = nullptr;
    for (const auto& candidate : board.grid)
        if (candidate.threadId == card.id) {
            row = &candidate;
            break;
        }
    const size_t count = row ? board.chapterIds.size() : 0;
    // Toggles go from the back, so those that stay keep their index and their grid cell.
    while (toggles_.size() > count) {
        // A toggle's own click can lead here through the reload it causes.
        toggles_.back()->hide();
        toggles_.back()->deleteLater();
        toggles_.pop_back();
    }
    while (toggles_.size() < count) {
        auto* toggle = new QCheckBox(chapters_);
        toggle->setFont(Type::body());
        styleToggle(toggle);
        // Cells fill row by row: the toggle with index 4 lands in row 1, column 1.
        const int index = static_cast<int>(toggles_.size());
        chapterGrid_->addWidget(toggle, index / toggleColumns, index % toggleColumns);
        connect(toggle, &QCheckBox::clicked, this, [this, toggle](bool on) {
            // A toggle's place in toggles_ is also its chapter's place in board_.chapterIds, so
            // the chapter is looked up at click time in the board drawn last.
            const auto found = std::find(toggles_.begin(), toggles_.end(), toggle);
            const auto index = static_cast<size_t>(found - toggles_.begin());
            if (index >= board_.chapterIds.size()) return;
            if (!actions_.setLinked(board_.chapterIds[index], on)) redraw();
        });
        toggles_.push_back(toggle);
    }
    for (size_t i = 0; i < count; ++i) {
        const QSignalBlocker quiet(toggles_[i]);
        toggles_[i]->setText(chapterLabel(board.chapterIds[i], i));
        // A row with fewer cells than chapters leaves the rest unchecked: with 5 chapters and 3
        // cells, toggles 3 and 4 are off.
        toggles_[i]->setChecked(i < row->cells.size() && row->cells[i]);
    }
    chapters_->setVisible(count > 0);
}
