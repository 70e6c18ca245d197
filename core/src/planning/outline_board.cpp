/*
 * Carries out the outline board's changes to scene cards and builds the board itself. Each
 * operation holds the library lock for its whole run, and adding, editing and moving also wrap
 * their reads and writes in one transaction that is committed last. An edit is first turned into a
 * column and a value, then written by one shared UPDATE. Moving a card rewrites the card positions
 * and then derives the chapter order from them, so the two follow each other.
 */
#include "planning/outline_board.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "localization/localization.h"
#include "planning/outline.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/save.h"
#include "shared/text_helpers.h"

namespace quenbar::outline {
namespace {

std::string trimmed(const std::string& text) {
    return std::string(text_helpers::trim_white_space(text));
}

// Blank input becomes NULL, so clearing a field in the board removes its value instead of storing
// an empty text.
std::optional<std::string> trimmed_or_null(const std::string& text) {
    auto value = trimmed(text);
    if (value.empty()) return std::nullopt;
    return value;
}

// The board's words stay English; only the count takes the interface language's digits.
std::string plural(size_t count, const char* noun) {
    return localization::format_count(count) + " " + noun + (count == 1 ? "" : "s");
}

// Tags are compared exactly after trimming, and the first of equal ones keeps its place: " war",
// "war", "War" and "" leave "war" and "War".
std::vector<std::string> kept_tags(const std::vector<std::string>& tags) {
    std::vector<std::string> kept;
    for (const auto& tag : tags) {
        auto value = trimmed(tag);
        if (value.empty() || std::find(kept.begin(), kept.end(), value) != kept.end()) continue;
        kept.push_back(std::move(value));
    }
    return kept;
}

std::optional<std::string> card_book(store::Connection& connection, const std::string& card_id) {
    return store::read_one(connection, store::Cached{"SELECT project_id FROM outline_card WHERE id=?1"}, {card_id},
                           store::text_column);
}

// The column name is pasted into the SQL text, so it must come from the fixed literals in
// column_value; the writer's input travels only in the bound value.
struct ColumnValue {
    const char* column;
    store::Param value;
};

// Picks the column by the type of the edit. Linking a chapter also writes to the database here, so
// the call belongs inside the transaction that stores the returned value.
ColumnValue column_value(store::Connection& connection, const OutlineCard& card, const CardEdit& edit) {
    return std::visit(
        [&](const auto& change) -> ColumnValue {
            using Case = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Case, CardEdit::title>) {
                auto title = trimmed(change.title);
                // A card always needs a title, so a blank one keeps the old title rather than
                // failing the edit.
                return {"title", title.empty() ? card.title : title};
            } else if constexpr (std::is_same_v<Case, CardEdit::summary>) {
                // Trimming only decides whether the summary is blank; a summary with text is
                // stored with its outer spaces and line breaks intact.
                if (trimmed(change.summary).empty()) return {"summary", std::nullopt};
                return {"summary", change.summary};
            } else if constexpr (std::is_same_v<Case, CardEdit::pov>) {
                return {"pov_character", trimmed_or_null(change.pov)};
            } else if constexpr (std::is_same_v<Case, CardEdit::location>) {
                return {"location", trimmed_or_null(change.location)};
            } else if constexpr (std::is_same_v<Case, CardEdit::tags>) {
                return {"tags", tags_json(kept_tags(change.tags))};
            } else if constexpr (std::is_same_v<Case, CardEdit::storyDate>) {
                return {"story_date", trimmed_or_null(change.date)};
            } else {
                // Every other edit was handled above, so this branch is the chapter link; an
                // absent chapter id unlinks the card.
                if (!change.chapterId) return {"chapter_id", std::nullopt};
                // The chapter must belong to the card's own book, or the card would point into
                // another one.
                const auto book = card_book(connection, card.id);
                if (!book || !store::chapter_in_book(connection, *change.chapterId, *book))
                    throw CoreError::not_found(store::chapter_gone);
                // The link moves here from whichever card held the chapter.
                store::execute(connection, "UPDATE outline_card SET chapter_id=NULL WHERE chapter_id=?1",
                               {*change.chapterId});
                return {"chapter_id", *change.chapterId};
            }
        },
        edit.value);
}

}  // namespace

OutlineCard add_card(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    store::project_summary(connection, book_id);
    // The title number comes from the count of cards, not from their positions: with four cards in
    // the book the new one is called "Scene 5".
    const auto n = store::read_one(connection, "SELECT COUNT(*)+1 FROM outline_card WHERE project_id=?1", {book_id},
                                   [](const store::Row& row) { return row.integer(0); });
    const auto id = insert_card(connection, book_id, std::nullopt, "Scene " + std::to_string(n.value_or(1)));
    // Read back so that the caller also gets the position and the columns the insert left to their
    // defaults.
    auto card = load_card(connection, id);
    transaction.commit();
    return card;
}

void delete_card(store::Library& library, const std::string& card_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The result is dropped on purpose: a DELETE that matches no row succeeds, so this read is
    // what reports a missing card.
    load_card(connection, card_id);
    store::execute(connection, "DELETE FROM outline_card WHERE id=?1", {card_id});
}

OutlineCard edit_card(store::Library& library, const std::string& card_id, const CardEdit& edit) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const auto card = load_card(connection, card_id);
    const auto change = column_value(connection, card, edit);
    // ?1 is the card and ?2 the new value. The chapter's old link was already cleared by
    // column_value, and both writes are committed together.
    store::execute(connection, std::string("UPDATE outline_card SET ") + change.column + "=?2 WHERE id=?1",
                   {card_id, change.value});
    auto changed = load_card(connection, card_id);
    transaction.commit();
    return changed;
}

// Reorders the cards in memory, then stores the whole order again instead of shifting single
// positions.
void move_card(store::Library& library, const std::string& card_id, uint32_t position) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const auto book = card_book(connection, card_id);
    if (!book) throw CoreError::not_found(card_gone);
    auto cards = list_cards(connection, *book);
    // The search can't miss: card_book has just found this card in the same book, under the same
    // lock and transaction.
    const auto moved = std::find_if(cards.begin(), cards.end(), [&](const auto& card) { return card.id == card_id; });
    OutlineCard card = std::move(*moved);
    cards.erase(moved);
    // The position counts in the list without the moved card. Moving A to 1 in A B C gives B A C;
    // with five cards, position 9 is cut to 4, the last place.
    const size_t index = std::min<size_t>(position, cards.size());
    cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(index), std::move(card));

    std::vector<std::string> linked;
    for (size_t i = 0; i < cards.size(); ++i) {
        // Positions are written as 0, 1, 2 and so on, which also closes gaps left by deleted
        // cards.
        store::execute(connection, store::Cached{"UPDATE outline_card SET position=?2 WHERE id=?1"},
                       {cards[i].id, static_cast<int64_t>(i)});
        if (cards[i].chapterId) linked.push_back(*cards[i].chapterId);
    }
    std::vector<std::string> chapters;
    for (const auto& chapter : store::list_chapter_summaries(connection, *book)) chapters.push_back(chapter.id);
    // Only the slots of linked chapters are dealt out anew. The links were collected in the new
    // card order above, so this has to come after the loop.
    store::renumber_chapters(connection, chapter_order_after_move(chapters, linked));
    store::touch_project(connection, *book, store::now_ms());
    transaction.commit();
}

OutlineBoard outline_view(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    OutlineBoard board;
    std::vector<OutlineCard> cards;
    try {
        // A missing book arrives here as NotFound and ends as an empty board; other errors go on
        // to the caller.
        cards = list_cards(connection, book_id);
    } catch (const CoreError& error) {
        if (error.kind() != CoreError::Kind::NotFound) throw;
        board.summary = "0 scenes · Drag to reorder · Click any field to edit";
        return board;
    }
    const auto chapters = store::list_chapter_summaries(connection, book_id);
    board.summary = plural(cards.size(), "scene") + " · Drag to reorder · Click any field to edit";
    for (size_t i = 0; i < cards.size(); ++i) {
        // The label counts places on the board from 1 and is independent of the card's own title,
        // so a card titled "Scene 5" can stand under "Scene 2".
        BoardCard item{.card = std::move(cards[i]), .sceneLabel = "Scene " + localization::format_count(i + 1)};
        if (item.card.chapterId)
            for (const auto& chapter : chapters)
                if (chapter.id == *item.card.chapterId) item.chapterTitle = chapter.title;
        board.cards.push_back(std::move(item));
    }
    // Chapters already linked to a card are offered too; choosing one moves its link, as
    // column_value does.
    for (const auto& chapter : chapters) board.linkChoices.push_back({.chapterId = chapter.id, .title = chapter.title});
    return board;
}

}  // namespace quenbar::outline
