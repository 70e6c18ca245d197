/*
 * Draws one chapter's line in the sidebar, along with the summary and notes panel that open
 * beneath it. A caller hands over fresh data with set, which stores it and runs refresh; hovering,
 * picking an act and opening notes end in the same refresh, so visibility is decided in one place.
 * Clicks go out to the model or to the host's callbacks, using the row's current chapter. Renaming
 * has its own begin, commit and cancel steps guarded by renaming_, and the mouse events of the
 * line and title are handled in eventFilter.
 */
#include "chapters/ChapterRow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "chapters/ActPicker.h"
#include "chapters/ChapterDetails.h"
#include "library/ChapterListModel.h"
#include "chapters/ChapterRowTitle.h"
#include "chapters/ChapterStyle.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "controls/ProgressBar.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A book's rows all show the same marker picture; it is drawn once per colour.
QIcon markerIcon(const QColor& color) {
    // The cache is keyed by the full colour including alpha and is never emptied, so it grows by
    // one icon for each new warning colour. It has no lock and belongs to the GUI thread.
    static QHash<QRgb, QIcon> drawn;
    auto it = drawn.constFind(color.rgba());
    if (it == drawn.constEnd()) it = drawn.insert(color.rgba(), icons::icon(QStringLiteral("shield"), color, 11));
    return *it;
}

// Applying a style sheet restyles the widget, so one that is already in place is left alone.
void keepStyleSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// A 7-point dot in the status colour, clickable across its whole 17-point square.
class StatusDot : public QAbstractButton {
public:
    explicit StatusDot(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(17, 17);
        setCursor(Qt::PointingHandCursor);
    }
    // Writing this field does not repaint the dot; the writer has to call update afterwards, as
    // refresh does.
    quenbar::ChapterStatus status = quenbar::ChapterStatus::draft;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StatusColors::of(status, currentPalette()).dot);
        // The dot is centred: 5 points of margin, 7 of dot and 5 of margin make up the 17-point
        // square.
        painter.drawEllipse(QRectF(5, 5, 7, 7));
    }
};

// The act badge: the row's act in a small rounded tag, accent while its picker is open.
class ActBadge : public QAbstractButton {
public:
    explicit ActBadge(QWidget* parent) : QAbstractButton(parent) {
        setFont(Font::system(10, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
    }
    // Set from the row's picking_ in refresh, which also asks for the repaint.
    bool picking = false;
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Leaves 5 points on either side of the text and 2 above and below; a text 12 wide gives a
        // badge 22 wide.
        return {metrics.horizontalAdvance(text()) + 10, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Palette& colors = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(shape, picking ? colors.accent : colors.border);
        painter.setPen(picking ? colors.accentInk : colors.muted);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

StatusPill::StatusPill(QWidget* parent) : QAbstractButton(parent) {
    setFont(Font::system(11, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
}

void StatusPill::setStatus(const QString& label, quenbar::ChapterStatus status) {
    setText(label);
    status_ = status;
    // The width depends on the label, so the layout has to ask for the size again. The separate
    // update covers a change of status that keeps the size.
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves 8 points at each end, room for the rounded caps drawn in paintEvent.
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 4};
}

// The one-point edge is not a stroke: the whole pill is filled in the edge colour, then a pill
// smaller by one point on each side is filled over it. At a height of 20 the outer radius is 10
// and the inner one 9, so the ring keeps an even width round the caps.
void StatusPill::paintEvent(QPaintEvent*) {
    const StatusColors colors = StatusColors::of(status_, currentPalette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    QPainterPath edge;
    edge.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    painter.fillPath(edge, colors.pillEdge);
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    QPainterPath fill;
    fill.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.fillPath(fill, colors.pillFill);
    painter.setPen(colors.pillText);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

OpenChapterSummary::OpenChapterSummary(ChapterListModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // The open chapter's status, target and notes: only one row is open at a time.
    setObjectName(QStringLiteral("quenbar-tour-chapter-tools"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 0, 10, 10);
    column->setSpacing(7);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    pill_ = new StatusPill(this);
    targetLabel_ = new QLabel(this);
    targetLabel_->setFont(Type::footnote());
    line->addWidget(pill_);
    line->addStretch(1);
    line->addWidget(targetLabel_);
    column->addLayout(line);
    bar_ = new ProgressBar(0, &Palette::accent, &Palette::border, 4, this);
    column->addWidget(bar_);
    notes_ = new QPushButton(ChapterListTexts::shared().chapterNotes, this);
    notes_->setFont(Type::footnote());
    notes_->setCursor(Qt::PointingHandCursor);
    notes_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(notes_, 0, Qt::AlignLeft);
    // Both handlers read row_ at the moment of the click, so they act on whatever row the last set
    // call stored.
    connect(pill_, &QAbstractButton::clicked, this, [this] { model_.advanceStatus(row_.chapter.id); });
    connect(notes_, &QPushButton::clicked, this, [this] { model_.toggleNotes(row_.chapter.id); });
    followTheme(this, [this] { restyle(); });
}

// Takes a full copy of the row and remembers whether the notes are open, since a later theme
// change calls restyle without either. Without a target the bar and its label are hidden and keep
// their old values until a target returns.
void OpenChapterSummary::set(const quenbar::ChapterRow& row, bool notesOpen) {
    row_ = row;
    notesOpen_ = notesOpen;
    pill_->setStatus(qs(row.statusLabel), row.chapter.status);
    pill_->setToolTip(qs(row.statusTooltip));
    pill_->setAccessibleName(qs(row.statusTooltip));
    targetLabel_->setVisible(row.target.has_value());
    bar_->setVisible(row.target.has_value());
    if (row.target) {
        targetLabel_->setText(qs(row.target->label));
        bar_->setFraction(row.target->fraction);
        bar_->setFill(row.target->reached ? &Palette::successSolid : &Palette::accent);
    }
    restyle();
}

void OpenChapterSummary::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(targetLabel_, colors.muted);
    const QColor edge = notesOpen_ ? withAlpha(colors.accent, 0.5) : colors.borderStrong;
    keepStyleSheet(notes_, QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 3px 8px; }")
                              .arg(colors.surface.name(QColor::HexArgb),
                                   (notesOpen_ ? colors.accent : colors.ink2).name(QColor::HexArgb),
                                   edge.name(QColor::HexArgb)));
    // The pill takes its colours from the palette while painting, so a theme change needs only a
    // repaint here.
    pill_->update();
}

ChapterRowView::ChapterRowView(ChapterListModel& model, const ChapterSidebarHost& host, QWidget* parent)
    : QWidget(parent), model_(model), host_(host) {
    const auto& texts = ChapterListTexts::shared();
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    line_ = new QWidget(this);
    line_->setMinimumHeight(28);
    // The line and the title both report to eventFilter, which turns their mouse events into
    // selecting, renaming and dragging.
    line_->installEventFilter(this);
    auto* line = new QHBoxLayout(line_);
    line->setContentsMargins(3, 3, 8, 3);
    line->setSpacing(3);

    auto* dot = new StatusDot(line_);
    // The members hold the dot and the badge as plain buttons because their classes are private to
    // this file. refresh casts them back, which holds as long as these two assignments stay as
    // they are.
    dot_ = dot;
    title_ = new ChapterRowTitle(line_);
    title_->setToolTip(texts.doubleClickToRename);
    title_->installEventFilter(this);
    marker_ = new QPushButton(line_);
    marker_->setFlat(true);
    marker_->setCursor(Qt::PointingHandCursor);
    marker_->setFont(Type::footnote());
    marker_->hide();
    auto* badge = new ActBadge(line_);
    badge_ = badge;
    badge_->setToolTip(texts.changeAct);
    badge_->setAccessibleName(texts.changeAct);
    notesButton_ = new SymbolButton(QStringLiteral("note.text"), 20, 13, line_);
    notesButton_->setToolTip(texts.chapterNotes);
    notesButton_->setAccessibleName(texts.chapterNotes);
    deleteButton_ = new SymbolButton(QStringLiteral("trash"), 20, 13, line_);
    words_ = new QLabel(line_);
    words_->setFont(Type::footnote());

    line->addWidget(dot_);
    line->addWidget(title_, 1);
    line->addWidget(marker_);
    line->addSpacing(Space::xs);
    line->addWidget(badge_);
    line->addWidget(notesButton_);
    line->addWidget(deleteButton_);
    line->addWidget(words_);
    column->addWidget(line_);

    connect(dot_, &QAbstractButton::clicked, this, [this] { model_.advanceStatus(row_.chapter.id); });
    connect(marker_, &QPushButton::clicked, this, [this] {
        // The id is copied first so that the comparison below still means the clicked chapter,
        // even if selecting it replaces row_.
        const std::string id = row_.chapter.id;
        host_.selectChapter(id);
        // The continuity screen appears only if the host really opened this chapter; when the
        // selection did not take effect, the click ends here.
        if (host_.openChapterID() == id) host_.showScreen("analysis:ai-continuity");
    });
    connect(badge_, &QAbstractButton::clicked, this, [this] { setPicking(!picking_); });
    connect(notesButton_, &QAbstractButton::clicked, this, [this] { model_.toggleNotes(row_.chapter.id); });
    connect(deleteButton_, &QAbstractButton::clicked, this, [this] { host_.presentDelete(row_.chapter); });
    followTheme(this, [this] { restyle(); });
}

ChapterRowView::~ChapterRowView() {
    // The popover is a child and is destroyed after this body has run. Its destroyed signal would
    // then call setPicking on a row already being torn down, so the connection is cut first.
    if (popover_) popover_->disconnect(this);
    // A rename field that disappears keeps its title; store it once the list has settled.
    if (!renaming_) return;
    const auto title = ChapterListModel::titleForRename(draft_.toStdString(), row_.chapter.title);
    if (!title) return;
    QTimer::singleShot(0, &model_, [rename = host_.renameChapter, chapter = row_.chapter, title = *title] {
        rename(chapter, title);
    });
}

// Replaces all the data from outside at once. Hover, picking and rename state belong to the row
// and survive the call, so a reload does not close a rename field or an open picker.
void ChapterRowView::set(const quenbar::ChapterRow& row, const std::vector<quenbar::ActChoice>& acts, bool canDelete,
                         bool open) {
    row_ = row;
    acts_ = acts;
    canDelete_ = canDelete;
    open_ = open;
    refresh();
}

QLabel* ChapterRowView::titleLabel() const { return title_; }

// The model holds the id of the chapter whose notes are open and the row keeps no flag of its own,
// so opening another chapter's notes closes these at this row's next refresh.
bool ChapterRowView::notesShown() const { return model_.notesOpen() == row_.chapter.id; }

// Brings every child in line with the stored row and the current state. It can run often, on each
// hover change for instance, so it must stay repeatable: children are made only when missing, and
// style sheets are set only when they differ.
void ChapterRowView::refresh() {
    const auto& texts = ChapterListTexts::shared();
    static_cast<StatusDot*>(dot_)->status = row_.chapter.status;
    dot_->setToolTip(qs(row_.statusTooltip));
    dot_->setAccessibleName(qs(row_.statusTooltip));
    dot_->update();
    title_->setText(qs(row_.label));
    title_->setFont(Font::system(13, open_ ? QFont::DemiBold : QFont::Normal));
    if (renameField_) renameField_->setAccessibleName(qs(row_.chapter.title));

    // The count comes from the host at each refresh and is not part of the row's data, so a
    // changed count shows only once something refreshes the row.
    const size_t findings = host_.openFindings(row_.chapter.id);
    marker_->setVisible(findings > 0);
    if (findings > 0) {
        marker_->setText(QLocale().toString(qulonglong(findings)));
        marker_->setAccessibleName(uiFormat("{count} open continuity findings for {title}",
                                            {{"count", QLocale().toString(qulonglong(findings))},
                                             {"title", qs(row_.chapter.title)}}));
    }

    badge_->setText(qs(row_.actBadge));
    badge_->setAccessibleDescription(qs(row_.actBadge));
    static_cast<ActBadge*>(badge_)->picking = picking_;
    // Going from a short act label to a longer one changes the size hint, and the layout must hear
    // of it.
    badge_->updateGeometry();
    badge_->update();
    deleteButton_->setEnabled(canDelete_);
    deleteButton_->setToolTip(canDelete_ ? qs(row_.deleteLabel) : texts.cantDeleteOnlyChapter);
    deleteButton_->setAccessibleName(qs(row_.deleteLabel));
    words_->setText(qs(row_.words));
    words_->setToolTip(qs(row_.wordsTooltip));

    // The word count and the controls take turns in the same space. Picking counts like hovering,
    // because the pointer leaves the row for the popover and the badge must stay visible beneath
    // it.
    const bool controls = hovering_ || picking_;
    badge_->setVisible(controls);
    deleteButton_->setVisible(controls);
    // While the notes are open their button stays visible without hovering, so the word count and
    // the button can then appear together.
    notesButton_->setVisible(controls || notesShown());
    words_->setVisible(!controls);

    // Only the open row shows its summary, so a row makes one when it first opens.
    if (open_ && !summary_) {
        summary_ = new OpenChapterSummary(model_, this);
        // Index 1 is directly below the line, which keeps the summary above the details even when
        // the details were made first.
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, summary_);
    }
    if (summary_) summary_->setVisible(open_);
    if (open_) summary_->set(row_, notesShown());
    // The details exist only while this row's notes are open. Right after creation setRow gets the
    // row the view already has and returns at once; on later refreshes it passes on changes.
    if (notesShown()) {
        if (!details_) {
            details_ = new ChapterDetailsView(model_, row_, this);
            static_cast<QVBoxLayout*>(layout())->addWidget(details_);
        }
        details_->setRow(row_);
    } else if (details_) {
        // deleteLater keeps the view alive until control is back in the event loop, so a call
        // still running inside it can finish. Hiding takes it off screen at once, and the cleared
        // pointer makes the next opening build a new view.
        details_->deleteLater();
        details_->hide();
        details_ = nullptr;
    }
    // Has to follow the visibility changes above, because restyle skips a marker that is hidden.
    restyle();
    update();
}

void ChapterRowView::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(title_, colors.ink);
    setTextColor(words_, colors.muted);
    setTextColor(marker_, colors.warning);
    // A style sheet gives a widget a style of its own, so of a long list's markers and
    // rename fields only those shown carry one.
    if (!marker_->isHidden()) {
        marker_->setIcon(markerIcon(colors.warning));
        keepStyleSheet(marker_, QStringLiteral("QPushButton { border: none; padding: 0 2px; color: %1; }").arg(colors.warning.name()));
    }
    const bool notes = notesShown();
    notesButton_->setColors(notes ? colors.accent : colors.muted, notes ? withAlpha(colors.accent, 0.12) : QColor());
    deleteButton_->setColors(colors.muted, QColor());
    // renaming_ also vouches for the pointer: beginRename makes the field before it sets the flag,
    // so renameField_ is not null here.
    if (renaming_)
        keepStyleSheet(renameField_,
            QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; padding: 2px 5px; }")
                .arg(colors.surface.name(QColor::HexArgb), colors.ink.name(QColor::HexArgb),
                     withAlpha(colors.accent, 0.5).name(QColor::HexArgb)));
    update();
}

void ChapterRowView::selectionChanged(const std::optional<std::string>& selected) {
    // An empty selection compares unequal to any id, so clearing the selection also commits. A row
    // that is not renaming returns at once from commitRename.
    if (selected != row_.chapter.id) commitRename();
}

void ChapterRowView::setHovering(bool hovering) {
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    refresh();
}

// Opens or closes the act picker. The early return matters beyond saving work: closing leads back
// here through the popover's destroyed signal, and that second call must end without effect.
void ChapterRowView::setPicking(bool picking) {
    if (picking_ == picking) return;
    picking_ = picking;
    if (picking_) {
        popover_ = new QWidget(this, Qt::Popup);
        // The popover deletes itself on closing, whether the row closes it or the user clicks
        // outside, so both ways reach the destroyed handler below.
        popover_->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(popover_);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* picker = new ActPicker(row_.chapter.act, acts_, [this](uint32_t act) { pickAct(act); }, popover_);
        layout->addWidget(picker);
        popover_->setFixedSize(picker->minimumWidth(), picker->sizeHint().height());
        // Above the badge, so the arrow side faces it.
        const QPoint anchor = badge_->mapToGlobal(QPoint(badge_->width() / 2, 0));
        // Centres the popover on the badge and leaves a gap of 4. With the anchor at (200, 300)
        // and a popover 120 by 150, its corner goes to (140, 146) and its bottom edge ends at 296.
        popover_->move(anchor.x() - popover_->width() / 2, anchor.y() - popover_->height() - 4);
        // Closing by a click outside ends the picking.
        connect(popover_, &QObject::destroyed, this, [this] {
            // Cleared before setPicking, which would otherwise call close on a widget already
            // being destroyed.
            popover_ = nullptr;
            setPicking(false);
        });
        popover_->show();
    } else if (popover_) {
        // The member is cleared before close, so nothing reached during closing can find the old
        // popover through it.
        QWidget* popover = popover_;
        popover_ = nullptr;
        popover->close();
    }
    // Recolours the badge and decides anew whether the controls stay, now that picking_ has
    // changed.
    refresh();
}

// Runs inside the picker's own callback. That works because closing the popover only schedules its
// deletion, so the picker outlives this call. The picking ends before the model changes, leaving
// no popover open if the change reloads the list.
void ChapterRowView::pickAct(uint32_t act) {
    setPicking(false);
    const std::string id = row_.chapter.id;
    model_.setAct(id, act);
}

// A long list renames one row at a time, so a row makes its field on its first rename.
void ChapterRowView::makeRenameField() {
    renameField_ = new QLineEdit(line_);
    renameField_->setFont(Font::system(13, QFont::Medium));
    renameField_->setAccessibleName(qs(row_.chapter.title));
    renameField_->hide();
    renameField_->installEventFilter(this);
    auto* line = static_cast<QHBoxLayout*>(line_->layout());
    // The field goes right after the title with the same stretch of 1. Since one of them is hidden
    // at a time, it takes over the title's space without moving the rest of the line.
    line->insertWidget(line->indexOf(title_) + 1, renameField_, 1);
    connect(renameField_, &QLineEdit::returnPressed, this, &ChapterRowView::commitRename);
}

// Starts from the stored chapter title, not from the label the row displays. Calling it again
// during a rename resets the field to that title.
void ChapterRowView::beginRename() {
    if (!renameField_) makeRenameField();
    draft_ = qs(row_.chapter.title);
    renameField_->setText(draft_);
    // Must come before restyle, which leaves the field unstyled while the flag is off.
    renaming_ = true;
    restyle();
    title_->hide();
    renameField_->show();
    // Focus waits until the event that began the rename has been handled. The field is the timer's
    // context, so nothing runs if it is gone by then. Selecting all lets typing replace the old
    // title.
    QTimer::singleShot(0, renameField_, [field = renameField_] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

void ChapterRowView::commitRename() {
    if (!renaming_) return;
    // Return, loss of focus and a change of selection can all lead here for one rename. Hiding the
    // focused field sends FocusOut and calls this again, so the flag has to drop first or the
    // title would be sent twice.
    renaming_ = false;
    draft_ = renameField_->text();
    renameField_->hide();
    title_->show();
    // titleForRename returns no value when there is nothing to store, and the host is then not
    // called. The call comes last, when the row already shows its title again.
    if (const auto title = ChapterListModel::titleForRename(draft_.toStdString(), row_.chapter.title))
        host_.renameChapter(row_.chapter, *title);
}

void ChapterRowView::cancelRename() {
    if (!renaming_) return;
    // With the flag still set, the FocusOut caused by hiding the field would commit the very text
    // that Escape was meant to discard.
    renaming_ = false;
    draft_ = renameField_->text();
    renameField_->hide();
    title_->show();
}

// Builds a new menu for each opening and hands it to the caller. The actions read row_ when
// triggered, but whether they are enabled is settled now, so a kept menu would go stale after a
// move or reload. Rename goes through the host's presentRename here, while a double click edits in
// place.
std::unique_ptr<QMenu> ChapterRowView::contextMenu() {
    auto menu = std::make_unique<QMenu>();
    const std::string id = row_.chapter.id;
    menu->addAction(uiText("Rename…"), this, [this] { host_.presentRename(row_.chapter); });
    menu->addAction(uiText("Suggest chapter titles…"), this, [this] { suggestTitles(); });
    QAction* up = menu->addAction(uiText("Move Up"), this, [this] { model_.moveBy(row_.chapter.id, -1); });
    up->setEnabled(model_.canMove(id, -1));
    QAction* down = menu->addAction(uiText("Move Down"), this, [this] { model_.moveBy(row_.chapter.id, 1); });
    down->setEnabled(model_.canMove(id, 1));
    menu->addSeparator();
    QAction* remove = menu->addAction(uiText("Delete…"), this, [this] { host_.presentDelete(row_.chapter); });
    remove->setEnabled(canDelete_);
    return menu;
}

void ChapterRowView::suggestTitles() {
    if (!host_.writingReady()) {
        host_.showAISettings();
        return;
    }
    // Pending edits are saved before titles are suggested; if the flush returns false, no
    // suggestion is requested.
    if (host_.flushPendingSave()) host_.suggestTitles(row_.chapter);
}

void ChapterRowView::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-point inset puts the one-point border on pixel centres, so its straight sides stay
    // crisp and are not cut off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Open wins over hovering, and a closed row without the pointer paints no background and lets
    // its parent show through.
    if (open_) {
        painter.fillPath(shape, colors.surfaceRaised);
        painter.strokePath(shape, QPen(colors.border, 1));
    } else if (hovering_) {
        painter.fillPath(shape, colors.bg);
    }
}

void ChapterRowView::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QWidget::enterEvent(event);
}

void ChapterRowView::leaveEvent(QEvent* event) {
    setHovering(false);
    QWidget::leaveEvent(event);
}

void ChapterRowView::contextMenuEvent(QContextMenuEvent* event) {
    const auto menu = contextMenu();
    // exec returns only after the menu has closed, so the local owner keeps it alive for as long
    // as it is needed.
    menu->exec(event->globalPos());
}

// Returning true swallows an event and false lets the widget handle it as usual. The rename field
// is checked first and leaves early, so mouse events inside it cannot select or drag the row.
bool ChapterRowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == renameField_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape is swallowed, so no widget further up reacts to it as well.
            cancelRename();
            return true;
        }
        if (event->type() == QEvent::FocusOut) commitRename();
        return false;
    }
    if (watched != line_ && watched != title_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons pass through untouched, which leaves the right button free to open the
            // context menu.
            if (mouse->button() != Qt::LeftButton) return false;
            pressed_ = true;
            pressAt_ = mouse->position().toPoint();
            // A copy keeps the id valid during the call, even if selecting the chapter replaces
            // row_. Selection happens on the press and does not wait for the release.
            const std::string id = row_.chapter.id;
            host_.selectChapter(id);
            return true;
        }
        case QEvent::MouseButtonDblClick:
            // Only the title starts a rename, not the empty part of the line. The first press of
            // the double click has already selected the chapter by then.
            if (watched == title_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                beginRename();
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease: pressed_ = false; return false;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_ || renaming_ ||
                (mouse->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Cleared before the drag because exec runs until the drop, and the release that ends
            // it may not arrive here. A flag left set would let the next movement start another
            // drag.
            pressed_ = false;
            // Rows move by dragging their chapter id; the list decides where it lands.
            auto* drag = new QDrag(this);
            auto* data = new QMimeData;
            data->setText(qs(row_.chapter.id));
            // The drag takes ownership of the data, and Qt disposes of the drag object itself once
            // it has ended, so neither is deleted here.
            drag->setMimeData(data);
            // Only the line is pictured, so an open row does not drag an image of its summary and
            // notes along.
            drag->setPixmap(line_->grab());
            drag->exec(Qt::MoveAction);
            return true;
        }
        default: return false;
    }
}
