/*
 * Keeps one card widget per scene id and matches the widgets to the board read from the library. A
 * reload goes through rereading_ to readOnce, which refreshes, creates and drops cards, and then
 * placeCards spreads them over the grid. Changes made on a card leave through its action callbacks
 * to host_, and the grid shows them only once a later reload has read the board again. cards_
 * finds a widget by id and order_ holds the sequence; a resize works from these two without a new
 * read.
 */
#include "planning/OutlineBoardView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/OutlineAddTile.h"
#include "planning/OutlineSceneCard.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int minimumColumnWidth = 240;
constexpr int gridSpacing = 14;

}  // namespace

OutlineBoardView::OutlineBoardView(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("outlineBoard");
    setMinimumWidth(minimumColumnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 6);
    headerRow->setSpacing(Space::l);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::xs);
    title_ = new QLabel(uiText("Outline Board"), header_);
    title_->setFont(Type::pageTitle());
    summary_ = new QLabel(header_);
    summary_->setFont(Type::body());
    titles->addWidget(title_);
    titles->addWidget(summary_);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    addButton_ = new StyledButton(ButtonKind::primary, uiText("Add Scene"), header_);
    connect(addButton_, &StyledButton::clicked, this, &OutlineBoardView::addScene);
    headerRow->addWidget(addButton_, 0, Qt::AlignVCenter);
    column->addWidget(header_);

    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(gridSpacing);
    gridLayout_->setVerticalSpacing(gridSpacing);
    gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    addTile_ = new OutlineAddTile(grid_);
    connect(addTile_, &OutlineAddTile::clicked, this, &OutlineBoardView::addScene);
    column->addWidget(grid_);

    followTheme(this, [this] {
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().ink.name()));
        summary_->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().muted.name()));
        addButton_->setIcon(icons::icon(QStringLiteral("plus"), addButton_->currentLook().label, 14));
    });
    connect(&host_, &PlanningView::reload, this, &OutlineBoardView::reload);
    reload();
}

std::vector<OutlineSceneCard*> OutlineBoardView::cards() const {
    std::vector<OutlineSceneCard*> shown;
    // at() throws for an unknown id, so order_ may name only ids that have a widget in cards_.
    for (const auto& id : order_) shown.push_back(cards_.at(id));
    return shown;
}

void OutlineBoardView::reload() {
    // A field's save can reload while a reload removes its card.
    rereading_.run([this] { readOnce(); });
}

void OutlineBoardView::readOnce() {
    // Emptied first, so a read that brings no board leaves none behind: header and grid are then
    // hidden, and the empty order below removes the cards.
    board_.reset();
    host_.read([&](PlanningView::Library& library) { board_ = library.outlineView(host_.book().id); });
    header_->setVisible(board_.has_value());
    grid_->setVisible(board_.has_value());
    std::vector<std::string> order;
    if (board_) {
        summary_->setText(QString::fromStdString(board_->summary));
        const int count = static_cast<int>(board_->cards.size());
        for (int index = 0; index < count; ++index) {
            const auto& item = board_->cards[static_cast<size_t>(index)];
            const std::string id = item.card.id;
            order.push_back(id);
            if (auto found = cards_.find(id); found != cards_.end()) {
                // The widget stays the same across reloads, so focus and half-typed text in its
                // fields survive.
                found->second->setItem(item, board_->linkChoices, index, count);
                continue;
            }
            OutlineSceneCard::Actions actions;
            // Takes a function that turns text into an edit and gives back the save a field will
            // call. Both id and edit are captured by value, because the save runs long after this
            // pass of the loop has ended.
            actions.fieldSave = [this, id](std::function<quenbar::CardEdit(const std::string&)> edit) {
                return host_.textSave([id, edit = std::move(edit)](PlanningView::Library& library,
                                                                   const std::string& text) {
                    library.outlineEditCard(id, edit(text));
                });
            };
            actions.edit = [this, id](const quenbar::CardEdit& edit) {
                host_.run([&](PlanningView::Library& library) { library.outlineEditCard(id, edit); });
            };
            actions.move = [this, id](uint32_t index) {
                host_.run([&](PlanningView::Library& library) { library.outlineMoveCard(id, index); });
            };
            actions.remove = [this, id] { host_.confirmSceneDeletion(id); };
            actions.openChapter = [this](const std::string& chapterId) {
                host_.model().showScreen(LibraryModel::draftScreenId);
                host_.model().selectChapter(chapterId);
            };
            actions.drop = [this, id](const std::string& dropped) { return dropOn(id, dropped); };
            cards_[id] = new OutlineSceneCard(host_.model(), item, board_->linkChoices, index, count,
                                              std::move(actions), grid_);
        }
    }
    // Removes the widgets whose scene has left the board. Hiding comes at once, since deleteLater
    // waits for the event loop, and that wait lets a signal handler of the card finish first.
    // Hiding also makes the card's fields commit unsaved text. erase returns the next entry, so
    // this branch must not advance the iterator itself.
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (std::find(order.begin(), order.end(), it->first) != order.end()) {
            ++it;
            continue;
        }
        gridLayout_->removeWidget(it->second);
        it->second->hide();
        it->second->deleteLater();
        it = cards_.erase(it);
    }
    order_ = std::move(order);
    // columnCount never gives 0, so this forces placeCards to lay out again even at an unchanged
    // width; otherwise new or reordered cards would not get their places.
    placedColumns_ = 0;
    placeCards();
}

// Moves the dropped card to the place the target holds: on a board A, B, C, D, dropping D on B
// sends index 1. A card dropped on itself, or text that is no card id on this board, returns false
// and changes nothing.
bool OutlineBoardView::dropOn(const std::string& targetId, const std::string& droppedId) {
    if (droppedId == targetId || !board_) return false;
    // The target's place on the board, not its stored position, which has gaps after a delete.
    std::optional<uint32_t> targetIndex;
    bool known = false;
    for (size_t index = 0; index < board_->cards.size(); ++index) {
        if (board_->cards[index].card.id == targetId) targetIndex = static_cast<uint32_t>(index);
        if (board_->cards[index].card.id == droppedId) known = true;
    }
    if (!known || !targetIndex) return false;
    host_.run([&](PlanningView::Library& library) { library.outlineMoveCard(droppedId, *targetIndex); });
    return true;
}

void OutlineBoardView::addScene() {
    host_.run([this](PlanningView::Library& library) { library.outlineAddCard(host_.book().id); });
}

// n columns need n * 240 + (n - 1) * 14 pixels, so adding one gap to the width and dividing by 254
// gives the most that fit. 748 pixels give 762 / 254 = 3 columns, while 747 give 2.
int OutlineBoardView::columnCount() const {
    const int available = std::max(width(), minimumColumnWidth);
    return std::max(1, (available + gridSpacing) / (minimumColumnWidth + gridSpacing));
}

void OutlineBoardView::placeCards() {
    const int columns = columnCount();
    // Runs on every resize, so it stops here unless the number of columns has changed.
    if (columns == placedColumns_) return;
    placedColumns_ = columns;
    for (auto* card : cards()) gridLayout_->removeWidget(card);
    gridLayout_->removeWidget(addTile_);
    int slot = 0;
    for (auto* card : cards()) {
        // Slots fill row by row: with 3 columns, slot 4 lands in row 1, column 1. The card keeps
        // its own height at the top of the cell, whereas the add tile below has no alignment and
        // fills its cell.
        gridLayout_->addWidget(card, slot / columns, slot % columns, Qt::AlignTop);
        // A child created after its parent became visible stays hidden until it is shown.
        card->show();
        ++slot;
    }
    gridLayout_->addWidget(addTile_, slot / columns, slot % columns);
    // The grid layout does not forget columns it once had. Going from 4 columns to 2, columns 2
    // and 3 need their stretch set back to 0, or they would go on taking a share of the width.
    for (int c = 0; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, c < columns ? 1 : 0);
}

void OutlineBoardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCards();
}
