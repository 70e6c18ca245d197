/*
 * These tests cover the research links kept as a JSON array in a chapter's row. The reader tests
 * turn stored text into links and tolerate damaged data. The library tests add and remove links,
 * then read the columns back to see what was really written. The chapter's update time is set to 5
 * beforehand, so an unchanged 5 proves that a call wrote nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/failure.h"

#include "store/library.h"
#include "store/queries.h"
#include "library/research_links.h"

namespace quenbar::store {
namespace {

using testing::failure;

TEST(ResearchLinkReader, LabelAndDetailFollowNoteAndAddress) {
    struct Case {
        const char* element;
        const char* label;
        std::optional<std::string> detail;
    };
    const Case cases[] = {
        {R"({"id":"a","url":"https://example.com:8080/path/x","note":"","addedAt":"t"})", "example.com:8080", {}},
        {R"({"url":"http://example.org"})", "example.org", {}},
        {R"({"url":"HTTPS://Example.org/a"})", "HTTPS:", {}},
        {R"({"url":"","note":"Look up trains"})", "Look up trains", {}},
        {R"({"url":"https://a.test/x","note":"Trains"})", "Trains", "https://a.test/x"},
        {R"({"url":7,"note":["x"],"id":null})", "", {}},
    };
    for (const auto& c : cases) {
        const auto link = research_link(nlohmann::json::parse(c.element));
        ASSERT_TRUE(link) << c.element;
        EXPECT_EQ(link->label, c.label) << c.element;
        EXPECT_EQ(link->detail, c.detail) << c.element;
    }
    const auto mixed = research_link(nlohmann::json::parse(R"({"url":7,"note":["x"],"id":null})"));
    EXPECT_EQ(mixed->url, "");
    EXPECT_EQ(mixed->note, "");
    EXPECT_EQ(mixed->id, "");
    // An element that is not an object is no link at all, unlike an object with unusable fields.
    EXPECT_FALSE(research_link(nlohmann::json::parse("3")));
}

TEST(ResearchLinkReader, StoredTextThatIsNoArrayReadsAsNoLinks) {
    // Empty text, broken JSON and valid JSON of another type all give an empty list instead of an
    // error.
    for (const char* stored : {"", "not json", "{\"url\":\"x\"}", "\"[]\"", "[1,", "null"})
        EXPECT_TRUE(read_research_links(stored).empty()) << stored;
    // Elements that are not objects are skipped, and the rest keep their order. A missing note or
    // address does not exclude a link.
    const auto links = read_research_links(R"([1,"s",{"id":"a","note":"n"},null,{"id":"b","url":"https://b.test"}])");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, "a");
    EXPECT_EQ(links[1].id, "b");
}

class ResearchLinks : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");
    std::string chapter;

    void SetUp() override {
        auto lock = library->lock();
        auto& c = lock.connection();
        const auto book = create_project_tx(c, NewProject{.title = "B", .manuscript_language = "en"}, {{"One", "", 0}}, 1);
        chapter = chapter_ids(c, book).at(0);
        // A marker value: a real write replaces it with the current time.
        execute(c, "UPDATE chapter SET updated_at = 5 WHERE id = ?1", {chapter});
    }
    // Reads one column as text, so the numeric time and the JSON share a helper. A column name
    // can't be bound as a parameter and is joined into the statement, so pass only fixed names.
    // The row must exist, because the result is dereferenced unchecked.
    std::string column(const char* name) {
        auto lock = library->lock();
        return *read_one(lock.connection(), std::string("SELECT CAST(") + name + " AS TEXT) FROM chapter WHERE id = ?1",
                         {chapter}, text_column);
    }
    // Also puts the update time back to 5, so a test can look for writes made after this point.
    void store_links(const std::string& json) {
        auto lock = library->lock();
        execute(lock.connection(), "UPDATE chapter SET research_links = ?2, updated_at = 5 WHERE id = ?1", {chapter, json});
    }
};

TEST_F(ResearchLinks, AddressesAreTrimmedGivenASchemeOrRefused) {
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    const Case cases[] = {
        {"  example.com/page  ", "https://example.com/page"},
        {"http://example.com", "http://example.com"},
        {"https://Example.COM/A", "https://Example.COM/A"},
        {"münchen.de", "https://münchen.de"},
        {"\u00a0example.org\t", "https://example.org"},
        {"httpbin.org", nullptr},
        {"http", nullptr},
        {"htt", "https://htt"},
        {"exa mple.com", nullptr},
        {"https://", nullptr},
        {"[::1", nullptr},
    };
    for (const auto& c : cases) {
        const std::string typed = c.typed;
        if (c.stored) {
            const auto links = add_research_link(*library, chapter, typed, "");
            // The links pile up in one chapter over the loop, so the newest is the last.
            EXPECT_EQ(links.back().url, c.stored) << c.typed;
        } else {
            // The note does not rescue a bad address: the whole link is refused.
            EXPECT_EQ(failure([&] { add_research_link(*library, chapter, typed, "note"); }),
                      "Enter a valid URL or leave blank")
                << c.typed;
        }
    }
}

TEST_F(ResearchLinks, StoredFormIsCompactKeyOrderedAndKeepsForeignElements) {
    // The number and the string are not links but must survive rewriting, as must the unknown key
    // "zeta".
    store_links(R"([7, "s", {"zeta": true, "id": "old", "url": "", "note": "kept"}])");
    const auto links = add_research_link(*library, chapter, " https://a.test/x ", "  Trains  ");
    // Four elements are now stored, but only the two objects are returned.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, "old");
    EXPECT_EQ(links[1].url, "https://a.test/x");
    EXPECT_EQ(links[1].note, "Trains");
    EXPECT_EQ(links[1].label, "Trains");
    EXPECT_EQ(links[1].detail, "https://a.test/x");
    EXPECT_EQ(links[1].id.size(), 36u);
    // Ten characters of date, the T at index 10, twelve of time with milliseconds and the closing
    // Z make 24.
    EXPECT_EQ(links[1].addedAt.size(), 24u);
    EXPECT_EQ(links[1].addedAt[10], 'T');
    EXPECT_TRUE(links[1].addedAt.ends_with("Z"));
    // The id and time are generated, so they are taken from the returned link. Keys come out
    // sorted, which moves "zeta" from first to last.
    EXPECT_EQ(column("research_links"),
              R"([7,"s",{"id":"old","note":"kept","url":"","zeta":true},{"addedAt":")" + links[1].addedAt +
                  R"(","id":")" + links[1].id + R"(","note":"Trains","url":"https://a.test/x"}])");
    EXPECT_NE(column("updated_at"), "5");
}

TEST_F(ResearchLinks, NothingToAddOrRemoveWritesNothing) {
    // Both fields are blank after trimming, so the current list comes back and the row stays
    // untouched.
    EXPECT_TRUE(add_research_link(*library, chapter, "  ", " \t").empty());
    EXPECT_EQ(column("research_links"), "[]");
    EXPECT_EQ(column("updated_at"), "5");

    const auto note_only = add_research_link(*library, chapter, "", "Look up trains");
    ASSERT_EQ(note_only.size(), 1u);
    EXPECT_EQ(note_only[0].url, "");
    EXPECT_EQ(note_only[0].label, "Look up trains");
    // Writes the same links back only to reset the time, which the add above has changed.
    store_links(column("research_links"));
    EXPECT_EQ(remove_research_link(*library, chapter, "not-there").size(), 1u);
    EXPECT_EQ(column("updated_at"), "5");

    // A stored object reads as no links. Removing leaves the text exactly as it was, but the next
    // add replaces it with a new array.
    store_links("{\"not\": \"an array\"}");
    EXPECT_TRUE(remove_research_link(*library, chapter, "x").empty());
    EXPECT_EQ(column("research_links"), "{\"not\": \"an array\"}");
    const auto replaced = add_research_link(*library, chapter, "", "fresh");
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(column("research_links").substr(0, 2), "[{");
}

TEST_F(ResearchLinks, RemovingDropsEveryElementWithTheId) {
    // Two elements share the id "a" and both must go. The numeric id 1 is not the text "a", so
    // that object stays and is returned as a link with an empty id.
    store_links(R"([{"id":"a","note":"1"},3,{"id":"b","note":"2"},{"id":"a","note":"3"},{"id":1}])");
    const auto links = remove_research_link(*library, chapter, "a");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, "b");
    EXPECT_EQ(column("research_links"), R"([3,{"id":"b","note":"2"},{"id":1}])");
}

TEST_F(ResearchLinks, OldestFirstAndUnknownChapters) {
    add_research_link(*library, chapter, "one.test", "");
    add_research_link(*library, chapter, "", "two");
    const auto links = add_research_link(*library, chapter, "three.test", "");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].label, "one.test");
    EXPECT_EQ(links[1].label, "two");
    EXPECT_EQ(links[2].label, "three.test");
    // Ids sort by creation as plain text, so the first link's id is less than the third's.
    EXPECT_LT(links[0].id, links[2].id);
    // The second call has nothing to add and still fails, so the chapter is checked before blank
    // input is let through.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { add_research_link(*library, "missing", "a.test", ""); },
             [&] { add_research_link(*library, "missing", "", ""); },
             [&] { remove_research_link(*library, "missing", "a"); }})
        EXPECT_EQ(failure(call), "That chapter isn't in this book anymore.");
}

}  // namespace
}  // namespace quenbar::store
