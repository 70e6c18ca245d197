/*
 * Lays out the page of one series from a ready-made record: title, links to its books, the
 * continuity button, a section picker and the chosen section. Everything is built once in the
 * constructor and not updated afterwards. Clicks go to the screen, to close the series, start the
 * check or change the section, or to the library model, to open a book or chapter. A new section
 * reaches the user as a whole new view built by the screen, so the choice is read from the screen
 * and not kept here.
 */
#include "series/SeriesPageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/Segmented.h"
#include "library/LibraryModel.h"
#include "series/SeriesLibrary.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The colour is fixed when the label is made; after a theme change the screen builds a new page.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// A borderless button drawn as a link, so a writer sees where a book or chapter opens.
QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Type::body());
    // The style sheet receives the link colour as text at creation, so it does not follow a later
    // palette change by itself.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 0; text-align: left; "
                                         "background: transparent; color: %1; }")
                              .arg(currentPalette().link.name()));
    return button;
}

}  // namespace

SeriesPageView::SeriesPageView(const quenbar::SeriesPage& page, SeriesLibrary& screen, QWidget* parent)
    : QWidget(parent), page_(page), screen_(screen) {
    setObjectName(QStringLiteral("series-page"));
    const Palette& colors = currentPalette();
    // The click handlers below capture this reference by reference. That binds them to the model
    // itself and not to the local name, so they stay valid after the constructor returns.
    LibraryModel& model = screen_.model();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* back = new StyledButton(ButtonKind::secondary, uiText("Back to series"), this);
    back->setObjectName(QStringLiteral("series-back"));
    // Closing replaces this view while its own button is still handling the click; that works
    // because the screen defers the deletion.
    connect(back, &StyledButton::clicked, this, [this] { screen_.closeSeries(); });
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(plainLabel(qs(page_.title), Type::pageTitle(), colors.ink, this));
    // Description and genre line are optional; a missing one adds no row and no spacing.
    if (page_.description) column->addWidget(plainLabel(qs(*page_.description), Type::body(), colors.ink2, this));
    if (page_.genreLine) column->addWidget(plainLabel(qs(*page_.genreLine), Type::body(), colors.ink2, this));

    auto* heading = plainLabel(qs(page_.booksHeading), Type::headline(), colors.ink, this);
    // Where the product tour points at the series' books.
    heading->setObjectName(QStringLiteral("quenbar-tour-series-books"));
    column->addWidget(heading);
    auto* books = new QVBoxLayout;
    books->setSpacing(Space::hairline);
    for (const auto& book : page_.books) {
        auto* open = linkButton(qs(book.title) + separator + qs(book.detail), this);
        open->setObjectName(QStringLiteral("series-page-book"));
        // The id is copied into the handler, so it does not depend on the loop variable.
        connect(open, &QPushButton::clicked, this, [&model, id = book.id] { model.selectBook(id); });
        books->addWidget(open, 0, Qt::AlignLeft);
    }
    column->addLayout(books);

    // The same needs that the screen checks before it opens the sheet: a series id and a library.
    // Without them the button is left out entirely.
    if (screen_.seriesID() && model.library()) {
        continuity_ = new StyledButton(ButtonKind::secondary, uiText("Check series continuity\u2026"), this);
        continuity_->setObjectName(QStringLiteral("series-check-continuity"));
        continuity_->setIcon(icons::icon(QStringLiteral("checkmark.shield"), colors.ink2, 14));
        continuity_->setToolTip(uiText("Compare the story bible and chapter summaries of at least two books."));
        // With fewer than two books the button stays visible but disabled, and its tooltip names
        // the need for two.
        continuity_->setEnabled(page_.books.size() >= 2);
        connect(continuity_, &StyledButton::clicked, this, [this] { screen_.checkContinuity(); });
        column->addWidget(continuity_, 0, Qt::AlignLeft);
    }

    std::vector<Segmented::Item> items;
    // The tab's enum value travels through the picker as an int and is cast back in the select
    // handler.
    for (const auto& label : page_.tabs) items.push_back({static_cast<int>(label.tab), qs(label.label)});
    // The section comes from the screen, so the view built after a switch shows the new choice as
    // selected.
    picker_ = new Segmented(uiText("Series view"), std::move(items), static_cast<int>(screen_.section()), false, 12, 12,
                            5, false, this);
    // Where the product tour points at the shared canon and its check.
    picker_->setObjectName(QStringLiteral("quenbar-tour-series-continuity"));
    // Picking another section makes the screen replace this view, picker included, so nothing in
    // the handler may touch the view after the call.
    connect(picker_, &Segmented::select, this,
            [this](const QVariant& choice) { screen_.setSection(static_cast<quenbar::SeriesPageTab>(choice.toInt())); });
    column->addWidget(picker_, 0, Qt::AlignLeft);
    column->addWidget(sectionView());
}

// Shared by characters, locations and world rules. An entry found in two books becomes one row:
// its name, then two links, each opening its own book. With no entries the given text stands in
// for the rows.
QWidget* SeriesPageView::crossBookList(const std::vector<quenbar::CrossBookEntry>& entries, const QString& emptyText) {
    const Palette& colors = currentPalette();
    LibraryModel& model = screen_.model();
    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Space::s);
    if (entries.empty()) rows->addWidget(plainLabel(emptyText, Type::body(), colors.muted, list));
    for (const auto& entry : entries) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::s);
        auto* name = new QLabel(qs(entry.name), list);
        name->setTextFormat(Qt::PlainText);
        name->setFont(Type::bodyStrong());
        setTextColor(name, colors.ink);
        row->addWidget(name, 0, Qt::AlignVCenter);
        for (const auto& book : entry.books) {
            auto* open = linkButton(qs(book.title), list);
            open->setObjectName(QStringLiteral("series-entry-book"));
            connect(open, &QPushButton::clicked, this, [&model, id = book.id] { model.selectBook(id); });
            row->addWidget(open, 0, Qt::AlignVCenter);
        }
        // Takes up the spare width, so name and links stay together on the left.
        row->addStretch(1);
        rows->addLayout(row);
    }
    return list;
}

QWidget* SeriesPageView::sectionView() {
    const Palette& colors = currentPalette();
    LibraryModel& model = screen_.model();
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("series-section"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // Builds just the chosen section. A tab value without a case here would leave the view empty.
    switch (screen_.section()) {
    case quenbar::SeriesPageTab::characters:
        column->addWidget(crossBookList(page_.characters, uiText("No characters yet across this series.")));
        break;
    // Two lists under their own headings, each with its own empty text: with no locations and
    // three rules, "No locations." stands above three rule rows.
    case quenbar::SeriesPageTab::world:
        column->addWidget(plainLabel(uiText("Locations"), Type::headline(), colors.ink, view));
        column->addWidget(crossBookList(page_.locations, uiText("No locations.")));
        column->addWidget(plainLabel(uiText("World rules"), Type::headline(), colors.ink, view));
        column->addWidget(crossBookList(page_.worldRules, uiText("No world rules.")));
        break;
    case quenbar::SeriesPageTab::timeline:
        if (page_.timeline.empty()) column->addWidget(plainLabel(uiText("No chapters yet."), Type::body(), colors.muted, view));
        for (const auto& row : page_.timeline) {
            auto* open = linkButton(qs(row.title) + separator + qs(row.detail) + separator + qs(row.words), view);
            open->setObjectName(QStringLiteral("series-timeline-row"));
            // Works from the outside in: the row's book, then the draft stage, then the chapter.
            // Both ids are copied, so the handler does not rely on the row.
            connect(open, &QPushButton::clicked, this, [&model, book = row.bookId, chapter = row.chapterId] {
                model.selectBook(book);
                model.selectStage(quenbar::Stage::draft);
                model.selectChapter(chapter);
            });
            column->addWidget(open, 0, Qt::AlignLeft);
        }
        break;
    case quenbar::SeriesPageTab::threads:
        if (page_.threadGroups.empty())
            column->addWidget(plainLabel(uiText("No plot threads tracked yet."), Type::body(), colors.muted, view));
        for (const auto& group : page_.threadGroups) {
            column->addWidget(plainLabel(qs(group.heading), Type::headline(), colors.ink, view));
            // A group without threads still shows its heading, with nothing beneath it.
            for (const auto& thread : group.threads)
                column->addWidget(plainLabel(qs(thread.title) + separator + qs(thread.detail), Type::body(), colors.ink2, view));
        }
        break;
    }
    return view;
}
