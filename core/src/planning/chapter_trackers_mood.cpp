// The mood board: a mood, an intensity and a note per chapter, in the book's
// "__moodtracker__" document, with the arc, rows and guide built from it.

#include "planning/chapter_trackers.h"

#include <algorithm>
#include <array>

#include "localization/localization.h"
#include "store/queries.h"
#include "planning/story_trackers.h"
#include "planning/tracker_options.h"

namespace quenbar::chapter_trackers {
namespace {

using json = nlohmann::json;

// Both the view and the edits below address the document by this name, so changing it would cut
// the code off from moods already saved.
constexpr const char* document_name = "__moodtracker__";

struct MoodRowInfo {
    Mood mood;
    const char* key;
    Tone tone;
};

// row_of() reads this table by enum value minus one, so the rows must stand in the order of the
// Mood values, which have to start at 1. The view's count array has the same 12 slots and the same
// indexing. A new mood needs a row at its own position here and a wider count array there.
constexpr std::array<MoodRowInfo, 12> moods{{
    {Mood::hopeful, "hopeful", Tone::info},
    {Mood::tense, "tense", Tone::warning},
    {Mood::melancholic, "melancholic", Tone::info},
    {Mood::joyful, "joyful", Tone::warning},
    {Mood::fearful, "fearful", Tone::ai},
    {Mood::angry, "angry", Tone::danger},
    {Mood::mysterious, "mysterious", Tone::ai},
    {Mood::romantic, "romantic", Tone::ai},
    {Mood::action, "action", Tone::success},
    {Mood::contemplative, "contemplative", Tone::muted},
    {Mood::dark, "dark", Tone::ink2},
    {Mood::humorous, "humorous", Tone::success},
}};

const MoodRowInfo& row_of(Mood mood) { return moods[static_cast<size_t>(mood) - 1]; }

// Matches the stored text against the table's keys exactly. A missing element, an unknown key or
// different casing gives no mood, and the view then treats the chapter as unset.
std::optional<Mood> read_mood(const json* element) {
    if (!element) return std::nullopt;
    const std::string key = story_trackers::text_member(*element, "mood");
    for (const auto& row : moods)
        if (key == row.key) return row.mood;
    return std::nullopt;
}

// A missing element, a missing value, a non-integer or a negative number reads as the middle value
// 5; other integers are pulled into 1 to 10. So -3 gives 5, 0 gives 1 and 14 gives 10.
uint8_t read_intensity(const json* element) {
    if (!element) return 5;
    const auto found = element->find("intensity");
    if (found == element->end() || !found->is_number_integer()) return 5;
    // Negative numbers must be caught before the unsigned read below, where they would wrap to a
    // huge value and be clamped to 10.
    if (!found->is_number_unsigned() && found->get<int64_t>() < 0) return 5;
    return static_cast<uint8_t>(std::clamp<uint64_t>(found->get<uint64_t>(), 1, 10));
}

// Edits of a chapter that has no element leave the document alone.
void change_element(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                    std::function<void(json&)> edit) {
    change_for_chapter(library, book_id, chapter_id, document_name, [&](json& document) {
        auto& chapters = story_trackers::array_member(document, "chapters");
        if (json* element = chapter_element(chapters, "id", chapter_id)) edit(*element);
    });
}

}  // namespace

// The label and emoji come from the catalogue entry under the mood's key, the tone from the table
// above. A key the catalogue lacks is read as an empty object, so both lookups still run on an
// object.
MoodInfo mood_config(Mood mood) {
    const auto& row = row_of(mood);
    const auto& config = tracker_options::mood_config();
    const auto found = config.find(row.key);
    const json entry = found == config.end() ? json::object() : *found;
    return MoodInfo{.mood = mood, .label = story_trackers::text_member(entry, "label"),
                    .emoji = story_trackers::text_member(entry, "emoji"), .tone = row.tone};
}

void set_mood_key(Mood mood, json& record) {
    if (record.is_null()) record = json::object();
    // A json value that is neither null nor an object throws on assignment by key, so other types
    // are turned away before the write.
    if (!record.is_object()) story_trackers::refuse_unreadable();
    record["mood"] = row_of(mood).key;
}

// Walks the book's chapters rather than the saved elements: a chapter without an element still
// gets a row, and an element whose chapter is gone is not shown. The lock is held until the
// return, so the document and the chapter list are read under one hold.
MoodBoard mood_view(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const json document = story_trackers::load_tracker_entry(connection, book_id, document_name);
    MoodBoard board;
    std::array<size_t, 12> counts{};
    size_t with_mood = 0;
    for (const auto& chapter : store::list_chapter_summaries(connection, book_id)) {
        const json* element = chapter_element(document, "chapters", "id", chapter.id);
        const auto mood = read_mood(element);
        const uint8_t intensity = read_intensity(element);
        const std::string note = element ? story_trackers::text_member(*element, "moodNote") : std::string();
        const std::string level = localization::format_count(intensity) + "/10";
        MoodRow row{.chapterId = chapter.id, .title = chapter.title,
                    .words = localization::format_count(chapter.wordCount) + "w", .mood = mood,
                    .intensity = intensity, .note = note};
        // A chapter without a mood keeps this small fixed height, so its bar stays visible in the
        // arc.
        MoodBar bar{.chapterId = chapter.id, .fraction = 0.125, .mood = mood};
        if (mood) {
            const MoodInfo info = mood_config(*mood);
            ++with_mood;
            ++counts[static_cast<size_t>(*mood) - 1];
            row.badge = info.emoji + " " + info.label + " \u00b7 " + level;
            bar.tooltip = chapter.title + ": " + info.label + " (" + level + ")";
            bar.detail = chapter.title + " \u2014 " + info.emoji + " " + info.label + " (" + level + ")" +
                         (note.empty() ? "" : " \u00b7 " + note);
            // The floor matters only for intensity 1, where 0.1 is raised to 0.125; intensity 2
            // already gives 0.2.
            bar.fraction = std::max(intensity / 10.0, 0.125);
        } else {
            bar.tooltip = chapter.title + ": no mood set";
        }
        board.rows.push_back(std::move(row));
        board.arc.push_back(std::move(bar));
    }
    // The arc needs at least two chapters with a mood to show a course. The rows are kept either
    // way.
    if (with_mood < 2) board.arc.clear();
    board.hasMoods = with_mood > 0;
    // The guide and the mood choices follow the table's order, and a mood no chapter uses gets no
    // count label.
    for (const auto& row : moods) {
        const size_t count = counts[static_cast<size_t>(row.mood) - 1];
        board.guide.push_back(MoodGuideItem{
            .mood = row.mood,
            .countLabel = count ? std::optional(localization::format_count(count) + "\u00d7") : std::nullopt});
        board.moods.push_back(mood_config(row.mood));
    }
    return board;
}

void set_mood(store::Library& library, const std::string& book_id, const std::string& chapter_id, Mood mood) {
    change_for_chapter(library, book_id, chapter_id, document_name, [&](json& document) {
        auto& chapters = story_trackers::array_member(document, "chapters");
        // A chapter that already has an element changes only its mood and keeps its intensity and
        // note. Otherwise a new element starts at intensity 5 with an empty note, the same 5 that
        // read_intensity() falls back to.
        if (json* element = chapter_element(chapters, "id", chapter_id)) return set_mood_key(mood, *element);
        json element{{"id", chapter_id}, {"intensity", 5}, {"moodNote", ""}};
        set_mood_key(mood, element);
        chapters.push_back(std::move(element));
    });
}

void set_mood_intensity(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                        uint8_t level) {
    // Clamped before saving, so 0 is stored as 1 and 200 as 10.
    const uint8_t clamped = std::clamp<uint8_t>(level, 1, 10);
    change_element(library, book_id, chapter_id, [&](json& element) { element["intensity"] = clamped; });
}

void set_mood_note(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                   const std::string& note) {
    change_element(library, book_id, chapter_id, [&](json& element) { element["moodNote"] = note; });
}

void clear_mood(store::Library& library, const std::string& book_id) {
    // Replacing the whole list drops intensities and notes along with the moods, while other
    // members of the document stay. No chapter is involved, so this goes straight to
    // change_tracker() instead of change_for_chapter().
    story_trackers::change_tracker(library, book_id,
                                   {document_name, store::Transaction::Kind::Immediate, {},
                                    [](json& document) { document["chapters"] = json::array(); }});
}

}  // namespace quenbar::chapter_trackers
