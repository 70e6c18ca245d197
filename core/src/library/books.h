#pragma once
// Books: creating, renaming, setting up and deleting them, and the card the
// library home shows for each.

#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

// From the new-book form: ends of the title trimmed, a target of 80,000 words.
ProjectSummary create_book(Library& library, const NewBook& book);
// From a bare title: inner white space collapsed, no target, language undecided.
ProjectSummary create_project(Library& library, const std::string& title);
void rename_project(Library& library, const std::string& book_id, const std::string& title);
BookSettingsForm book_settings_form(Library& library, const std::string& book_id);
ProjectSummary update_book_settings(Library& library, const std::string& book_id, const BookSettings& settings);
ProjectSummary set_book_language(Library& library, const std::string& book_id, const std::string& language);
// Removes the book, everything that cascades from it, and every per-book setting.
void delete_project(Library& library, const std::string& book_id);
// Take the lock themselves; callers must not hold it.
ProjectSummary project_card(Library& library, const std::string& book_id);
std::vector<ProjectSummary> project_cards(Library& library);

BookCard book_card(const ProjectSummary& book);
// The stored genre text split at commas, pieces trimmed, empty ones dropped.
std::vector<std::string> split_genres(const std::string& genre_text);

}  // namespace quenbar::store
