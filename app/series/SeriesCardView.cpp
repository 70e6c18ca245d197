/*
 * Lays out one series as a card: heading, description, figures, a row for each book, and the
 * controls to add a book or delete the series. It is built once from its own copy of the card data
 * and has no refresh, so changed data needs a new card. User actions go to the series screen, or
 * to the library model when a book is opened; the card never edits its copy. Handlers hold the
 * screen and model by reference, so both must outlive the card.
 */
#include "series/SeriesCardView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "series/SeriesBookRow.h"
#include "series/SeriesLibrary.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Theme.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Plain text keeps a title or description that contains tags from being rendered as markup. The
// parent owns the label.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

}  // namespace

SeriesCardView::SeriesCardView(const quenbar::SeriesCard& card, SeriesLibrary& screen, QWidget* parent)
    : QFrame(parent), card_(card) {
    setObjectName(QStringLiteral("series-card"));
    const Palette& colors = currentPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::m));
    column->setSpacing(Space::s);

    auto* top = new QHBoxLayout;
    top->addWidget(plainLabel(qs(card_.title), Type::sectionTitle(), colors.ink, this), 1);
    auto* open = new StyledButton(ButtonKind::quiet, uiText("Series view \u2192"), this);
    open->setObjectName(QStringLiteral("series-open"));
    // The card is the connection's context object, so Qt drops the connection when the card is
    // destroyed and the captured pointer isn't used after that.
    connect(open, &StyledButton::clicked, this, [this, &screen] { screen.openSeries(card_); });
    top->addWidget(open, 0, Qt::AlignVCenter);
    column->addLayout(top);
    // An absent description adds no label at all, so no empty line or extra spacing is left; the
    // note for a series without books works the same way.
    if (card_.description) column->addWidget(plainLabel(qs(*card_.description), Type::body(), colors.ink2, this));
    QStringList stats;
    for (const auto& stat : card_.stats) stats << qs(stat);
    // Figures such as "3 books" and "900 words" become "3 books · 900 words".
    column->addWidget(plainLabel(stats.join(QStringLiteral(" \u00B7 ")), Type::caption(), colors.muted, this));
    if (card_.noBooks) column->addWidget(plainLabel(qs(*card_.noBooks), Type::body(), colors.muted, this));

    LibraryModel& model = screen.model();
    // Signed, so that the position arithmetic below, such as p - 1, stays in int.
    const int count = static_cast<int>(card_.books.size());
    for (int p = 0; p < count; ++p) {
        const quenbar::SeriesBook& book = card_.books[p];
        // With three books, row 0 is marked first and row 2 last, as 2 + 1 equals the count. A
        // single book is both.
        auto* row = new SeriesBookRow(book, p == 0, p + 1 == count,
                                      [this, &screen, p](const QStringList& texts) {
                                          // Here p is the position of the row that was dropped on,
                                          // not of the book being dragged, which is known by its
                                          // id in the texts.
                                          return screen.dropBook(texts, card_, p);
                                      },
                                      this);
        // The id is copied into the handler, so it doesn't depend on the loop's reference.
        connect(row, &SeriesBookRow::openBook, this, [&model, id = book.id] { model.selectBook(id); });
        // Row 0 has its up arrow disabled and the last row its down arrow, so clicks never ask for
        // position -1 or one past the end.
        connect(row, &SeriesBookRow::moveUp, this, [this, &screen, p] { screen.moveBook(card_, p, p - 1); });
        connect(row, &SeriesBookRow::moveDown, this, [this, &screen, p] { screen.moveBook(card_, p, p + 1); });
        connect(row, &SeriesBookRow::remove, this, [this, &screen, id = book.id] {
            // The inner lambda captures by reference, so perform has to run it before returning.
            screen.perform([&](quenbar::bindings::BookLibrary& library) { library.seriesRemoveBook(card_.id, id); });
        });
        rows_.append(row);
        column->addWidget(row);
    }

    auto* bottom = new QHBoxLayout;
    // The button is created only if there are books to add; otherwise the bottom line holds just
    // the delete button.
    if (!card_.canAdd.empty()) {
        add_ = new QToolButton(this);
        add_->setObjectName(QStringLiteral("series-add-book"));
        // The arrow is part of the text because the style sheet below hides Qt's own menu
        // indicator. The accessible name leaves it out, so it isn't read aloud.
        add_->setText(uiText("Add a book to this series") + QStringLiteral(" \u25BE"));
        add_->setAccessibleName(uiText("Add a book to this series"));
        add_->setPopupMode(QToolButton::InstantPopup);
        add_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        add_->setFont(Type::body());
        add_->setStyleSheet(QStringLiteral("QToolButton { padding: 5px 12px; border: 1px solid %1; border-radius: 7px; "
                                           "color: %2; background: transparent; } "
                                           "QToolButton::menu-indicator { image: none; width: 0; }")
                                .arg(colors.borderStrong.name(), colors.ink.name()));
        // setMenu doesn't take ownership, so the button is made the menu's parent to have it
        // deleted along with it.
        auto* menu = new QMenu(add_);
        for (const auto& choice : card_.canAdd) {
            QAction* item = menu->addAction(qs(choice.title));
            connect(item, &QAction::triggered, this, [this, &screen, id = choice.id] {
                screen.perform([&](quenbar::bindings::BookLibrary& library) { library.seriesAddBook(card_.id, id); });
            });
        }
        add_->setMenu(menu);
        bottom->addWidget(add_);
    }
    bottom->addStretch(1);
    auto* remove = new StyledButton(ButtonKind::secondary, qs(card_.deleteLabel), this);
    remove->setObjectName(QStringLiteral("series-delete"));
    // Goes through the screen's confirmation instead of deleting straight away, unlike removing a
    // book above.
    connect(remove, &StyledButton::clicked, this, [this, &screen] { screen.confirmDelete(card_); });
    bottom->addWidget(remove);
    column->addLayout(bottom);
}

// Draws the card's box in place of QFrame's own painting. The palette is read at each paint, so
// the box picks up changed colours at the next repaint, while the constructor read its colours
// once.
void SeriesCardView::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel inside the edge keeps the 1-pixel border whole: on a card 200 wide the path
    // runs from 0.5 to 199.5, and the stroke covers 0 to 1 and 199 to 200 instead of being cut in
    // half.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(box, colors.surface);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(box);
}
