#pragma once
// A chapter's research links: one JSON array in the chapter's row, read into the
// records the draft's side panel shows.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

// One stored element as a link; none for an element that is not an object.
std::optional<ResearchLink> research_link(const nlohmann::json& element);

// The links of a stored `research_links` value in stored order. Text that is not a
// JSON array reads as no links; elements that are not objects are skipped.
std::vector<ResearchLink> read_research_links(const std::string& stored);

// The address as it is stored: as typed when it starts with "http", else with
// "https://" in front; none when that is no valid absolute URL.
std::optional<std::string> accepted_address(const std::string& trimmed_url);

// Appends a link with an address, a note or both; returns the chapter's links.
std::vector<ResearchLink> add_research_link(Library& library, const std::string& chapter_id, const std::string& url,
                                            const std::string& note);

// Drops every link with this id; returns the chapter's links.
std::vector<ResearchLink> remove_research_link(Library& library, const std::string& chapter_id,
                                               const std::string& link_id);

}  // namespace quenbar::store
