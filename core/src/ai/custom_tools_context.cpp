// The book material a custom tool reads: the text context an AI tool hands the model, cut
// to fixed budgets, and the snapshot a measurement reads. Both are built fresh each call.

#include "ai/custom_tools.h"

#include "text/document.h"
#include "shared/safe_json.h"
#include "store/queries.h"
#include "ai/story_ai.h"
#include "shared/text_helpers.h"
#include "text/word_break.h"

namespace quenbar::custom_tools {
namespace {

// json(data) embeds the stored text as nested JSON instead of one quoted string, which is what
// lets aliases_of look inside it as an object. SQLite raises an error if the stored text is
// malformed.
constexpr std::string_view bible_rows =
    "SELECT json_object('name',name,'type',type,'data',json(data)) FROM story_bible_entry WHERE project_id=? "
    "ORDER BY name";
constexpr std::string_view outline_rows =
    "SELECT json_object('title',title,'chapterId',chapter_id,'summary',summary,'pov',pov_character,'location',"
    "location) FROM outline_card WHERE project_id=? ORDER BY position";
constexpr std::string_view chapter_rows =
    "SELECT json_object('id',id,'title',title,'order',position,'content',content_html) FROM chapter WHERE "
    "project_id=? ORDER BY position";
// The inner select gathers the positions of the linked chapters, and the outer json() keeps them
// an array rather than a quoted string. Matching project_id on both sides leaves out links to
// chapters of another book. A thread with no links gets an empty array.
constexpr std::string_view thread_rows =
    "SELECT json_object('id',t.id,'title',t.title,'status',t.status,'linkedChapterIndexes',json((SELECT "
    "json_group_array(c.position) FROM chapter_thread_link l JOIN chapter c ON c.id=l.chapter_id WHERE "
    "l.thread_id=t.id AND c.project_id=t.project_id))) FROM plot_thread t WHERE t.project_id=? ORDER BY t.position";

// Upper limits on the chapters listed. A longer book is sampled evenly across its length, not cut
// off after this many.
constexpr std::size_t digest_shown = 24;
constexpr std::size_t index_shown = 240;
// Characters shared out among the digest's chapters: 24 chapters get 500 each, 3 chapters get
// 4,000 each.
constexpr std::size_t digest_budget = 12'000;
constexpr std::size_t bible_cut = 8'000;
constexpr std::size_t entity_cut = 6'000;
constexpr std::size_t outline_cut = 8'000;

// Decodes UTF-8 into code points so that later cuts fall between characters and never inside a
// multi-byte sequence. The loop ends only because next_char moves pos forward.
std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out.push_back(text_helpers::next_char(text, pos));
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) text_helpers::append_utf8(out, c);
    return out;
}

// The limit counts code points, not bytes. A JSON list over the limit is cut wherever the count
// runs out, so the result is prompt text and must not be parsed again.
std::string cut(const std::string& text, std::size_t limit) {
    const auto chars = scalars(text);
    return chars.size() <= limit ? text : utf8(std::u32string_view(chars).substr(0, limit));
}

std::string array_text(std::vector<nlohmann::json> rows) {
    return safe_json::write(nlohmann::json(std::move(rows)));
}

std::string chapter_section(store::Connection& connection, const std::string& book_id, bool digest) {
    const auto chapters = store::chapter_texts(connection, book_id);
    const std::size_t n = chapters.size();
    const std::size_t s = std::min(n, digest ? digest_shown : index_shown);
    std::string section = std::to_string(s) + " of " + std::to_string(n) + " chapters in manuscript order";
    if (s == 0) return section;
    // The early return for an empty book also keeps this division from dividing by zero.
    const std::size_t budget = digest_budget / s;
    const std::size_t half = budget / 2;
    for (std::size_t i = 0; i < s; ++i) {
        // Spreads s picks evenly from the first chapter to the last. With n = 100 and s = 24, i =
        // 1 gives 99 / 23 = 4 and i = 23 gives 99. When every chapter fits, s equals n and k is
        // simply i. A single chapter takes the 0 branch, since s - 1 would be a zero divisor.
        const std::size_t k = s >= 2 ? (n - 1) * i / (s - 1) : 0;
        const auto& chapter = chapters[k];
        const auto texts = document::paragraph_texts(document::from_html(chapter.content_html).blocks);
        std::string text;
        for (std::size_t p = 0; p < texts.size(); ++p) text += (p ? " " : "") + texts[p];
        // Numbered by place in the whole manuscript, so a sampled list shows gaps such as 1, 5, 9.
        // The word count covers the full chapter, even when the digest below shows only part of
        // it.
        section += "\n" + std::to_string(k + 1) + ". " + chapter.title + " (" +
                   std::to_string(word_break::count_words(std::string_view(text))) + " words)";
        if (!digest) continue;
        const auto chars = scalars(text);
        if (chars.size() <= budget) {
            section += "\n" + text;
        } else {
            const std::u32string_view view(chars);
            // Keeps the opening and the ending: with a budget of 500, a chapter of 2,000
            // characters shows its first 250 and last 250. The text is longer than the budget
            // here, so the two halves can't overlap. The marker between them is not counted in the
            // budget.
            section += "\n" + utf8(view.substr(0, half)) + " […] " + utf8(view.substr(chars.size() - half));
        }
    }
    return section;
}

// Only a JSON true switches a section on; a missing member, the string "true" or the number 1
// leaves it off.
bool is_true(const nlohmann::json& context, const char* name) {
    const auto member = context.find(name);
    return member != context.end() && member->is_boolean() && member->get<bool>();
}

// The alias text of a story-bible row, split at commas into trimmed, non-empty names.
nlohmann::json aliases_of(const nlohmann::json& row) {
    auto list = nlohmann::json::array();
    const auto data = row.find("data");
    if (data == row.end() || !data->is_object()) return list;
    const auto aliases = data->find("aliases");
    if (aliases == data->end() || !aliases->is_string()) return list;
    const std::string& text = aliases->get_ref<const std::string&>();
    std::size_t start = 0;
    // The min turns "no more commas" into the end of the text, so the last piece is still taken
    // and start then passes the size, ending the loop. For "Ann, ,Bo" the commas are at 3 and 5:
    // "Ann" is kept, the blank piece is dropped, "Bo" runs to 8, and start becomes 9.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const auto piece = text_helpers::trim_white_space(std::string_view(text).substr(start, comma - start));
        if (!piece.empty()) list.push_back(std::string(piece));
        start = comma + 1;
    }
    return list;
}

}  // namespace

std::vector<nlohmann::json> json_rows(store::Connection& connection, std::string_view query,
                                      const std::string& book_id) {
    return store::collect_rows(connection, store::Cached{query}, {book_id}, [](const store::Row& row) {
        // One row that doesn't parse refuses the whole query, so callers never get a list with
        // rows silently missing.
        auto value = safe_json::parse_whole(row.text(0));
        if (!value) throw CoreError::refused("A project record could not be read.");
        return std::move(*value);
    });
}

std::string run_context(store::Library& library, const std::string& book_id, const std::string& tool_id,
                        const std::string& version) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto book = store::project_summary(connection, book_id);
    const auto tool = find_tool(connection, tool_id, version);
    const auto definition = safe_json::parse_whole(tool.definition);
    if (!definition) throw CoreError::refused("The tool definition could not be read.");
    std::vector<std::string> sections{"NOVEL: " + book.title};
    // A definition without an object under "context" is accepted and yields just the title line;
    // the sections below are all opt-in.
    const auto member = definition->is_object() ? definition->find("context") : definition->end();
    if (member != definition->end() && member->is_object()) {
        const auto& context = *member;
        const auto chapters = context.find("chapters");
        // Any other value, including one that isn't a string, compares unequal and leaves the
        // chapter section out.
        if (chapters != context.end() && (*chapters == "digest" || *chapters == "index"))
            sections.push_back(chapter_section(connection, book_id, *chapters == "digest"));
        if (is_true(context, "storyBible"))
            sections.push_back("STORY BIBLE\n" + cut(array_text(json_rows(connection, bible_rows, book_id)), bible_cut));
        if (is_true(context, "characters"))
            sections.push_back("ESTABLISHED ENTITIES\n" +
                               cut(safe_json::write(story_ai::established_entities(connection, book_id)), entity_cut));
        if (is_true(context, "outline"))
            sections.push_back("OUTLINE\n" + cut(array_text(json_rows(connection, outline_rows, book_id)), outline_cut));
    }
    std::string text;
    for (std::size_t i = 0; i < sections.size(); ++i) text += (i ? "\n\n" : "") + sections[i];
    return text;
}

std::string tool_context(store::Library& library, const std::string& book_id, const std::string& input) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::project_summary(connection, book_id);
    nlohmann::json snapshot = nlohmann::json::object();
    // The chapters go in whole, as HTML, for every input name. Nothing in this snapshot is cut to
    // a budget, because the result has to stay parseable JSON.
    snapshot["chapters"] = json_rows(connection, chapter_rows, book_id);
    if (input == "graph") {
        snapshot["entities"] = story_ai::established_entities(connection, book_id);
    } else if (input == "outline") {
        snapshot["outlineCards"] = json_rows(connection, outline_rows, book_id);
    } else if (input == "threads") {
        snapshot["threads"] = json_rows(connection, thread_rows, book_id);
    } else if (input == "chapters+bible") {
        auto rows = json_rows(connection, bible_rows, book_id);
        for (auto& row : rows) {
            // The aliases must be taken before the erase, since they come from the data member
            // that is dropped. Only names, types and aliases reach the measurement.
            row["aliases"] = aliases_of(row);
            row.erase("data");
        }
        // Plain "chapters" falls through the chain without adding anything, while an unknown name
        // is refused rather than answered with chapters alone.
        snapshot["bibleNames"] = std::move(rows);
    } else if (input != "chapters") {
        throw CoreError::refused("Unknown measurement input.");
    }
    return safe_json::write(snapshot);
}

}  // namespace quenbar::custom_tools
