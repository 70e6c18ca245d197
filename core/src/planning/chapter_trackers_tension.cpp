// The tension arc: a level from 1 to 10 and a note per chapter, in the book's
// "__tension_arc__" document, with its curve, axis and rows.

#include "planning/chapter_trackers.h"

#include <algorithm>

#include "localization/localization.h"
#include "store/queries.h"
#include "planning/story_trackers.h"

namespace quenbar::chapter_trackers {
namespace {

using json = nlohmann::json;

constexpr const char* document_name = "__tension_arc__";

// Unlike the mood intensity, a level outside 1 to 10 is not clamped but read as not set: 0, 11, -2
// and 7.5 all give no level, while 10 is accepted.
std::optional<uint8_t> read_level(const json* point) {
    if (!point) return std::nullopt;
    const auto found = point->find("tension");
    if (found == point->end() || !found->is_number_integer()) return std::nullopt;
    if (!found->is_number_unsigned() && found->get<int64_t>() < 1) return std::nullopt;
    const uint64_t level = found->get<uint64_t>();
    if (level < 1 || level > 10) return std::nullopt;
    return static_cast<uint8_t>(level);
}

}  // namespace

// Each chapter gives one bar and one row whether or not it has a saved point, so both lists follow
// the chapter order. The lock is held throughout, covering the document and the chapter list
// together.
TensionArc tension_arc_view(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const json document = story_trackers::load_tracker_entry(connection, book_id, document_name);
    const auto chapters = store::list_chapter_summaries(connection, book_id);
    TensionArc arc;
    for (const auto& chapter : chapters) {
        const json* point = chapter_element(document, "points", "chapterId", chapter.id);
        const auto level = read_level(point);
        const std::string note = point ? story_trackers::text_member(*point, "note") : std::string();
        const std::string label = level ? localization::format_count(*level) + "/10" : std::string();
        const std::string dot = note.empty() ? "" : " \u00b7 " + note;
        // Level 7 gives a bar of 0.7. A chapter without a level gets a sliver of about 0.033, well
        // under the 0.1 of level 1, so the two cannot be confused.
        TensionBar bar{.chapterId = chapter.id, .fraction = level ? *level / 10.0 : 1.0 / 30.0, .level = level};
        bar.tooltip = level ? chapter.title + ": " + label + (note.empty() ? "" : " \u2014 " + note)
                            : chapter.title + ": not set";
        bar.detail = chapter.title + " \u2014 " + (level ? "Tension " + label : std::string("not set yet")) + dot;
        arc.curve.push_back(std::move(bar));
        arc.rows.push_back(TensionRow{.chapterId = chapter.id,
                                      .number = localization::format_count(chapter.position + 1),
                                      .title = chapter.title,
                                      .words = localization::format_count(chapter.wordCount) + "w", .level = level,
                                      .badge = level ? std::optional(label) : std::nullopt, .note = note});
    }
    // The test is on the number of chapters, not of levels set: two chapters without a level still
    // draw a curve of slivers. The rows stay in either case.
    if (chapters.size() < 2) arc.curve.clear();
    const size_t n = chapters.size();
    // First, middle and last chapter. The middle rounds up for an odd count and takes the lower
    // one for an even count: 7 and 8 chapters both give 4.
    arc.axis = {"Ch." + localization::format_count(1), "Ch." + localization::format_count((n + 1) / 2),
                "Ch." + localization::format_count(n)};
    return arc;
}

// The clamp keeps what is stored inside the range read_level() accepts, so a level set here is not
// read back as missing.
void set_tension(store::Library& library, const std::string& book_id, const std::string& chapter_id, uint8_t level) {
    set_tension_field(library, book_id, chapter_id, "tension", std::clamp<uint8_t>(level, 1, 10));
}

// A note may come before a level: the point is then created with the note alone, and the view
// shows the note beside "not set yet".
void set_tension_note(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                      const std::string& note) {
    set_tension_field(library, book_id, chapter_id, "note", note);
}

// Updates one key of the chapter's point, or appends a point holding just the chapter id and that
// key. The other members of an existing point survive, so setting a level keeps the note and the
// other way round.
void set_tension_field(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                       const std::string& key, const json& value) {
    change_for_chapter(library, book_id, chapter_id, document_name, [&](json& document) {
        auto& points = story_trackers::array_member(document, "points");
        if (json* point = chapter_element(points, "chapterId", chapter_id)) {
            (*point)[key] = value;
            // Returning here keeps the chapter to a single point, as the append below is reached
            // only when none was found.
            return;
        }
        json point{{"chapterId", chapter_id}};
        point[key] = value;
        points.push_back(std::move(point));
    });
}

}  // namespace quenbar::chapter_trackers
