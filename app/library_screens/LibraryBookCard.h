#pragma once
// One book in the library grid: cover tile, title, details, where the book
// lives, its backup line, description, hint and last edit. A click opens the
// book; the ellipsis menu and the context menu offer the book's actions.

#include <optional>

#include <QWidget>

#include <quenbar/records.h>

#include "library/LibraryModel.h"

class QLabel;
class QMenu;

// An icon from the symbol table beside a text, in the colour of the text.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, const QString& text, const QFont& font, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QString text() const;
    QString symbol() const { return symbol_; }

private:
    QString symbol_;
    QFont font_;
    QLabel* icon_;
    QLabel* text_;
};

// The backup line of a card.
class BookBackupLabel : public SymbolLabel {
    Q_OBJECT
public:
    BookBackupLabel(const LibraryModel::BookBackupStatus& status, const QFont& font, QWidget* parent = nullptr);
};

// The menu entries of one book, shared with the book workspace's header menu.
// "Export…" joins them with the export sheet it opens.
namespace BookActions {
void fill(QMenu& menu, LibraryModel& model, const quenbar::ProjectSummary& book);
}

class LibraryBookCard : public QWidget {
    Q_OBJECT
public:
    // `onWeb` is absent outside the account's own library.
    LibraryBookCard(LibraryModel& model, const quenbar::BookCard& card, std::optional<bool> onWeb,
                    QWidget* parent = nullptr);

    const quenbar::BookCard& card() const { return card_; }
    bool hovering() const { return hovering_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void open();

    LibraryModel& model_;
    quenbar::BookCard card_;
    std::optional<bool> onWeb_;
    bool hovering_ = false;
};
