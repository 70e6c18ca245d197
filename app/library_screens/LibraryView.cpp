/*
 * Builds the library home as one scrolled column and rebuilds it from the model when something it
 * shows changes. The constructor makes the parts that stay (the column with its closing stretch,
 * the search field, the getting-started card) and connects the model, account and theme signals to
 * refresh. refresh discards the other parts of the last pass, gets new ones from header,
 * continueRow and grid, and inserts them in order above the stretch. Clicks go to the model or the
 * account, not to the parts. The books sit in a BookGrid, which makes a few cards at once and the
 * rest after its first paint.
 */
#include "library_screens/LibraryView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "library_screens/ContinuityCard.h"
#include "library_screens/EmptyLibraryView.h"
#include "library_screens/GettingStartedCard.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "library_screens/LibraryBookCard.h"
#include "library/LibraryModel.h"
#include "progress/LibraryProgress.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
QString copy(quenbar::CopyKey key) { return qs(quenbar::bindings::copyText(key)); }

// The books of the account's web library, only in the account's own library.
std::optional<std::set<std::string>> webBookIds(const LibraryModel& model) {
    const AccountWorkspace* account = model.accountWorkspace();
    // No value and an empty set differ for grid: with no value the cards get no onWeb at all,
    // while an empty set, as when the account has no summary, gives every card onWeb false.
    if (!account || account->cloud() != &model) return std::nullopt;
    std::set<std::string> ids;
    if (account->summary())
        for (const auto& book : account->summary()->projects) ids.insert(book.id);
    return ids;
}

// What the home shows of the account: where its books live and which need review.
QString accountState(const LibraryModel& model) {
    const AccountWorkspace* account = model.accountWorkspace();
    if (!account) return {};
    // The key is compared as a whole, so anything new the home shows of the account has to be
    // added here or its changes go unnoticed. With web books b1 and b2 and a conflict on b2 it
    // reads "cloud|b1,b2,|b2,|" followed by the status label and, with a summary, the email. The
    // set is sorted, so the same books give the same key in whatever order they arrive.
    QString key = account->usingCloud() ? QStringLiteral("cloud|") : QStringLiteral("device|");
    if (const auto ids = webBookIds(model))
        for (const auto& id : *ids) key += qs(id) + QLatin1Char(',');
    key += QLatin1Char('|');
    for (const auto& entry : account->conflicts()) key += qs(entry.first) + QLatin1Char(',');
    key += QLatin1Char('|') + account->statusLabel();
    if (account->summary()) key += QLatin1Char('|') + qs(account->summary()->email);
    return key;
}


QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    // Headings and counts come from data; as plain text, a "<" in them is shown and not read as
    // markup.
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    return result;
}

// A borderless button drawn as a link in the accent colour.
QPushButton* linkButton(const QString& text, const QFont& font, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(font);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A flat button still keeps the padding of its style; without it the link lines up with the
    // text around it.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; margin: 0; text-align: left; background: transparent; }"));
    return button;
}

// Adaptive columns at least 280 wide, 16 apart; each row as tall as its tallest card.
// Only the cards of the rows the window shows are made before the first frame: two rows
// with the grid, more once its place shows more. The others follow the grid's first
// paint, so a large library opens as quickly as a small one.
class BookGrid : public QWidget {
public:
    static constexpr int minimumColumn = 280;
    static constexpr int spacing = 16;
    // Made with the grid: two rows of three, as the window first shows them.
    static constexpr int firstCards = 6;
    // No card is shorter: its title row alone is 64 high within margins of 16.
    static constexpr int shortestCard = 160;
    using MakeCard = std::function<QWidget*(const quenbar::BookCard&)>;

    // Keeps its own copy of the records: the model's may change before the rest are made.
    BookGrid(std::vector<quenbar::BookCard> records, MakeCard make, QWidget* parent)
        : QWidget(parent), records_(std::move(records)), make_(std::move(make)) {
        layout_ = new QGridLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(spacing);
        // columns_ is still 0 here, so these cards are made but not placed; arrange(1) then places
        // them in one column until the first resizeEvent knows the width.
        addCards(std::min<int>(static_cast<int>(records_.size()), firstCards));
        arrange(1);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // Painting can happen many times before the timer fires, so the flag lets only one be
        // started. Nothing is scheduled when the cards already cover all records.
        if (!restScheduled_ && cards_.size() < static_cast<int>(records_.size())) {
            restScheduled_ = true;
            // A zero timer runs once control is back in the event loop, after this paint. With the
            // grid as its context it is dropped if a refresh deletes the grid first.
            QTimer::singleShot(0, this, [this] { addCards(static_cast<int>(records_.size())); });
        }
        QWidget::paintEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        // n columns need n * 280 + (n - 1) * 16, so adding one spacing to the width makes the
        // division exact: 872 gives 888 / 296 = 3, 871 gives 2. A grid narrower than one column
        // still gets one.
        arrange(std::max(1, (event->size().width() + spacing) / (minimumColumn + spacing)));
        // After arrange, since shownCards multiplies by the new columns_ and addCards places by
        // it.
        addCards(std::min<int>(static_cast<int>(records_.size()), shownCards()));
        QWidget::resizeEvent(event);
    }

private:
    void addCards(int count) {
        // Starts at the cards already made, so the constructor, resizes and the timer may all call
        // this in any order without making a card twice. A count below the present number does
        // nothing.
        for (int i = static_cast<int>(cards_.size()); i < count; ++i) {
            QWidget* card = make_(records_[i]);
            card->setParent(this);
            cards_.append(card);
            // Cards run row by row: with 3 columns, card 4 goes to row 1, column 1. The check also
            // keeps the division from running before the first arrange.
            if (columns_ > 0) layout_->addWidget(card, i / columns_, i % columns_);
        }
    }

    // The cards of every row between the grid's top and the window's bottom, counting
    // rows at the shortest a card can be; one row at least.
    int shownCards() const {
        const int below = window()->height() - mapTo(window(), QPoint()).y();
        // Rounds up, so a row that is only partly visible counts. With 600 below the grid's top,
        // 775 / 176 gives 4 rows, or 12 cards in 3 columns. A grid that starts beneath the
        // window's bottom makes the value negative, and max brings it back to 1.
        const int rows = std::max(1, (below + shortestCard + spacing - 1) / (shortestCard + spacing));
        return rows * columns_;
    }

    void arrange(int columns) {
        // Most resizes leave the column count as it was, and then no card has to move.
        if (columns == columns_) return;
        for (QWidget* card : cards_) layout_->removeWidget(card);
        // Runs over the old columns as well as the new: going from 3 to 2, column 2 must drop back
        // to stretch 0 or it would keep claiming a share of the width while empty.
        for (int c = 0; c < std::max(columns, columns_); ++c) layout_->setColumnStretch(c, c < columns ? 1 : 0);
        columns_ = columns;
        for (int i = 0; i < cards_.size(); ++i) layout_->addWidget(cards_[i], i / columns, i % columns);
    }

    std::vector<quenbar::BookCard> records_;
    MakeCard make_;
    QList<QWidget*> cards_;
    QGridLayout* layout_;
    // 0 means not yet arranged, which is what lets the constructor's arrange(1) past its early
    // return.
    int columns_ = 0;
    // Never reset: records_ does not change after construction, so one late batch completes the
    // grid.
    bool restScheduled_ = false;
};

}  // namespace

LibraryView::LibraryView(LibraryModel& model, QWidget* parent) : QScrollArea(parent), model_(model) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(page);
    // Less the side margins of 40 this leaves the grid at most 1080, which is 1096 / 296 = 3
    // columns.
    columnWidget->setMaximumWidth(1160);
    columnWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addWidget(columnWidget);
    column_ = new QVBoxLayout(columnWidget);
    column_->setContentsMargins(40, 36, 40, 36);
    column_->setSpacing(28);
    // This stretch has to stay the last item: refresh inserts everything at count() - 1, directly
    // before it.
    column_->addStretch(1);
    setWidget(page);

    // The search field lives across reloads so typing keeps its focus.
    search_ = new QLineEdit(columnWidget);
    search_->setObjectName(QStringLiteral("quenbar-tour-search-projects"));
    search_->setPlaceholderText(copy(quenbar::CopyKey::searchProjects));
    search_->setMaximumWidth(320);
    search_->setFont(Type::body());
    // textEdited fires for the user's typing only, so the setText in the queryChanged handler
    // below does not send the query back to the model.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text.toStdString()); });

    gettingStarted_ = new GettingStartedCard(model_, columnWidget);

    // The parts read the model once, when they are built. The check button's text and enabled
    // state, for instance, follow checkingLocalBackups only because its signal leads to a refresh.
    for (auto signal : {&LibraryModel::booksChanged, &LibraryModel::homeChanged,
                        &LibraryModel::checkingLocalBackupsChanged, &LibraryModel::checkedBackupChanged})
        connect(&model_, signal, this, &LibraryView::refresh);
    if (AccountWorkspace* account = model_.accountWorkspace()) {
        // The account changes often while it syncs; the home follows only what it shows.
        auto shown = std::make_shared<QString>(accountState(model_));
        // The last key is held through a shared pointer because a lambda's own copies are const.
        // It is replaced before refresh, so a further changed signal during the rebuild finds it
        // up to date.
        connect(account, &AccountWorkspace::changed, this, [this, shown] {
            if (accountState(model_) == *shown) return;
            *shown = accountState(model_);
            refresh();
        });
    }
    connect(&model_, &LibraryModel::queryChanged, this, [this] {
        // Setting the text moves the cursor to the end, so it is left alone when the field already
        // holds the query, as it does while the user types.
        if (search_->text().toStdString() != model_.query()) search_->setText(qs(model_.query()));
    });
    // A new palette is not enough by itself: some icons are drawn in a fixed colour when their
    // part is made, so the parts are rebuilt too.
    followTheme(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, currentPalette().bg);
        setPalette(colors);
        widget()->setPalette(colors);
        widget()->setAutoFillBackground(true);
        refresh();
    });
}

void LibraryView::refresh() {
    // Parts may be refreshed from one of their own buttons: hide now, delete later.
    for (QWidget* part : parts_) {
        column_->removeWidget(part);
        part->hide();
        part->deleteLater();
    }
    parts_.clear();
    // The search field and the getting-started card are only taken out of the layout, not deleted,
    // so they can be put back at their place among the new parts. On the first pass the search
    // field is not in the layout yet, and removing it does nothing.
    column_->removeWidget(search_);
    search_->hide();
    column_->removeWidget(gettingStarted_);

    const auto& home = model_.home();
    // Everything sits above the closing stretch, at its own height.
    auto add = [this](QWidget* part) {
        parts_.append(part);
        // With only the stretch in the column count() is 1 and the part goes to index 0; the next
        // goes to index 1. Insertion also gives the part, made without a parent, to the column's
        // widget.
        column_->insertWidget(column_->count() - 1, part);
    };
    add(header());
    column_->insertWidget(column_->count() - 1, gettingStarted_);
    // The continuity card stays: above the books while there are some, else below
    // the empty panel.
    if (!model_.books().empty()) add(new ContinuityCard(model_));
    if (home && home->continueWriting) add(continueRow());
    if (home && home->showStats) {
        auto* progress = new LibraryProgress(model_);
        progress->setObjectName(QStringLiteral("quenbar-tour-writing-stats"));
        add(progress);
    }
    if (home && home->showSearch) {
        column_->insertWidget(column_->count() - 1, search_);
        // Needed after the explicit hide above, since a layout does not show a widget that was
        // hidden on purpose.
        search_->show();
    }
    if (home && home->noMatches) {
        auto* noMatches = label(qs(*home->noMatches), Type::body(), nullptr);
        noMatches->setObjectName(QStringLiteral("noMatches"));
        setTextColor(noMatches, currentPalette().muted);
        add(noMatches);
    }
    // Decided by the books and not by the cards: with books but no cards to show, an empty grid
    // follows and the header keeps its buttons.
    if (model_.books().empty()) {
        add(new EmptyLibraryView(model_));
        add(new ContinuityCard(model_));
    } else {
        add(grid());
    }
}

QWidget* LibraryView::header() {
    const Palette& colors = currentPalette();
    const auto& home = model_.home();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::m);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(Space::xs);
    QFont serif = QFont(QStringLiteral("Georgia"));
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(30);
    serif.setWeight(QFont::DemiBold);
    auto* heading = label(home ? qs(home->heading) : uiText("Your Library"), serif, header);
    heading->setObjectName(QStringLiteral("heading"));
    setTextColor(heading, colors.ink);
    titleBlock->addWidget(heading);

    // Read as one element; the separator is not read.
    const AccountWorkspace* account = model_.accountWorkspace();
    // Without an account the books count as being on this computer.
    const QString place = account && account->usingCloud() ? uiText("Quenbar web library") : uiText("On this computer");
    QString where = place, spoken = place;
    if (home && !home->countLine.empty()) {
        where = qs(home->countLine) + QStringLiteral("  ·  ") + place;
        spoken = qs(home->countLine) + QStringLiteral(" ") + place;
    }
    auto* location = label(where, Type::body(), header);
    location->setObjectName(QStringLiteral("location"));
    location->setAccessibleName(spoken);
    setTextColor(location, colors.muted);
    titleBlock->addWidget(location);

    if (!model_.books().empty()) {
        // While a check runs the button stays in place but disabled, so a second check cannot be
        // started from it.
        const bool checking = model_.checkingLocalBackups();
        auto* check = linkButton(checking ? uiText("Checking local backups…") : uiText("Check local backups"),
                                 Type::caption(), header);
        check->setObjectName(QStringLiteral("checkBackups"));
        check->setEnabled(!checking);
        setTextColor(check, colors.accent);
        connect(check, &QPushButton::clicked, this, [this] { model_.checkLocalBackups(); });
        titleBlock->addWidget(check, 0, Qt::AlignLeft);
    }
    row->addLayout(titleBlock);
    row->addStretch();

    if (AccountWorkspace* account = model_.accountWorkspace()) {
        const QString status = account->statusLabel();
        auto* button = new StyledButton(ButtonKind::secondary, status, header);
        // The account screen shows the plan and its billing.
        button->setObjectName(QStringLiteral("quenbar-tour-billing-link"));
        button->setIcon(icons::icon(QStringLiteral("person.crop.circle"), button->currentLook().label, 14));
        // Neither a loaded summary nor a saved session. With a session whose summary is absent the
        // button is still named for the account and not for signing in.
        const bool nobody = !account->summary() && account->savedSession() == AccountWorkspace::SavedSession::none;
        button->setAccessibleName(nobody ? uiText("Sign in") : uiText("Quenbar account"));
        button->setAccessibleDescription(status);
        button->setToolTip(account->summary() ? qs(account->summary()->email) : status);
        // The account is also the context object, so the connection ends with it and the captured
        // pointer is not used afterwards.
        connect(button, &StyledButton::clicked, account, [account] { account->setShowingAccount(true); });
        row->addWidget(button, 0, Qt::AlignBottom);
    }

    if (!model_.books().empty()) {
        auto* newBook = new StyledButton(ButtonKind::secondary, copy(quenbar::CopyKey::newProjectButton), header);
        newBook->setObjectName(QStringLiteral("quenbar-tour-new-project"));
        newBook->setIcon(icons::icon(QStringLiteral("plus"), newBook->currentLook().label, 14));
        connect(newBook, &StyledButton::clicked, this,
                [this] { model_.setBookForm(LibraryModel::BookForm::newBook()); });
        row->addWidget(newBook, 0, Qt::AlignBottom);
        auto* importBook = new StyledButton(ButtonKind::primary, copy(quenbar::CopyKey::importManuscript), header);
        importBook->setObjectName(QStringLiteral("quenbar-tour-import-manuscript"));
        importBook->setIcon(icons::icon(QStringLiteral("square.and.arrow.down"), importBook->currentLook().label, 14));
        connect(importBook, &StyledButton::clicked, this, [this] { model_.setShowImporter(true); });
        row->addWidget(importBook, 0, Qt::AlignBottom);
    }
    return header;
}

QWidget* LibraryView::continueRow() {
    const Palette& colors = currentPalette();
    // Requires a home with a continueWriting prompt; refresh checks both before calling.
    const auto& prompt = *model_.home()->continueWriting;
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("continueWriting"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = label(qs(prompt.label), Type::body(), rowWidget);
    setTextColor(text, colors.ink2);
    row->addWidget(text);
    auto* open = linkButton(qs(prompt.link), Type::body(), rowWidget);
    open->setObjectName(QStringLiteral("quenbar-tour-continue-writing"));
    setTextColor(open, colors.accent);
    // The id is copied into the handler, because prompt only refers into the model's home record,
    // which may be replaced while the button exists.
    connect(open, &QPushButton::clicked, this, [this, id = prompt.bookId] { model_.selectBook(id); });
    row->addWidget(open);
    auto* dismiss = linkButton(QString(), Type::body(), rowWidget);
    dismiss->setObjectName(QStringLiteral("dismissContinue"));
    dismiss->setIcon(icons::icon(QStringLiteral("xmark"), colors.muted, 14));
    // The button shows only an icon, so this name is all a screen reader has to go by.
    dismiss->setAccessibleName(qs(prompt.dismissLabel));
    dismiss->setToolTip(qs(prompt.dismissTooltip));
    connect(dismiss, &QPushButton::clicked, this, [this] { model_.dismissContinueCard(); });
    row->addWidget(dismiss);
    row->addStretch();
    return rowWidget;
}

QWidget* LibraryView::grid() {
    const auto& home = model_.home();
    std::vector<quenbar::BookCard> records = home ? home->cards : std::vector<quenbar::BookCard>{};
    // Taken before records is moved into the grid below; afterwards the vector can no longer be
    // relied on.
    const std::string firstID = records.empty() ? std::string() : records.front().book.id;
    auto* result = new BookGrid(
        std::move(records),
        [this, firstID, web = webBookIds(model_)](const quenbar::BookCard& card) -> QWidget* {
            // Outside the account's own library no card says whether it is on the web.
            const std::optional<bool> onWeb = web ? std::optional<bool>(web->count(card.book.id) > 0) : std::nullopt;
            auto* view = new LibraryBookCard(model_, card, onWeb);
            if (card.book.id == firstID) view->setObjectName(QStringLiteral("quenbar-tour-project-card"));
            return view;
        },
        nullptr);
    result->setObjectName(QStringLiteral("bookGrid"));
    return result;
}
