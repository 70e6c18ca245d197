/*
 * Holds the story bible's shared work on entries and chapter texts. kTypes gives each type its
 * stored id and fixed wording, and the same id finds the type's fields and defaults in the
 * embedded catalogue. insert_entry lays the given values over those defaults and saves them as
 * JSON; read_entry_row turns a row back into an entry for list_entries and load_entry, and
 * entry_record arranges it by the type's template for display. The database functions work on a
 * connection the caller already has and take no lock themselves.
 */
#include "bible/bible.h"

#include <array>

#include "catalogs.h"
#include "text/document.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::bible {

namespace {

struct TypeTexts {
    EntryType type;
    const char* id;
    const char* label;
    const char* singular;
    const char* title_label;
    const char* new_name;
};

// The id is both the text in the type column and the key into the catalogue. Changing one would
// make saved rows of that type unreadable and cut the type off from its template. The row order is
// the order entry_groups returns.
constexpr std::array<TypeTexts, 5> kTypes{{
    {EntryType::character, "character", "Characters", "Character", "Character", "New Character"},
    {EntryType::location, "location", "Locations", "Location", "Location", "New Location"},
    {EntryType::worldRule, "world_rule", "World Rules", "World rule", "World Rule", "New Rule"},
    {EntryType::plotThread, "plot_thread", "Plot Threads", "Plot thread", "Plot Thread", "New Plot Thread"},
    {EntryType::item, "item", "Items", "Item", "Item", "New Item"},
}};

// A value outside the table falls back to the character row. The reference points into constant
// storage, so the texts taken from it stay valid.
const TypeTexts& texts(EntryType type) {
    for (const auto& row : kTypes)
        if (row.type == type) return row;
    return kTypes[0];
}

// It searches the table that insert_entry writes from, so a stored type reads back as the same
// type.
std::optional<EntryType> entry_type(const std::string& text) {
    for (const auto& row : kTypes)
        if (text == row.id) return row.type;
    return std::nullopt;
}

// The queries below make the same test with substr(name,1,2), so a change to the prefix must be
// made in both places.
bool is_reserved(std::string_view name) { return name.size() >= 2 && name.starts_with("__"); }

// Parsed once; the catalogue is fixed, so a parse failure is a defect of the build.
const nlohmann::json& catalogue() {
    // Unlike the parsing of saved data below, this call throws on malformed text.
    static const nlohmann::json document = nlohmann::json::parse(embedded::bible_fields());
    return document;
}

// The pointer leads into the catalogue's static document and stays valid. It is null when the
// catalogue has no object for the type, which callers must check.
const nlohmann::json* type_object(EntryType type) {
    const auto& document = catalogue();
    const auto found = document.find(texts(type).id);
    return found != document.end() && found->is_object() ? &*found : nullptr;
}

// A missing member and one that is not text both give an empty text.
std::string string_member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

const char* type_id(EntryType type) { return texts(type).id; }

EntryTypeInfo type_info(EntryType type) {
    const TypeTexts& row = texts(type);
    EntryTypeInfo info{.entryType = type,
                       .id = row.id,
                       .label = row.label,
                       .singular = row.singular,
                       .titleLabel = row.title_label,
                       .newName = row.new_name};
    const nlohmann::json* object = type_object(type);
    // Without a template the type still has its fixed texts, just no fields or name placeholder.
    if (!object) return info;
    info.namePlaceholder = string_member(*object, "placeholder");
    const auto fields = object->find("fields");
    if (fields == object->end() || !fields->is_array()) return info;
    for (const auto& field : *fields) {
        // Just a JSON true makes the field multiline; a missing member, the number 1 or the text
        // "true" gives false.
        const auto multiline = field.find("multiline");
        info.fields.push_back(EntryFieldInfo{
            .key = string_member(field, "key"),
            .label = string_member(field, "label"),
            .multiline = multiline != field.end() && multiline->is_boolean() && multiline->get<bool>(),
            .placeholder = string_member(field, "placeholder"),
        });
    }
    return info;
}

std::vector<EntryTypeInfo> entry_groups() {
    std::vector<EntryTypeInfo> groups;
    for (const auto& row : kTypes) groups.push_back(type_info(row.type));
    return groups;
}

// The search covers every type and does not exclude reserved names. Names may repeat within a
// book; ordering by creation time and then id makes the choice among them stable.
std::optional<NamedEntry> load_entry_by_name(store::Connection& connection, const std::string& book_id,
                                             const std::string& name) {
    auto row = store::read_one(
        connection, "SELECT id,data FROM story_bible_entry WHERE project_id=?1 AND name=?2 ORDER BY created_at,id LIMIT 1",
        {book_id, name}, [](const store::Row& r) { return std::pair(r.text(0), r.text(1)); });
    if (!row) return std::nullopt;
    auto data = nlohmann::json::parse(row->second, nullptr, false);
    // Throwing keeps damaged data from passing for an empty entry.
    if (data.is_discarded()) throw CoreError::storage("The saved planning data could not be read.");
    return NamedEntry{row->first, std::move(data)};
}

std::optional<StoredEntry> read_entry_row(const store::Row& row) {
    std::string name = row.text(3);
    const std::string type_text = row.text(2);
    const std::string data_text = row.text(4);
    const auto type = entry_type(type_text);
    if (!type || is_reserved(name)) return std::nullopt;
    auto data = nlohmann::json::parse(data_text, nullptr, false);
    // An entry with unreadable data is still listed under its name, with no field values.
    if (data.is_discarded()) data = nlohmann::json::object();
    return StoredEntry{row.text(0), row.text(1), *type, std::move(name), std::move(data)};
}

std::vector<StoredEntry> list_entries(store::Connection& connection, const std::string& book_id) {
    store::project_summary(connection, book_id);
    // The order follows the stored type text, so "item" comes before "location", unlike the order
    // of kTypes.
    auto rows = store::collect_rows(connection,
                                    "SELECT id,project_id,type,name,data FROM story_bible_entry WHERE project_id=?1 "
                                    "AND substr(name,1,2)!='__' ORDER BY type, name, id",
                                    {book_id}, read_entry_row);
    std::vector<StoredEntry> entries;
    for (auto& row : rows)
        if (row) entries.push_back(std::move(*row));
    return entries;
}

StoredEntry load_entry(store::Connection& connection, const std::string& entry_id) {
    auto row = store::read_one(connection, "SELECT id,project_id,type,name,data FROM story_bible_entry WHERE id=?1",
                               {entry_id}, read_entry_row);
    // The outer optional is empty when no row has the id, the inner one when read_entry_row
    // refused the row; both are reported as gone.
    if (!row || !*row) throw CoreError::not_found(entry_gone);
    return std::move(**row);
}

std::string insert_entry(store::Connection& connection, const std::string& book_id, EntryType type,
                         const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string trimmed(text_helpers::trim_white_space(name));
    if (trimmed.empty()) trimmed = texts(type).new_name;
    // The test comes after trimming, so a name with spaces before its underscores is refused as
    // well.
    if (is_reserved(trimmed)) throw CoreError::refused(reserved_name);
    // The value starts as null, and the first assignment by key turns it into an object. With
    // neither defaults nor pairs it is saved as "null", which entry_record shows as blank fields.
    nlohmann::json data;
    if (const nlohmann::json* object = type_object(type); object && object->contains("defaults"))
        data = object->at("defaults");
    // A pair replaces the default of the same key, and of two pairs with one key the later wins.
    // Values are stored as JSON strings.
    for (const auto& [key, value] : pairs) data[key] = value;
    const std::string id = store::new_id();
    const int64_t now = store::now_ms();
    // Parameter 6 fills both time columns, so a new entry has equal creation and update times.
    store::execute(connection,
                   "INSERT INTO story_bible_entry(id,project_id,type,name,data,created_at,updated_at) "
                   "VALUES (?1,?2,?3,?4,?5,?6,?6)",
                   {id, book_id, std::string(texts(type).id), trimmed, data.dump(), now});
    return id;
}

// Template fields come first in catalogue order, blank where the data lacks them, and the
// remaining keys follow as other fields. With template keys a and b and data holding b and c, a is
// blank, b is filled and c lands in otherFields.
BibleEntry entry_record(const StoredEntry& entry) {
    const EntryTypeInfo info = type_info(entry.type);
    BibleEntry record{.id = entry.id, .entryType = entry.type, .typeLabel = info.titleLabel, .name = entry.name};
    const bool object = entry.data.is_object();
    for (const auto& field : info.fields) {
        std::string value;
        if (object)
            if (const auto found = entry.data.find(field.key); found != entry.data.end()) value = value_text(*found);
        record.fields.push_back(EntryField{.info = field, .value = std::move(value)});
    }
    // Data that is not an object has no keys to add, so the record ends with its blank template
    // fields.
    if (!object) return record;
    for (const auto& [key, value] : entry.data.items()) {
        bool templated = false;
        for (const auto& field : info.fields) templated = templated || field.key == key;
        if (templated) continue;
        // A key outside the template has no wording of its own, so the key serves as its label.
        record.otherFields.push_back(EntryField{
            .info = EntryFieldInfo{.key = key, .label = key, .multiline = true, .placeholder = ""},
            .value = value_text(value)});
    }
    return record;
}

// The book, the type and the name are all tested, so a character of another book or a reserved
// entry counts as missing.
void character_exists(store::Connection& connection, const std::string& book_id, const std::string& entry_id) {
    const auto exists = store::read_one(
        connection,
        "SELECT EXISTS(SELECT 1 FROM story_bible_entry WHERE project_id=?1 AND id=?2 AND type='character' AND "
        "substr(name,1,2)!='__')",
        {book_id, entry_id}, [](const store::Row& row) { return row.flag(0); });
    // EXISTS yields a row holding 0 or 1, so a missing character normally shows as a false value,
    // not as an absent row.
    if (!exists || !*exists) throw CoreError::not_found("That item is no longer on this canvas.");
}

std::vector<ChapterText> load_chapter_html(store::Connection& connection, const std::string& book_id,
                                           const std::optional<LiveChapter>& live) {
    store::project_summary(connection, book_id);
    auto rows = store::collect_rows(connection,
                                    "SELECT id,title,content_html FROM chapter WHERE project_id=?1 ORDER BY position,id",
                                    {book_id}, store::three_texts);
    std::vector<ChapterText> chapters;
    chapters.reserve(rows.size());
    for (const auto& [id, title, html] : rows) {
        // The live chapter replaces just the paragraphs; id, title and position still come from
        // the saved row. A live chapter that is not in this book matches no row and has no effect.
        const bool open = live && live->chapterId == id;
        const auto paragraphs =
            open ? document::paragraph_texts(live->document.blocks) : document::paragraph_texts(document::from_html(html).blocks);
        chapters.push_back(ChapterText{id, title, paragraphs});
    }
    return chapters;
}

std::string value_text(const nlohmann::json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// Values go through value_text, so numbers and nested data can match too. The needle is compared
// as given; one with capitals could miss text that is there.
bool fields_contain(std::string_view needle, const nlohmann::json& fields) {
    if (!fields.is_object()) return false;
    for (const auto& [key, value] : fields.items())
        if (text::to_lower(value_text(value)).find(needle) != std::string::npos) return true;
    return false;
}

std::vector<std::string> alias_pieces(std::string_view aliases) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // For "Al, Bo;" the pieces are "Al", " Bo" trimmed to "Bo", and an empty one at position 7
    // that is dropped. The start then moves to 8, past the size of 7, which ends the loop. An
    // empty text takes one pass and gives nothing.
    while (start <= aliases.size()) {
        size_t end = aliases.find_first_of(",;", start);
        if (end == std::string_view::npos) end = aliases.size();
        const auto piece = text_helpers::trim_white_space(aliases.substr(start, end - start));
        if (!piece.empty()) pieces.emplace_back(piece);
        start = end + 1;
    }
    return pieces;
}

// Aliases stored as a list rather than one text count as none.
std::string aliases_text(const nlohmann::json& data) {
    if (!data.is_object()) return {};
    const auto found = data.find("aliases");
    return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace quenbar::bible
