/*
 * Reads and writes the stored record of which chapters name each entity, and works out which
 * entities the book's present text still supports. load_entity_sources parses the record strictly
 * and reports a malformed part as a damaged value under the book's key, and write_entity_sources
 * turns the same map back into text. established_entities joins the loaded map with the current
 * plain text of the chapters. It only filters what it returns; the stored record is left as it
 * was.
 */
#include "ai/story_ai.h"

#include <algorithm>

#include "text/document.h"
#include "shared/safe_json.h"
#include "store/queries.h"
#include "store/settings.h"
#include "ai/story_ai_damaged.h"

namespace quenbar::story_ai {
namespace {

// Thrown inside the reader, which turns it into the damaged value of its key.
CoreError unreadable_sources() { return CoreError::refused("The source index could not be read."); }


// Strict about the three members it needs and silent about extra ones. A wrong type anywhere
// throws, so an entity is never half read.
EntitySources read_entity(const safe_json::Value& value) {
    if (!value.is_object()) throw unreadable_sources();
    const auto name = value.find("name");
    const auto kind = value.find("kind");
    const auto chapters = value.find("chapters");
    if (name == value.end() || !name->is_string() || kind == value.end() || !kind->is_string() ||
        chapters == value.end() || !chapters->is_object())
        throw unreadable_sources();
    EntitySources entity{name->get<std::string>(), kind->get<std::string>(), {}};
    for (const auto& [chapter_id, texts] : chapters->items()) {
        if (!texts.is_array()) throw unreadable_sources();
        // Indexing creates the chapter's entry even when its array is empty, and the set folds
        // repeated texts into one.
        auto& kept = entity.chapters[chapter_id];
        for (const auto& text : texts) {
            if (!text.is_string()) throw unreadable_sources();
            kept.insert(text.get<std::string>());
        }
    }
    return entity;
}

}  // namespace

std::map<std::string, EntitySources> load_entity_sources(store::Connection& connection, const std::string& book_id) {
    const std::string key = sources_key(book_id);
    const auto stored = store::get_setting(connection, key).value_or("{}");
    const auto value = safe_json::parse_whole(stored);
    if (!value || !value->is_object()) throw DamagedValue(key, unreadable_sources());
    std::map<std::string, EntitySources> sources;
    try {
        for (const auto& [entity_key, entity] : value->items()) sources.emplace(entity_key, read_entity(entity));
    } catch (const DamagedValue&) {
        // This value already carries its key, so it passes through without being wrapped again.
        throw;
    } catch (const CoreError& error) {
        throw DamagedValue(key, error);
    }
    return sources;
}

std::string sources_key(const std::string& book_id) { return "ai.graph.sources:" + book_id; }

std::string write_entity_sources(const std::map<std::string, EntitySources>& sources) {
    auto value = nlohmann::ordered_json::object();
    for (const auto& [key, entity] : sources) {
        auto chapters = nlohmann::ordered_json::object();
        for (const auto& [chapter_id, texts] : entity.chapters) chapters[chapter_id] = texts;
        value[key] = nlohmann::ordered_json{{"name", entity.name}, {"kind", entity.kind}, {"chapters", std::move(chapters)}};
    }
    // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
    // would throw and the record could not be written.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::json established_entities(store::Connection& connection, const std::string& book_id) {
    const auto sources = load_entity_sources(connection, book_id);
    auto list = nlohmann::json::array();
    // Returns before any chapter's HTML is parsed, which is the costly part.
    if (sources.empty()) return list;

    std::map<std::string, std::pair<uint32_t, std::string>> chapters;
    uint32_t number = 0;
    for (const auto& chapter : store::chapter_texts(connection, book_id)) {
        const auto texts = document::paragraph_texts(document::from_html(chapter.content_html).blocks);
        std::string plain;
        // Paragraphs are joined with a newline, so a stored text that runs across two paragraphs
        // matches only if it holds that newline too.
        for (std::size_t i = 0; i < texts.size(); ++i) plain += (i ? "\n" : "") + texts[i];
        chapters.emplace(chapter.id, std::make_pair(number++, std::move(plain)));
    }

    for (const auto& [key, entity] : sources) {
        std::optional<uint32_t> first, last;
        std::set<std::string> facts;
        for (const auto& [chapter_id, texts] : entity.chapters) {
            const auto chapter = chapters.find(chapter_id);
            // The record can name chapters the book no longer has; they count for nothing.
            if (chapter == chapters.end()) continue;
            const auto& [position, plain] = chapter->second;
            // An exact, case-sensitive search. Once the name is gone from a chapter, the facts
            // from that chapter stop counting as well.
            if (plain.find(entity.name) == std::string::npos) continue;
            // The loop runs in chapter-id order, not book order, hence min and max: confirmed
            // positions 7, 2, 5 end as first 2 and last 7. Positions count from 0.
            first = std::min(first.value_or(position), position);
            last = std::max(last.value_or(position), position);
            // The name is stored among the texts, so it is skipped here. A quote confirmed in two
            // chapters adds one to factCount, as facts is a set.
            for (const auto& text : texts)
                if (text != entity.name && plain.find(text) != std::string::npos) facts.insert(text);
        }
        if (!first) continue;
        list.push_back({{"factCount", facts.size()},
                        {"firstChapter", *first},
                        {"kind", entity.kind},
                        {"lastChapter", *last},
                        {"name", entity.name}});
    }
    return list;
}

}  // namespace quenbar::story_ai
