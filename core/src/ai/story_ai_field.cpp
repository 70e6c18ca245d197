/*
 * Builds the prompt for one bible field from two kinds of evidence: the entry's own filled fields
 * and manuscript paragraphs that contain its name. bible_field_request first checks that the entry
 * belongs to the book and the field to the entry, then walks the chapters, letting
 * field_source_lines append to one shared list until it is full. The result is only a request;
 * nothing is stored.
 */
#include "ai/story_ai_field.h"

#include "shared/placeholders.h"
#include "store/core_error.h"
#include "shared/text.h"
#include "ai/writing_catalogs.h"

namespace quenbar::story_ai {
namespace {

constexpr std::size_t max_sources = 5;
// Keeps one chapter from filling the list: five sources need at least three chapters, as in 2 + 2
// + 1.
constexpr std::size_t sources_per_chapter = 2;
constexpr std::size_t excerpt_chars = 700;
constexpr std::size_t context_chars = 1600;

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

}  // namespace

// The name must already be lower-cased, since only the paragraph is lowered here. The limit of
// five covers what earlier chapters added to the list, while the limit of two starts afresh with
// each call.
void field_source_lines(const bible::ChapterText& chapter, const std::string& lowered_name,
                        std::vector<std::string>& lines) {
    std::size_t taken = 0;
    for (const auto& paragraph : chapter.paragraphs) {
        if (lines.size() == max_sources || taken == sources_per_chapter) return;
        // This is a plain substring test, so "Ann" also matches a paragraph with "annual".
        if (text::to_lower(paragraph).find(lowered_name) == std::string::npos) continue;
        lines.push_back(chapter.title + ": " + text::first_chars(paragraph, excerpt_chars));
        ++taken;
    }
}

WritingPrompt bible_field_request(store::Library& library, const std::string& book_id, const std::string& entry_id,
                                  const std::string& field_key) {
    const BibleEntry entry = bible::get_entry(library, entry_id);
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The entry was fetched by its id alone, so this query is what ties it to the given book.
    const bool in_book = store::read_one(connection,
                                         "SELECT EXISTS(SELECT 1 FROM story_bible_entry WHERE id=?1 AND project_id=?2)",
                                         {entry_id, book_id}, [](const store::Row& row) { return row.flag(0); })
                             .value_or(false);
    if (!in_book) throw CoreError::refused("This entry belongs to a different book.");

    // Pointers into entry, which must outlive them. The main fields come first, so they win if a
    // key also occurs among the other fields.
    std::vector<const EntryField*> all;
    for (const auto& field : entry.fields) all.push_back(&field);
    for (const auto& field : entry.otherFields) all.push_back(&field);
    const auto chosen = std::find_if(all.begin(), all.end(), [&](const EntryField* f) { return f->info.key == field_key; });
    if (chosen == all.end()) throw CoreError::refused("Choose an existing field.");

    // The chosen field is included too when it has a value, so the model sees its present text.
    std::vector<std::string> context;
    for (const EntryField* field : all)
        if (!field->value.empty()) context.push_back(field->info.label + ": " + field->value);

    const std::string lowered = text::to_lower(entry.name);
    std::vector<std::string> sources;
    for (const auto& chapter : bible::load_chapter_html(connection, book_id, std::nullopt)) {
        if (sources.size() == max_sources) break;
        field_source_lines(chapter, lowered, sources);
    }

    const auto& field = writing_catalogs::writer_actions().at("field");
    // The context is joined before it is cut to 1600 characters, so long early fields push later
    // ones out. With no matching paragraph the sources are an empty string.
    const std::string passage = ai_reports::fill_placeholders(
        writing_catalogs::text(field, "prompt"), {{"kind", entry.typeLabel},
                                                  {"name", entry.name},
                                                  {"field", (*chosen)->info.label},
                                                  {"context", text::first_chars(joined(context), context_chars)},
                                                  {"sources", joined(sources)}});
    return WritingPrompt{writing_catalogs::text(field, "system"), passage, 450, 0.5, false};
}

}  // namespace quenbar::story_ai
