// Story-bible entries as search and the trackers read them: the list and field texts.

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "store/library.h"
#include "support/failure.h"

namespace quenbar::bible {
namespace {

using nlohmann::json;

// These tests pin how story-bible data becomes searchable text: one JSON value to plain text, a
// search through an entry's field values, and the list of entries read from a library. The first
// two work on JSON in memory. The third writes rows by plain SQL, so it can store broken data, an
// unknown type and reserved names, and then checks what the list keeps.
TEST(BibleValueTextTest, PlainTextOfEachKindOfValue) {
    EXPECT_EQ(value_text(json(nullptr)), "");
    EXPECT_EQ(value_text(json("Café \"x\"")), "Café \"x\"");
    EXPECT_EQ(value_text(json(42)), "42");
    EXPECT_EQ(value_text(json(true)), "true");
    // Arrays and objects come out as compact JSON. Object keys are sorted because nlohmann::json
    // keeps them in a sorted map, so b, a becomes a, b; a null inside stays the word null, unlike
    // a null on its own.
    EXPECT_EQ(value_text(json::parse(R"([1, "a"])")), R"([1,"a"])");
    EXPECT_EQ(value_text(json::parse(R"({"b": 1, "a": null})")), R"({"a":null,"b":1})");
}

TEST(BibleFieldsContainTest, LooksAtFieldValuesOnly) {
    const json fields = json::parse(R"({"age": 42, "role": "Harbour MASTER", "kin": ["Ísold"], "none": null})");
    EXPECT_TRUE(fields_contain("42", fields));
    EXPECT_TRUE(fields_contain("master", fields));
    // Case is ignored beyond ASCII too, and a text inside an array is searched.
    EXPECT_TRUE(fields_contain("ísold", fields));
    EXPECT_FALSE(fields_contain("null", fields));
    EXPECT_FALSE(fields_contain("age", fields));
    // The caller tests the name itself; an entry without fields contains nothing.
    EXPECT_FALSE(fields_contain("mara", json::parse(R"({"role": "pilot"})")));
    // An empty search text finds nothing here, as there is no value to look in.
    EXPECT_FALSE(fields_contain("", json::object()));
}

TEST(BibleListEntriesTest, KnownTypesWithoutReservedNamesInTypeNameOrder) {
    auto library = store::open_library(":memory:");
    auto lock = library->lock();
    store::Connection& connection = lock.connection();
    store::execute(connection, "INSERT INTO project (id, title, created_at, updated_at) VALUES ('book', 'B', 1, 1)");
    store::execute(connection,
                   "INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) VALUES "
                   "('1', 'book', 'location', 'Quay', '{\"x\":1}', 1, 1), "
                   "('2', 'book', 'character', 'Mara', 'not json', 1, 1), "
                   "('3', 'book', 'character', '__tracker', '{}', 1, 1), "
                   "('4', 'book', 'ghost', 'Unknown type', '{}', 1, 1), "
                   "('5', 'book', 'world_rule', '_single', '{}', 1, 1)");
    // Five rows go in and three come out: '__tracker' has a reserved name and 'ghost' is no known
    // type. The single underscore of '_single' is allowed.
    const auto entries = list_entries(connection, "book");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Mara");
    EXPECT_EQ(entries[0].type, EntryType::character);
    // Data that isn't JSON reads as an empty object, so one damaged row doesn't fail the whole
    // list.
    EXPECT_EQ(entries[0].data, json::object());
    EXPECT_EQ(entries[1].name, "Quay");
    EXPECT_EQ(entries[1].data, json::parse(R"({"x":1})"));
    EXPECT_EQ(entries[2].type, EntryType::worldRule);
    EXPECT_EQ(testing::failure([&] { list_entries(connection, "gone"); }), "That book isn't in your library anymore.");
}

}  // namespace
}  // namespace quenbar::bible
