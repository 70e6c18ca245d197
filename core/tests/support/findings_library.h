/*
 * Takes a two-chapter book into an EditorialLibrary, then lets a test plant findings, overwrite
 * their columns and read them back. Writes run on the library's locked connection, while reads go
 * through lib.sql and come back as text. The members initialise in declaration order, so the book
 * exists before its chapter ids are looked up.
 */
#pragma once
// A client manuscript with two chapters and findings stored straight into it, for
// the tests of the findings queue and the editor's decisions.

#include <string>
#include <vector>

#include "editorial/findings.h"
#include "editorial/revisions.h"
#include "store/connection.h"
#include "support/editorial_library.h"

namespace quenbar::testing {

struct FindingsLibrary {
    EditorialLibrary lib;
    std::string book = lib.take_in(
        "Queue", paragraphs_chapters({{"One", {"The colour grey. The colour grey again."}}, {"Two", {"A red door."}}}));
    // Has to stay below book, since the ids are read from the rows that take_in stores.
    std::string one = chapter_id(0);
    std::string two = chapter_id(1);

    // The query has no book filter, so the position counts over every chapter in the library.
    std::string chapter_id(int position) const {
        return lib.sql("SELECT id FROM chapter ORDER BY position LIMIT 1 OFFSET " + std::to_string(position))
            .substr(0, 36);
    }
    Evidence in_one(std::string quote) const { return Evidence{one, "One", std::move(quote), std::nullopt}; }
    Evidence in_two(std::string quote) const { return Evidence{two, "Two", std::move(quote), std::nullopt}; }

    std::string add(const std::string& key, const std::string& title, const std::string& category, Severity severity,
                    std::vector<Evidence> evidence, const std::string& action = "source_ai",
                    const std::string& actor = "preflight") {
        auto lock = lib.library->lock();
        return editorial::findings::insert_finding(lock.connection(), book, key, title, "About " + title, category,
                                                   severity, evidence, "Consider it.", 1,
                                                   editorial::findings::history_event(actor, action));
    }
    // The assignments are pasted in as SQL, for example "updated_at=5", so text values bring their
    // own quotes; just the id is bound.
    void set(const std::string& id, const std::string& assignments) {
        auto lock = lib.library->lock();
        store::execute(lock.connection(), "UPDATE editorial_finding SET " + assignments + " WHERE id=?1", {id});
    }
    std::string column(const std::string& id, const std::string& name) const {
        std::string value = lib.sql("SELECT " + name + " FROM editorial_finding WHERE id='" + id + "'");
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    // std::stoll throws on text that is not a number, an empty column included.
    int64_t updated_at(const std::string& id) const { return std::stoll(column(id, "updated_at")); }
    // A second client version with the same text: every finding goes to recheck.
    void new_version(uint32_t from) {
        // Chapter One is repeated word for word and chapter Two gains a paragraph, so each
        // sentence of the first version still occurs.
        editorial::revisions::import_revision(
            *lib.library, book,
            RevisionImport{"Next", paragraphs_chapters({{"One", {"The colour grey. The colour grey again."}},
                                                         {"Two", {"A red door.", "A new line."}}})},
            from);
    }
};

}  // namespace quenbar::testing
