/*
 * Lays out the bar above an open book: the way back, title, settings, actions and save state on
 * the leading side, the stage bar in the centre, search and theme on the trailing side. Buttons
 * pass their requests to the model, and the model's signals bring the save state and stage back.
 * Width picks between a wide and a compact variant as the window is resized, and a theme change
 * redraws the icons. The title is a widget of its own that shortens itself to the room it gets.
 */
#include "workspace/ProjectHeader.h"

#include <cmath>

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QTextOption>
#include <QToolButton>

#include "controls/ButtonStyles.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "library_screens/LibraryBookCard.h"
#include "library/LibraryModel.h"
#include "workspace/SaveStatusView.h"
#include "navigation/StageBar.h"
#include "theme/Theme.h"
#include "theme/ThemeMenu.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

namespace {

// Used both for the buttons' icon size and for drawing the icons, so the two must stay equal to
// avoid scaling.
constexpr int symbolSize = 16;

}  // namespace

HeaderTitle::HeaderTitle(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setFont(Font::serif(16, QFont::DemiBold));
    // Tooltip and accessible name carry the whole title, since the painted text may be cut.
    setToolTip(title_);
    setAccessibleName(title_);
    setMaximumWidth(maximumTitleWidth);
    // Everything else in the row keeps its size; the title gives way first.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTheme(this, [this] { update(); });
}

// Rounded up so that a fraction counts: a title 120.3 wide needs 121, and at 120 its last letter
// would be clipped.
int HeaderTitle::fullWidth() const { return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(title_))); }

QString HeaderTitle::shownText() const {
    // Eliding at the exact width would cut a title that just fits.
    if (fullWidth() <= width()) return title_;
    return fontMetrics().elidedText(title_, Qt::ElideRight, width());
}

// The hint stops at the maximum width, so a long title does not ask for room it may not take.
QSize HeaderTitle::sizeHint() const { return {std::min(fullWidth(), maximumTitleWidth), fontMetrics().height()}; }

// The title can shrink to a lone ellipsis. A title narrower than that, or an empty one, uses its
// own width, so the minimum never exceeds the hint.
QSize HeaderTitle::minimumSizeHint() const {
    return {std::min(fontMetrics().horizontalAdvance(QStringLiteral("…")), sizeHint().width()), fontMetrics().height()};
}

void HeaderTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(currentPalette().ink);
    // The title sits at the row's leading edge and reads in its own script's direction,
    // so a Latin title in a right-to-left window ends in its ellipsis, not starts with it.
    const Qt::Alignment leading = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignAbsolute;
    QTextOption option(leading | Qt::AlignVCenter);
    // The side was already fixed as absolute above, so this direction orders the text without
    // moving it to the other edge.
    option.setTextDirection(title_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(rect()), shownText(), option);
}

ProjectHeader::ProjectHeader(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent)
    : AppHeader(parent), model_(model), book_(book) {
    leading()->setSpacing(10);
    trailing()->setSpacing(10);

    back_ = new StyledButton(ButtonKind::quiet, uiText("Your Library"), this);
    back_->setIconSize(QSize(symbolSize, symbolSize));
    back_->setToolTip(uiText("Back to your library"));
    back_->setAccessibleName(uiText("Your Library"));
    back_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(back_, &StyledButton::clicked, &model_, [this] { model_.selectBook(std::nullopt); });
    leading()->addWidget(back_, 0, Qt::AlignVCenter);

    rule_ = new QWidget(this);
    rule_->setFixedSize(1, 18);
    // A plain widget paints its palette's Window colour only with this set; restyle supplies that
    // colour.
    rule_->setAutoFillBackground(true);
    leading()->addWidget(rule_, 0, Qt::AlignVCenter);

    title_ = new HeaderTitle(QString::fromStdString(book_.title), this);
    leading()->addWidget(title_, 0, Qt::AlignVCenter);

    settings_ = new StyledButton(ButtonKind::quiet, QString(), this);
    settings_->setObjectName(QStringLiteral("quenbar-tour-project-settings"));
    settings_->setIconSize(QSize(symbolSize, symbolSize));
    settings_->setToolTip(uiText("Project settings"));
    settings_->setAccessibleName(uiText("Project settings"));
    settings_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(settings_, &StyledButton::clicked, &model_,
            [this] { model_.setBookForm(LibraryModel::BookForm::settings(book_.id)); });
    leading()->addWidget(settings_, 0, Qt::AlignVCenter);

    actions_ = new QToolButton(this);
    actions_->setAutoRaise(true);
    actions_->setPopupMode(QToolButton::InstantPopup);
    actions_->setToolTip(uiText("Book actions"));
    actions_->setAccessibleName(uiText("Book actions"));
    actions_->setIconSize(QSize(symbolSize, symbolSize));
    // The rule hides the small arrow Qt draws on a button with a menu.
    actions_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"
                                           "QToolButton::menu-indicator { image: none; width: 0; }"));
    actions_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // setMenu does not take ownership, so the button is made the menu's parent to free it.
    auto* menu = new QMenu(actions_);
    BookActions::fill(*menu, model_, book_);
    actions_->setMenu(menu);
    leading()->addWidget(actions_, 0, Qt::AlignVCenter);

    saveStatus_ = new SaveStatusView(false, this);
    // Set by hand once, because the signal reports only later changes.
    saveStatus_->setState(model_.saveState());
    connect(&model_, &LibraryModel::saveStateChanged, saveStatus_,
            [this] { saveStatus_->setState(model_.saveState()); });
    leading()->addWidget(saveStatus_, 0, Qt::AlignVCenter);

    search_ = new StyledButton(ButtonKind::secondary, QString(), this);
    search_->setObjectName(QStringLiteral("search-manuscript"));
    search_->setIconSize(QSize(symbolSize, symbolSize));
    search_->setToolTip(uiText("Search manuscript"));
    search_->setAccessibleName(uiText("Search manuscript"));
    search_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(search_, &StyledButton::clicked, this, &ProjectHeader::openSearch);
    trailing()->addWidget(search_, 0, Qt::AlignVCenter);
    trailing()->addWidget(new ThemeMenu(theme, this), 0, Qt::AlignVCenter);

    placeStageBar();
    // Hooked up last, since restyle touches the buttons and the rule, which must all exist by
    // then.
    followTheme(this, [this] { restyle(); });
}

void ProjectHeader::resizeEvent(QResizeEvent* event) {
    // Uses the new size from the event; a width of exactly wideWidth counts as wide.
    setWide(event->size().width() >= wideWidth);
    AppHeader::resizeEvent(event);
}

void ProjectHeader::setWide(bool wide) {
    // Resize events come in a stream while the window is dragged. Without this check each one
    // would build a new stage bar.
    if (wide_ == wide) return;
    wide_ = wide;
    back_->setText(wide_ ? uiText("Your Library") : QString());
    back_->updateGeometry();
    saveStatus_->setCompact(!wide_);
    // The stage bar fixes its labels when it is made, so the other variant gets a new one.
    placeStageBar();
}

void ProjectHeader::placeStageBar() {
    stageBar_ = new StageBar(wide_, this);
    stageBar_->setObjectName(QStringLiteral("quenbar-tour-workspace-switcher"));
    stageBar_->setLayouts(model_.layouts());
    // A new bar knows nothing of the model, so it gets the layouts and the current stage before it
    // is shown.
    stageBar_->setStage(model_.stage());
    // The lambda keeps its own pointer because stageBar_ moves on to the next bar. With the bar as
    // context, the connection ends when that bar is destroyed.
    connect(&model_, &LibraryModel::stageChanged, stageBar_, [this, bar = stageBar_] { bar->setStage(model_.stage()); });
    connect(stageBar_, &StageBar::selectStage, &model_, [this](quenbar::Stage stage) { model_.selectStage(stage); });
    setCenter(stageBar_);
}

// Icons are drawn in a fixed colour, so each must be made again when the palette changes.
void ProjectHeader::restyle() {
    const Palette& colors = currentPalette();
    const QColor quiet = QuietButtonStyle::look(colors, {}).label;
    back_->setIcon(icons::icon(QStringLiteral("chevron.left"), quiet, symbolSize));
    settings_->setIcon(icons::icon(QStringLiteral("gearshape"), quiet, symbolSize));
    // Search is a secondary button, so its icon follows that button's own label colour, not the
    // quiet one.
    search_->setIcon(icons::icon(QStringLiteral("magnifyingglass"), search_->currentLook().label, symbolSize));
    actions_->setIcon(icons::icon(QStringLiteral("ellipsis.circle"), colors.muted, symbolSize));
    QPalette ruleColors = rule_->palette();
    ruleColors.setColor(QPalette::Window, colors.border);
    rule_->setPalette(ruleColors);
}

// Opens a sheet owned by this header, without using the model's search flag, so nothing has to be
// cleared when it closes.
void ProjectHeader::openSearch() {
    // What the writer typed is written first, so the search sees it; a failed save opens nothing.
    if (!model_.flushPendingSave()) return;
    // A closed sheet may still await deletion, so only a visible one stops a new one from opening.
    if (searchSheet_ && searchSheet_->isVisible()) return;
    // Without a library the sheet would have nothing to search.
    if (!model_.library()) return;
    searchSheet_ = new ManuscriptSearch(model_.library(), book_.id, model_, this);
    searchSheet_->setAttribute(Qt::WA_DeleteOnClose);
    searchSheet_->open();
}
