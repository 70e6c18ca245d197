// The beat sheet: a structure template with a note per beat, and four scene fields
// per chapter, kept in the book's "__beatsheet__" document.

#include "planning/story_trackers.h"

#include "localization/localization.h"
#include "store/queries.h"
#include "shared/text_helpers.h"
#include "planning/tracker_options.h"

namespace quenbar::story_trackers {
namespace {

using json = nlohmann::json;

constexpr const char* document_name = "__beatsheet__";

// The member names of a chapter's stored texts. beat_sheet_view reads the same four names, so a
// change here must be made there too.
const char* field_key(BeatField field) {
    switch (field) {
        case BeatField::goal: return "goal";
        case BeatField::conflict: return "conflict";
        case BeatField::outcome: return "outcome";
        case BeatField::emotionShift: return "emotionShift";
    }
    return "goal";
}

// beat_sheet_view reads this list, field_tones and tracker_options::beat_fields() with one index,
// so the three must keep the same order.
constexpr BeatField fields[] = {BeatField::goal, BeatField::conflict, BeatField::outcome, BeatField::emotionShift};
constexpr Tone field_tones[] = {Tone::info, Tone::danger, Tone::warning, Tone::ai};

const json& member_or_null(const json& object, const std::string& key) {
    // A shared null stands in for a missing member, so lookups can be chained: looking inside the
    // null gives null again. Otherwise the result points into the object, which must outlive it.
    static const json null;
    if (!object.is_object()) return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

const json& chosen_beats(const json& document) {
    static const json none = json::array();
    const auto& templates = tracker_options::templates();
    // template_index answers 0 for an empty list as well, so without this test the subscript below
    // would run past the end.
    if (templates.empty()) return none;
    const auto& beats = member_or_null(templates[template_index(document)], "beats");
    return beats.is_array() ? beats : none;
}

void change(store::Library& library, const std::string& book_id, std::function<void(json&)> edit,
            std::function<void(store::Connection&)> checks = {}) {
    // The members follow TrackerChange's order, where the checks come before the edit, the reverse
    // of this function's parameters.
    change_tracker(library, book_id, {document_name, store::Transaction::Kind::Immediate, std::move(checks),
                                      std::move(edit)});
}

}  // namespace

BeatSheet beat_sheet_view(store::Library& library, const std::string& book_id) {
    // Held for the whole view, so the document and the chapter list describe the same state of the
    // book.
    auto lock = library.lock();
    auto& connection = lock.connection();
    const json document = load_tracker_entry(connection, book_id, document_name);
    BeatSheet sheet;
    const auto& infos = tracker_options::beat_fields();
    for (size_t i = 0; i < 4; ++i) {
        // A field without an info entry still gets its place in the sheet, with an empty label and
        // placeholder.
        const json& info = i < infos.size() ? infos[i] : json();
        sheet.fields.push_back(BeatFieldInfo{.field = fields[i], .label = text_member(info, "label"),
                                             .placeholder = text_member(info, "placeholder"), .tone = field_tones[i]});
    }
    const json& beats_by_chapter = member_or_null(document, "chapterBeats");
    // Rows follow the book's chapters, not the stored texts: a chapter without texts gets an empty
    // row, and texts stored under an id that is not in the list are not shown.
    for (const auto& chapter : store::list_chapter_summaries(connection, book_id)) {
        const json& values = member_or_null(beats_by_chapter, chapter.id);
        BeatChapterRow row{.chapterId = chapter.id, .title = chapter.title,
                           .words = localization::format_count(chapter.wordCount) + "w"};
        row.goal = text_member(values, "goal");
        row.conflict = text_member(values, "conflict");
        row.outcome = text_member(values, "outcome");
        row.emotionShift = text_member(values, "emotionShift");
        // One text with something other than white space is enough to mark the chapter as filled;
        // a text of blanks alone is not.
        for (const auto* text : {&row.goal, &row.conflict, &row.outcome, &row.emotionShift})
            row.filled = row.filled || !text_helpers::trim_white_space(*text).empty();
        sheet.chapters.push_back(std::move(row));
    }
    // Uses the corrected index, so a stored value that is out of range shows the first template as
    // selected, the same one whose beats are listed below.
    const uint32_t chosen = template_index(document);
    const auto& templates = tracker_options::templates();
    for (uint32_t i = 0; i < templates.size(); ++i)
        sheet.templates.push_back(
            BeatTemplateChoice{.index = i, .label = text_member(templates[i], "label"), .selected = i == chosen});
    const json& notes = member_or_null(document, "beatNotes");
    uint32_t number = 0;
    // Notes are looked up by beat title, not by position, so a note shows under any template that
    // has a beat with the same title. Numbering starts at 1.
    for (const auto& beat : chosen_beats(document)) {
        const std::string title = text_member(beat, "title");
        sheet.beats.push_back(BeatRow{.number = localization::format_count(++number), .title = title,
                                      .hint = text_member(beat, "hint"),
                                      .note = notes.is_object() ? text_member(notes, title.c_str()) : ""});
    }
    return sheet;
}

void set_beat_template(store::Library& library, const std::string& book_id, uint32_t index) {
    change(library, book_id, [index](json& document) {
        // An index out of range leaves the document unchanged and so nothing is saved. Notes are
        // not touched by a switch, so those of the former template are still there when the writer
        // goes back.
        if (index < tracker_options::templates().size()) document["templateIdx"] = index;
    });
}

void set_beat_note(store::Library& library, const std::string& book_id, const std::string& beat,
                   const std::string& note) {
    // The title is not checked against the chosen template. An empty note is stored as an empty
    // text and its member stays.
    change(library, book_id, [&](json& document) { object_member(document, "beatNotes")[beat] = note; });
}

void update_beat_sheet(store::Library& library, const std::string& book_id) {
    change(library, book_id, [](json& document) {
        const auto found = document.find("beatNotes");
        // Without stored notes there is nothing to clear, and returning here avoids adding an
        // empty "beatNotes" object, which would count as a change.
        if (found == document.end() || !found->is_object()) return;
        // Clears only the notes whose titles belong to the chosen template; notes under other
        // titles stay. The beats come from the template list, not the document, so erasing during
        // the walk does not disturb it.
        for (const auto& beat : chosen_beats(document)) found->erase(text_member(beat, "title"));
    });
}

void set_chapter_beat(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                      const std::string& text, BeatField field) {
    // Both lambdas capture by reference, which holds because change_tracker runs them before it
    // returns.
    change(
        library, book_id,
        [&](json& document) {
            // Missing levels are created on the way, and only the one field is set, so the
            // chapter's other three texts are kept.
            object_member(object_member(document, "chapterBeats"), chapter_id)[field_key(field)] = text;
        },
        [&](store::Connection& connection) {
            // Runs in the same transaction as the write and before the document is loaded, so
            // texts are not stored under a chapter that is gone or belongs to another book.
            if (!store::chapter_in_book(connection, chapter_id, book_id)) throw CoreError::not_found(store::chapter_gone);
        });
}

}  // namespace quenbar::story_trackers
