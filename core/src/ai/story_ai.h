#pragma once
// What the story-bible scan leaves behind for a book and what other features read of it:
// the entity sources (which chapters name each entity, and the quoted facts that came with
// it) and the established-entity list the writer tools build from them.

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "store/connection.h"

namespace quenbar::story_ai {

struct EntitySources {
    std::string name;
    std::string kind;
    // Chapter id to the texts found there: the name as written and the facts' quotes.
    std::map<std::string, std::set<std::string>> chapters;
};

std::string sources_key(const std::string& book_id);

// Keyed by entity key, in byte order; an absent setting is an empty map.
std::map<std::string, EntitySources> load_entity_sources(store::Connection& connection, const std::string& book_id);
// Compact, entities and chapters in byte order, each entity's members as name, kind, chapters.
std::string write_entity_sources(const std::map<std::string, EntitySources>& sources);

// One object per entity that some chapter of the book still confirms, in entity-key order.
nlohmann::json established_entities(store::Connection& connection, const std::string& book_id);

}  // namespace quenbar::story_ai
