/*
 * Fills a side panel with the chapters or story-bible entries of the selected book, narrowed by
 * the search text. The work goes through refresh(), which empties the list, asks the model for the
 * library and book, decides whether the footer shows, and hands the records to fillOutline() or
 * fillBible(). Model signals, typing, a theme change, showing the widget and setPanel() lead
 * there, so no row is ever updated in place. Clicks go the other way, into the model, whose
 * signals can bring refresh() back while a row's own handler is still running.
 */
#include "bible/PlanningDockView.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "library/ChapterListModel.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// Screen ids in the model's form: the footer passes them to showScreen(), and refresh() compares
// them with the current screen, so both uses must keep the same spelling.
constexpr const char* storyBibleScreen = "story-bible:";
constexpr const char* outlineScreen = "outline:board";

QString qs(const std::string& text) { return QString::fromStdString(text); }

// PlainText matters because titles and synopses come from the book: with Qt's automatic format, a
// text holding markup would be rendered instead of shown as written.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    alignToLeadingEdge(label);
    return label;
}

// A chapter of the outline: one borderless button over the whole row, reached with Tab
// and pressed with Space like any other.
class DockChapterRow : public QAbstractButton {
public:
    explicit DockChapterRow(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // At rest the row paints nothing itself; its child labels draw the content, and only focus
        // or a press adds a shape behind them.
        if (!hasFocus() && !isDown()) return;
        const Palette& colors = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.5 pen width. A stroke is centred on its path, so its outer edge
        // lands at 0.75 - 0.75 = 0 and the ring is not clipped by the widget.
        const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        // Focus draws only the ring and a press only the fill, so a focused row that is pressed
        // shows both.
        painter.setPen(hasFocus() ? QPen(colors.accent, 1.5) : QPen(Qt::NoPen));
        painter.setBrush(isDown() ? QBrush(colors.bg) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(shape, 6, 6);
    }
};

}  // namespace

PlanningDockView::PlanningDockView(LibraryModel& model, quenbar::RailPanel panel, QWidget* parent)
    : QWidget(parent), model_(model), panel_(panel) {
    setObjectName("planningDock");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::m));
    column->setSpacing(Space::m);

    searchBox_ = new QFrame(this);
    searchBox_->setObjectName("dockSearch");
    auto* searchRow = new QHBoxLayout(searchBox_);
    searchRow->setContentsMargins(Space::even(Space::s));
    searchRow->setSpacing(7);
    searchIcon_ = new QLabel(searchBox_);
    searchIcon_->setAccessibleName(QString());
    searchRow->addWidget(searchIcon_);
    search_ = new QLineEdit(searchBox_);
    search_->setFrame(false);
    search_->setFont(Type::body());
    searchRow->addWidget(search_, 1);
    // textChanged also fires when code changes the text, which setPanel() relies on when it clears
    // the box.
    connect(search_, &QLineEdit::textChanged, this, &PlanningDockView::refresh);
    column->addWidget(searchBox_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so the word-wrapped labels break to fit and no sideways
    // scrolling is needed.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listPage_ = new QWidget(scroll_);
    listPage_->setAutoFillBackground(false);
    auto* pageColumn = new QVBoxLayout(listPage_);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(5);
    // The message sits in the page's own column and not in list_, so clearing the rows in
    // refresh() leaves it alive.
    empty_ = plainLabel(QString(), Type::body(), currentPalette().muted, listPage_);
    pageColumn->addWidget(empty_);
    list_ = new QVBoxLayout;
    list_->setSpacing(5);
    pageColumn->addLayout(list_);
    // Takes up the spare height, so a short list stays at the top and its rows are not stretched.
    pageColumn->addStretch(1);
    scroll_->setWidget(listPage_);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    divider_ = new QFrame(this);
    divider_->setFrameShape(QFrame::HLine);
    column->addWidget(divider_);
    footer_ = new StyledButton(ButtonKind::quiet, QString(), this);
    // panel_ is read at the moment of the click, so this one connection serves the footer after
    // setPanel() has switched panels.
    connect(footer_, &StyledButton::clicked, this, [this] {
        model_.showScreen(panel_ == quenbar::RailPanel::outline ? outlineScreen : storyBibleScreen);
    });
    column->addWidget(footer_, 0, Qt::AlignLeft);

    // The loop works because these signals share one signature; a signal with other parameters
    // needs a connect of its own.
    for (auto changed : {&LibraryModel::libraryChanged, &LibraryModel::selectedBookIDChanged,
                         &LibraryModel::screenIdChanged})
        connect(&model_, changed, this, &PlanningDockView::refresh);
    connect(&model_.chapterList(), &ChapterListModel::chaptersChanged, this, &PlanningDockView::refresh);
    // Registered once the widgets exist, since both calls touch them. The refresh is needed too:
    // rows take their colours and chevron pixmaps when they are made, so a new theme reaches them
    // only by building them again.
    followTheme(this, [this] {
        restyle();
        refresh();
    });
    // panel_ already holds this value, so setPanel() sees no change, sets the placeholder and
    // footer texts and goes on to the first refresh.
    setPanel(panel);
}

// The rest of the class tests only for outline and treats any other value as the story bible, so a
// panel added here also needs its own branch in setPanel(), refresh() and the footer's click.
bool PlanningDockView::offers(quenbar::RailPanel panel) {
    return panel == quenbar::RailPanel::outline || panel == quenbar::RailPanel::bible;
}

void PlanningDockView::setPanel(quenbar::RailPanel panel) {
    const bool changed = panel != panel_;
    panel_ = panel;
    const bool outline = panel_ == quenbar::RailPanel::outline;
    search_->setPlaceholderText(outline ? uiText("Search chapters…") : uiText("Search entries…"));
    footer_->setText(outline ? uiText("Open outline") : uiText("Open story bible"));
    // panel_ must already be the new one here, because clear() runs refresh() through textChanged;
    // returning then avoids filling the list twice. With "storm" typed, going from outline to
    // bible empties the box and fills once, while setting outline again keeps "storm" and
    // refreshes.
    if (changed && !search_->text().isEmpty()) {
        search_->clear();  // refreshes
        return;
    }
    refresh();
}

// Reads the layout, not the page's children, so rows that refresh() has taken out but Qt has not
// yet deleted are left out. Three chapters make six layout items, a button and a rule each, and
// give three rows.
QList<QWidget*> PlanningDockView::rows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* widget = list_->itemAt(i)->widget(); widget && widget->objectName() != "rowDivider")
            rows << widget;
    return rows;
}

void PlanningDockView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a window restored after being
    // minimised; only a show made by the application reads the list again.
    if (!event->spontaneous()) refresh();
}

void PlanningDockView::refresh() {
    // The layout item is ours to delete after takeAt(), but its widget must wait for the event
    // loop. A click on a row can change the screen or the chapter and so bring us here inside that
    // row's signal; deleting at once would destroy the button, and the id held by its handler,
    // while both are in use.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const auto library = model_.library();
    const auto book = model_.selectedBookID();
    // Both are dereferenced below, so without a library or a selected book the list, the divider
    // and the footer are hidden and nothing is read.
    const bool open = library && book;
    scroll_->setVisible(open);
    const char* target = panel_ == quenbar::RailPanel::outline ? outlineScreen : storyBibleScreen;
    const auto screen = model_.currentScreen();
    // The ids must match whole: in the outline panel the footer hides on "outline:board", while an
    // id that merely begins with "story-bible:" and goes on still leaves the story bible's footer
    // showing.
    const bool footer = open && !(screen && screen->id == target);
    divider_->setVisible(footer);
    footer_->setVisible(footer);
    // Hidden before the read, so a read that throws does not leave the message of an earlier
    // search on screen.
    empty_->hide();
    if (!open) return;
    try {
        if (panel_ == quenbar::RailPanel::outline) fillOutline(library->outlineDockScenes(*book, search_->text().toStdString()));
        else fillBible(library->bibleEntryCards(*book, search_->text().toStdString()));
    } catch (const std::exception&) {
        // A list that cannot be read shows nothing; the search and the footer stay.
    }
}

void PlanningDockView::fillOutline(const quenbar::DockOutline& dock) {
    const Palette& colors = currentPalette();
    empty_->setVisible(dock.empty.has_value());
    if (dock.empty) empty_->setText(qs(*dock.empty));
    for (const auto& row : dock.rows) {
        auto* button = new DockChapterRow(listPage_);
        button->setObjectName("chapterRow");
        // The button has no text of its own, so a screen reader needs this: number "3" and title
        // "Harbour" are read as "3 Harbour".
        button->setAccessibleName(qs(row.number) + " " + qs(row.title));
        // The click comes long after dock is gone, so the handler keeps its own copy of the id.
        const std::string chapterId = row.chapterId;
        connect(button, &QAbstractButton::clicked, this, [this, chapterId] { openChapter(chapterId); });
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(Space::even(Space::s));
        line->setSpacing(Space::s);
        QFont digits = Type::caption();
        digits.setStyleHint(QFont::Monospace);
        auto* number = plainLabel(qs(row.number), digits, colors.muted, button);
        number->setWordWrap(false);
        line->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(plainLabel(qs(row.title), Font::ui14(), colors.ink, button));
        if (row.synopsis) texts->addWidget(plainLabel(qs(*row.synopsis), Type::body(), colors.ink2, button));
        if (row.meta) texts->addWidget(plainLabel(qs(*row.meta), Type::caption(), colors.muted, button));
        // The texts take the spare width, which holds the chevron at the right edge.
        line->addLayout(texts, 1);
        auto* chevron = new QLabel(button);
        chevron->setPixmap(icons::pixmap(QStringLiteral("chevron.right"), colors.muted, 11, devicePixelRatioF()));
        line->addWidget(chevron, 0, Qt::AlignVCenter);
        // Labels would otherwise be what the mouse hits instead of the button. This has to follow
        // the creation of the row's last label, the chevron, because it covers only those that
        // exist now.
        for (auto* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        list_->addWidget(button);
        auto* rule = new QFrame(listPage_);
        rule->setFrameShape(QFrame::HLine);
        // rows() skips widgets by this name, so the two spellings must agree.
        rule->setObjectName("rowDivider");
        QPalette ruleColor = rule->palette();
        ruleColor.setColor(QPalette::WindowText, colors.border);
        rule->setPalette(ruleColor);
        list_->addWidget(rule);
    }
}

// Entries get no rule between them, so here each layout item is one group and one row.
void PlanningDockView::fillBible(const quenbar::DockBible& dock) {
    const Palette& colors = currentPalette();
    empty_->setVisible(dock.empty.has_value());
    if (dock.empty) empty_->setText(qs(*dock.empty));
    for (const auto& row : dock.rows) {
        auto* body = new QWidget;
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(5);
        bodyColumn->addWidget(plainLabel(qs(row.typeLabel), Type::caption(), colors.muted, body));
        if (row.summary) bodyColumn->addWidget(plainLabel(qs(*row.summary), Type::body(), colors.ink, body));
        auto* link = new StyledButton(ButtonKind::quiet, uiText("Open story bible"), body);
        link->setObjectName("openEntry");
        const std::string id = row.id;
        // The entry is chosen before the screen changes, so the story bible opens with it already
        // set.
        connect(link, &StyledButton::clicked, this, [this, id] {
            model_.setPlanningEntry(id);
            model_.showScreen(storyBibleScreen);
        });
        bodyColumn->addWidget(link, 0, Qt::AlignLeft);
        auto* group = new DisclosureGroup(qs(row.name), body, listPage_);
        group->setContentsMargins(Space::sides(0, Space::xs));
        list_->addWidget(group);
    }
}

// The pixmaps, the style sheet and the palettes hold fixed colours taken from the theme, so each
// is made again here when the theme changes.
void PlanningDockView::restyle() {
    const Palette& colors = currentPalette();
    searchIcon_->setPixmap(icons::pixmap(QStringLiteral("magnifyingglass"), colors.muted, 14, devicePixelRatioF()));
    searchBox_->setStyleSheet(QStringLiteral("QFrame#dockSearch { background: %1; border: 1px solid %2; "
                                             "border-radius: 7px; } QLineEdit { background: transparent; color: %3; }")
                                  .arg(colors.surface.name(), colors.borderStrong.name(), colors.ink.name()));
    footer_->setIcon(icons::icon(QStringLiteral("arrow.up.right"), colors.ink2, 12));
    setTextColor(empty_, colors.muted);
    QPalette line = divider_->palette();
    line.setColor(QPalette::WindowText, colors.border);
    divider_->setPalette(line);
}

// The draft screen is shown first and the chapter selected after it. Either call can rebuild the
// list, and chapterId may refer to the clicked row's own copy, which lives on because refresh()
// defers deletion.
void PlanningDockView::openChapter(const std::string& chapterId) {
    model_.showScreen(LibraryModel::draftScreenId);
    model_.selectChapter(chapterId);
}
