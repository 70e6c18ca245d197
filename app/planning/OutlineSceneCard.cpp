/*
 * Builds a scene card once and then keeps it in step with later records. The constructor makes the
 * widgets, wires them to actions_ and ends in setItem, which the board calls again after a new
 * read to refresh heading, menu and chapter link. Text edits go from a PlanField through the save
 * made by actions_.fieldSave, while the chapter link, moves and deletion call their action
 * directly. Dragging starts in eventFilter on the handle of one card and ends in dropEvent on
 * another, with the card id as plain text between them.
 */
#include "planning/OutlineSceneCard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/Overline.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

using quenbar::CardEdit;

namespace {

// Gives the text that splitTags takes apart again: the tags a and b become "a, b", which splits
// into "a" and " b", the space being left for the core to trim.
std::string joinedTags(const std::vector<std::string>& tags) {
    std::string joined;
    for (const auto& tag : tags) joined += (joined.empty() ? "" : ", ") + tag;
    return joined;
}

// Every piece between commas, exactly as typed; the core trims and drops.
std::vector<std::string> splitTags(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        pieces.push_back(text.substr(start, comma - start));
    // The rest after the last comma is added even when empty, so "a,,b" gives three pieces with an
    // empty one in the middle, and an empty text gives one empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

// The actions are moved into actions_ before the body runs, so the body must use the member and
// not the emptied parameter. addField already calls actions_.fieldSave here, so that action has to
// be set when the card is made.
OutlineSceneCard::OutlineSceneCard(LibraryModel& model, const quenbar::BoardCard& item,
                                   const std::vector<quenbar::LinkChoice>& choices, int index, int count,
                                   Actions actions, QWidget* parent)
    : QFrame(parent), item_(item), actions_(std::move(actions)), model_(model) {
    setAcceptDrops(true);
    setAccessibleName(QString::fromStdString(item.sceneLabel));
    setObjectName(QString::fromStdString("outline-scene-" + item.card.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(Space::s);
    handle_ = new QLabel(this);
    handle_->setContentsMargins(3, 3, 3, 3);
    handle_->setToolTip(uiText("Drag to reorder"));
    handle_->setCursor(Qt::OpenHandCursor);
    // The handle is a plain label, so its mouse events are caught by this card's eventFilter.
    handle_->installEventFilter(this);
    header->addWidget(handle_);
    heading_ = new Overline(QString::fromStdString(item.sceneLabel), this);
    header->addWidget(heading_);
    header->addStretch(1);
    menuButton_ = new QToolButton(this);
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0; }");
    menuButton_->setToolTip(uiText("Scene actions"));
    menuButton_->setAccessibleName(uiText("Scene actions"));
    auto* menu = new QMenu(menuButton_);
    moveUp_ = menu->addAction(uiText("Move Up"));
    moveDown_ = menu->addAction(uiText("Move Down"));
    menu->addSeparator();
    delete_ = menu->addAction(uiText("Delete scene"));
    menuButton_->setMenu(menu);
    // index_ is read when the action fires, so it matches the latest setItem. The subtraction
    // cannot go below zero, since setItem disables this action at index 0.
    connect(moveUp_, &QAction::triggered, this, [this] { actions_.move(static_cast<uint32_t>(index_ - 1)); });
    connect(moveDown_, &QAction::triggered, this, [this] { actions_.move(static_cast<uint32_t>(index_ + 1)); });
    connect(delete_, &QAction::triggered, this, [this] { actions_.remove(); });
    header->addWidget(menuButton_);
    column->addLayout(header);

    const auto& card = item.card;
    column->addWidget(addField(uiText("Title"), card.title, PlanField::Style::title, {},
                               [](const std::string& text) { return CardEdit{CardEdit::title{text}}; }));
    column->addWidget(addField(uiText("Summary"), card.summary.value_or(""), PlanField::Style::summary, {},
                               [](const std::string& text) { return CardEdit{CardEdit::summary{text}}; }));
    auto* details = new QVBoxLayout;
    details->setSpacing(5);
    details->addWidget(addField(uiText("POV character"), card.povCharacter.value_or(""), PlanField::Style::detail,
                                "person", [](const std::string& text) { return CardEdit{CardEdit::pov{text}}; }));
    details->addWidget(addField(uiText("Location"), card.location.value_or(""), PlanField::Style::detail, "mappin",
                                [](const std::string& text) { return CardEdit{CardEdit::location{text}}; }));
    details->addWidget(addField(uiText("Tags (comma separated)"), joinedTags(card.tags), PlanField::Style::detail,
                                "tag",
                                [](const std::string& text) { return CardEdit{CardEdit::tags{splitTags(text)}}; }));
    details->addWidget(addField(uiText("Story date"), card.storyDate.value_or(""), PlanField::Style::detail,
                                "calendar", [](const std::string& text) { return CardEdit{CardEdit::storyDate{text}}; }));
    column->addLayout(details);

    rule_ = new QFrame(this);
    rule_->setFixedHeight(1);
    column->addWidget(rule_);

    auto* chapterRow = new QHBoxLayout;
    chapterRow->setSpacing(6);
    linkIcon_ = new QLabel(this);
    chapterRow->addWidget(linkIcon_);
    chapters_ = new QComboBox(this);
    chapters_->setAccessibleName(uiText("Link to chapter"));
    chapters_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chapters_->setFont(Type::caption());
    // activated comes only from a choice by the user, not from setCurrentIndex, so showing a
    // stored link does not send it back as an edit. The first entry carries an empty id, which
    // becomes nullopt and takes the link away.
    connect(chapters_, &QComboBox::activated, this, [this](int chosen) {
        const QString id = chapters_->itemData(chosen).toString();
        actions_.edit(CardEdit{CardEdit::chapter{
            id.isEmpty() ? std::nullopt : std::optional<std::string>(id.toStdString())}});
    });
    chapterRow->addWidget(chapters_);
    goTo_ = new QToolButton(this);
    goTo_->setAutoRaise(true);
    goTo_->setToolTip(uiText("Go to chapter"));
    goTo_->setAccessibleName(uiText("Go to chapter"));
    connect(goTo_, &QToolButton::clicked, this, [this] {
        // Looks at item_ on the click, so a link changed since the card was built is the one that
        // opens.
        if (item_.card.chapterId) actions_.openChapter(*item_.card.chapterId);
    });
    chapterRow->addWidget(goTo_);
    chapterRow->addStretch(1);
    column->addLayout(chapterRow);
    column->addStretch(1);

    followTheme(this, [this] { restyle(); });
    // Comes last because it fills the heading, menu actions and chapter list made above.
    setItem(item, choices, index, count);
}

// The label doubles as the object name that field() searches by, so the labels within one card
// must differ. The edit function is wrapped by the board into a save that already knows the
// scene's id.
PlanField* OutlineSceneCard::addField(const QString& label, const std::string& original, PlanField::Style style,
                                      const QString& symbol,
                                      std::function<quenbar::CardEdit(const std::string&)> edit) {
    auto* field = new PlanField(model_, label, original, style, actions_.fieldSave(std::move(edit)), symbol, this);
    field->setObjectName(label);
    fields_.push_back(field);
    return field;
}

// Expects the label exactly as it was displayed, in the interface language, and returns null when
// no field has it.
PlanField* OutlineSceneCard::field(const QString& label) const {
    for (auto* field : fields_)
        if (field->objectName() == label) return field;
    return nullptr;
}

void OutlineSceneCard::setItem(const quenbar::BoardCard& item, const std::vector<quenbar::LinkChoice>& choices,
                              int index, int count) {
    item_ = item;
    index_ = index;
    // Only the visible heading is put in capitals; the accessible name keeps the label as it came.
    heading_->setText(QString::fromStdString(item.sceneLabel).toUpper());
    setAccessibleName(QString::fromStdString(item.sceneLabel));
    moveUp_->setEnabled(index > 0);
    // With 3 cards, index 2 gives 3 < 3, so the last card cannot move down.
    moveDown_->setEnabled(index + 1 < count);
    // The list is rebuilt only when the choices differ. The count test covers the first call with
    // no chapters: both lists are empty and equal then, yet the "Link to chapter…" entry still has
    // to be added.
    if (choices != choices_ || chapters_->count() == 0) {
        choices_ = choices;
        const QSignalBlocker quiet(chapters_);
        chapters_->clear();
        chapters_->addItem(uiText("Link to chapter…"), QString());
        for (const auto& choice : choices)
            chapters_->addItem(QString::fromStdString(choice.title), QString::fromStdString(choice.chapterId));
    }
    const QSignalBlocker quiet(chapters_);
    // findData gives -1 when the linked chapter is not among the choices; the max below turns that
    // into entry 0, while the go-to button stays visible because the link itself still exists.
    const int shown = item.card.chapterId ? chapters_->findData(QString::fromStdString(*item.card.chapterId)) : 0;
    chapters_->setCurrentIndex(std::max(shown, 0));
    goTo_->setVisible(item.card.chapterId.has_value());
}

bool OutlineSceneCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_) return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // Kept in the handle's coordinates, the same as the later move positions, so the two can
        // be subtracted.
        pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // A drag begins only with the left button held and the pointer far enough from the press,
        // so a shaky click does nothing. From (5, 5) to (9, 11) the distance is 4 + 6 = 10, which
        // is enough where the platform's threshold is 10.
        if (!(move->buttons() & Qt::LeftButton) ||
            (move->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
            return true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(QString::fromStdString(item_.card.id));
        drag->setMimeData(data);
        // The picture is at most 200 pixels wide, and a narrower card is not enlarged.
        drag->setPixmap(grab().scaledToWidth(std::min(width(), 200), Qt::SmoothTransformation));
        // Returns only when the drag has ended, after the target has handled the drop, so code
        // placed after it must not count on the board's earlier order. Qt disposes of the drag
        // object, which must not be deleted here.
        drag->exec(Qt::MoveAction);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void OutlineSceneCard::dragEnterEvent(QDragEnterEvent* event) {
    // Text of whatever origin is let in at this point; whether it names a card of the board is
    // decided on the drop.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void OutlineSceneCard::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData()->text();
    // The board's answer decides: a refused text leaves the event ignored, so the source does not
    // take it for a completed move.
    if (!text.isEmpty() && actions_.drop(text.toStdString()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OutlineSceneCard::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = currentPalette();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    // Filled before the outline is stroked, so the fill does not cover the inner half of the
    // border.
    painter.fillPath(shape, palette.surface);
    painter.setPen(QPen(palette.borderStrong, 1));
    painter.drawPath(shape);
}

// Icons are drawn in a fixed colour, so a theme change has to make them again. The pixmaps are
// given the device pixel ratio to stay sharp on dense screens.
void OutlineSceneCard::restyle() {
    const Palette& palette = currentPalette();
    const qreal ratio = devicePixelRatioF();
    handle_->setPixmap(icons::pixmap("line.3.horizontal", palette.muted, 16, ratio));
    linkIcon_->setPixmap(icons::pixmap("link", palette.muted, 14, ratio));
    menuButton_->setIcon(icons::icon("ellipsis", palette.muted, 16));
    goTo_->setIcon(icons::icon("arrow.up.right", palette.muted, 14));
    rule_->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(palette.border.name()));
    update();
}
