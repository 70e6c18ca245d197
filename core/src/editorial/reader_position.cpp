// Where the editor stopped reading a client manuscript: one setting per book, valid
// only for the client version it was stored in.
#include <cmath>

#include <nlohmann/json.hpp>

#include "editorial/manuscript.h"
#include "editorial/reader_view.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::editorial::reader {
namespace {

// Saves and restores a book's reading position as a JSON setting under a key built from the book
// id. Saving stamps the position with the revision current at that moment. Loading hands it back
// only while that revision is still current and the chapter still belongs to the book. Each side
// does its work under one library lock, so the revision and the setting are looked at together.
std::string position_key(const std::string& book_id) { return "editorial_reading:" + book_id; }

}  // namespace

std::optional<ReadingPosition> reading_state(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const uint32_t revision = manuscript::current_revision(connection, book_id);
    const auto stored = store::get_setting(connection, position_key(book_id));
    if (!stored) return std::nullopt;
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // a damaged setting reads as no position.
    const auto value = nlohmann::json::parse(*stored, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    const auto chapter = value.find("chapterId");
    const auto seen = value.find("revision");
    if (chapter == value.end() || !chapter->is_string()) return std::nullopt;
    // A position from before the latest client version points into text that changed.
    if (seen == value.end() || !seen->is_number_integer() || seen->get<int64_t>() < 0 ||
        seen->get<uint64_t>() != revision)
        return std::nullopt;
    const std::string chapter_id = chapter->get<std::string>();
    if (!store::chapter_in_book(connection, chapter_id, book_id)) return std::nullopt;
    // A missing or non-numeric top does not void the position: the chapter is still returned, with
    // 0.
    const auto top = value.find("top");
    return ReadingPosition{chapter_id, top != value.end() && top->is_number() ? top->get<double>() : 0.0};
}

void set_reading_position(store::Library& library, const std::string& book_id, const ReadingPosition& position) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const uint32_t revision = manuscript::current_revision(connection, book_id);
    if (!store::chapter_in_book(connection, position.chapterId, book_id))
        throw CoreError::refused("Chapter not found in this manuscript.");
    // JSON has no NaN or infinity, and the library would write null for them. These and negatives
    // become 0: -12.5 is stored as 0, 340.5 as it is.
    const double top = std::isfinite(position.top) && position.top > 0 ? position.top : 0.0;
    const nlohmann::json value{{"chapterId", position.chapterId}, {"revision", revision}, {"top", top}};
    store::set_setting(connection, position_key(book_id), value.dump());
}

}  // namespace quenbar::editorial::reader
