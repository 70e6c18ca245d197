// Story-bible entries: the type table and templates, inserting, the editor record
// and the editor's five operations.

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "store/queries.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::bible {
namespace {

using nlohmann::json;
using testing::sqlite3_cli;

// These tests cover an entry's life: the type table that supplies names and fields, inserting with
// defaults, the record an editor shows, and create, get, rename, update and delete. The fixture
// keeps its library in a file, so that the sqlite3 program can read the stored columns apart from
// the code under test. Tests change entries through the API or put odd rows in by SQL, then
// compare both the returned record and the stored text. One test also checks how a chapter's
// unsaved text takes the place of the stored one.
class BibleTest : public ::testing::Test {
protected:
    // The order of these members matters: path needs the folder and library needs the path. They
    // are destroyed in reverse, so the fixture lets go of the library before the folder goes.
    testing::TempDir folder;
    std::string path = folder.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    std::string book;

    void SetUp() override {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
                                        {{"One", "<p>Sonie ran.</p>", 2}}, 1);
    }
    // Writes rows and values that the entry functions refuse or wouldn't write, such as broken
    // JSON or a fixed timestamp. Params fill ?1 and onwards.
    void sql(const std::string& statement, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), statement, params);
    }
    std::string insert(EntryType type, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& pairs = {}) {
        auto lock = library->lock();
        return insert_entry(lock.connection(), book, type, name, pairs);
    }
    // The text comes from the sqlite3 program's output and ends with a line break, which is why
    // the expected values end in \n. Column and id are pasted into the statement, so pass plain
    // names without quotes.
    std::string stored(const std::string& column, const std::string& id) {
        return sqlite3_cli(path, "SELECT " + column + " FROM story_bible_entry WHERE id='" + id + "'");
    }
    static std::vector<std::string> keys(const std::vector<EntryField>& fields) {
        std::vector<std::string> out;
        for (const auto& field : fields) out.push_back(field.info.key);
        return out;
    }
};

TEST_F(BibleTest, TypeTableAndTemplates) {
    const auto groups = entry_groups();
    // This has to be an ASSERT: the loop below indexes the five expected rows by the group's
    // position, so a different number of groups must stop the test here.
    ASSERT_EQ(groups.size(), 5u);
    // Each row holds id, plural label, singular, name for a new entry, placeholder and number of
    // template fields, in the order in which they are unpacked below.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string, size_t>> expected{
        {"character", "Characters", "Character", "New Character", "e.g. Sonie Vance", 10},
        {"location", "Locations", "Location", "New Location", "e.g. Kingsbridge Station", 5},
        {"world_rule", "World Rules", "World rule", "New Rule", "e.g. Licensed FTL jumps only", 4},
        {"plot_thread", "Plot Threads", "Plot thread", "New Plot Thread", "e.g. The Rebellion", 6},
        {"item", "Items", "Item", "New Item", "e.g. The brass compass", 5},
    };
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& [id, label, singular, new_name, placeholder, fields] = expected[i];
        EXPECT_EQ(groups[i].id, id);
        EXPECT_EQ(groups[i].label, label);
        EXPECT_EQ(groups[i].singular, singular);
        EXPECT_EQ(groups[i].newName, new_name);
        EXPECT_EQ(groups[i].namePlaceholder, placeholder);
        EXPECT_EQ(groups[i].fields.size(), fields) << id;
    }
    // The title form has its own capitals: "World Rule" here, but "World rule" as the singular.
    EXPECT_EQ(groups[2].titleLabel, "World Rule");
    EXPECT_EQ(groups[0].fields[1].label, "Aliases / Nicknames");
    EXPECT_FALSE(groups[0].fields[1].multiline);
    EXPECT_TRUE(groups[0].fields[0].multiline);
}

TEST_F(BibleTest, NewCharacterStoresTheEightDefaultsAndListsTenFields) {
    const std::string id = insert(EntryType::character, "   ");
    // A name of blanks is replaced by the type's name for a new entry.
    EXPECT_EQ(stored("name", id), "New Character\n");
    // sqlite3 reads what is stored: compact, keys in byte order.
    EXPECT_EQ(stored("data", id),
              R"({"age":"","aliases":"","appearance":"","backstory":"","goals":"","notes":"","personality":"","relationships":""})"
              "\n");
    auto lock = library->lock();
    const BibleEntry record = entry_record(load_entry(lock.connection(), id));
    // The record follows the template's order, not the stored key order. It lists occupation and
    // voiceNotes although neither is in the stored data, which is how eight stored keys become ten
    // fields.
    EXPECT_EQ(keys(record.fields),
              (std::vector<std::string>{"notes", "aliases", "age", "occupation", "appearance", "personality",
                                        "backstory", "goals", "relationships", "voiceNotes"}));
    EXPECT_TRUE(record.otherFields.empty());
}

TEST_F(BibleTest, PairsOverDefaultsAndOtherFields) {
    const std::string id = insert(EntryType::character, "Mara", {{"role", "pilot"}, {"age", "34"}});
    const BibleEntry record = get_entry(*library, id);
    // role isn't in the character template, so it goes to the other fields, with its key as the
    // label and room for several lines. age is in the template and replaces the blank default.
    ASSERT_EQ(record.otherFields.size(), 1u);
    EXPECT_EQ(record.otherFields[0].info.key, "role");
    EXPECT_EQ(record.otherFields[0].info.label, "role");
    EXPECT_TRUE(record.otherFields[0].info.multiline);
    EXPECT_EQ(record.otherFields[0].value, "pilot");
    EXPECT_EQ(record.fields[2].value, "34");
    const std::string thread = insert(EntryType::plotThread, "");
    // A default need not be blank: a new plot thread starts with "active" in its second field.
    EXPECT_EQ(get_entry(*library, thread).fields[1].value, "active");
}

TEST_F(BibleTest, ReservedNamesAreRefused) {
    EXPECT_EQ(testing::failure([&] { insert(EntryType::character, "__x"); }),
              "Choose a name that doesn't begin with two underscores.");
    // The refusal comes before anything is written, so the table is still empty.
    EXPECT_EQ(sqlite3_cli(path, "SELECT count(*) FROM story_bible_entry"), "0\n");
    // One leading underscore is allowed, and so is a name already in use: the two "_x" and the "_"
    // make three rows.
    insert(EntryType::character, "_x");
    insert(EntryType::character, "_");
    insert(EntryType::character, "_x");
    EXPECT_EQ(sqlite3_cli(path, "SELECT count(*) FROM story_bible_entry"), "3\n");
}

TEST_F(BibleTest, UnreadableDataAndOddValues) {
    // Four kinds of odd row: data that isn't JSON, JSON that isn't an object, an object with
    // values that aren't text, and a type in the wrong case.
    sql("INSERT INTO story_bible_entry (id,project_id,type,name,data,created_at,updated_at) VALUES "
        "('a',?1,'character','A','not json',1,1),('b',?1,'character','B','[1,2]',1,1),"
        "('c',?1,'item','C','{\"notes\":7,\"owner\":true,\"location\":[\"x\",\"y\"],\"description\":null}',1,1),"
        "('d',?1,'Character','D','{}',1,1)",
        {book});
    // Both rows still open. The template's fields are there with blank values, as if nothing had
    // been stored.
    for (const char* id : {"a", "b"}) {
        const auto record = get_entry(*library, id);
        EXPECT_TRUE(record.otherFields.empty());
        for (const auto& field : record.fields) EXPECT_EQ(field.value, "");
    }
    const auto item = get_entry(*library, "c");
    // Values that aren't text are shown as text: 7 as "7", null as blank, true as "true" and an
    // array as compact JSON.
    EXPECT_EQ(item.fields[0].value, "7");
    EXPECT_EQ(item.fields[1].value, "");
    EXPECT_EQ(item.fields[3].value, R"(["x","y"])");
    EXPECT_EQ(item.fields[4].value, "true");
    // Types are matched with their case, so 'Character' is unknown and the row is reported as no
    // entry.
    EXPECT_EQ(testing::failure([&] { get_entry(*library, "d"); }), "That entry isn't in the story bible anymore.");
}

TEST_F(BibleTest, CreateRenameFillDelete) {
    const BibleEntry rule = create_entry(*library, book, EntryType::worldRule);
    EXPECT_EQ(rule.name, "New Rule");
    EXPECT_EQ(rule.typeLabel, "World Rule");
    EXPECT_EQ(keys(rule.fields), (std::vector<std::string>{"notes", "description", "exceptions", "implications"}));

    EXPECT_EQ(rename_entry(*library, rule.id, "  Jump law ").name, "Jump law");
    // A known old time makes a later write visible: if updated_at still reads 5, nothing was
    // written.
    sql("UPDATE story_bible_entry SET updated_at=5 WHERE id=?1", {rule.id});
    // A blank new name keeps the old one and skips the write, so the timestamp doesn't move.
    EXPECT_EQ(rename_entry(*library, rule.id, " \n ").name, "Jump law");
    EXPECT_EQ(stored("updated_at", rule.id), "5\n");
    // The name is trimmed before the check for two underscores, so a leading space doesn't get a
    // reserved name through.
    EXPECT_EQ(testing::failure([&] { rename_entry(*library, rule.id, " __x"); }),
              "Choose a name that doesn't begin with two underscores.");
    EXPECT_EQ(stored("name", rule.id), "Jump law\n");

    // When a key comes twice, the later pair wins: age ends as 35 in a single field. It is listed
    // among the other fields because world rules have no age, while notes belongs to the template.
    const auto filled = update_entry_data(*library, rule.id, {{"age", "34"}, {"age", "35"}, {"notes", ""}});
    EXPECT_EQ(filled.otherFields.size(), 1u);
    EXPECT_EQ(filled.otherFields[0].value, "35");
    // An update without pairs still counts as a write and moves the timestamp off 5.
    update_entry_data(*library, rule.id, {});
    EXPECT_NE(stored("updated_at", rule.id), "5\n");

    sql("UPDATE story_bible_entry SET data='[1]' WHERE id=?1", {rule.id});
    // Stored data that isn't an object is replaced by a new one holding just the given pairs; the
    // template's defaults aren't filled in again.
    EXPECT_EQ(update_entry_data(*library, rule.id, {{"notes", "n"}}).fields[0].value, "n");
    EXPECT_EQ(stored("data", rule.id), "{\"notes\":\"n\"}\n");

    delete_entry(*library, rule.id);
    EXPECT_EQ(testing::failure([&] { get_entry(*library, rule.id); }), "That entry isn't in the story bible anymore.");
    EXPECT_EQ(testing::failure([&] { create_entry(*library, "gone", EntryType::item); }),
              "That book isn't in your library anymore.");
}

TEST_F(BibleTest, TrackerDocumentsAreNotEntries) {
    // The row has a known type, so its reserved name alone must keep it out of reach of the entry
    // functions.
    sql("INSERT INTO story_bible_entry (id,project_id,type,name,data,created_at,updated_at) VALUES "
        "('t',?1,'world_rule','__moodtracker__','{\"k\":1}',1,1)",
        {book});
    // Get, rename, update and delete must fail alike, with the message for an entry that is gone.
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { get_entry(*library, "t"); }, [&] { rename_entry(*library, "t", "x"); },
             [&] { update_entry_data(*library, "t", {{"a", "b"}}); }, [&] { delete_entry(*library, "t"); }})
        EXPECT_EQ(testing::failure(attempt), "That entry isn't in the story bible anymore.");
    // The row is still there with its data unchanged, so none of the refused calls wrote or
    // deleted anything.
    EXPECT_EQ(stored("data", "t"), "{\"k\":1}\n");
}

TEST_F(BibleTest, ChapterTextsTakeTheLiveChapter) {
    sql("INSERT INTO story_bible_entry (id,project_id,type,name,data,created_at,updated_at) VALUES "
        "('z',?1,'character','Zed','{}',1,1)",
        {book});
    auto lock = library->lock();
    // The check reports through failure alone: it passes quietly for a character of this book and
    // throws for an unknown id.
    EXPECT_NO_THROW(character_exists(lock.connection(), book, "z"));
    EXPECT_EQ(testing::failure([&] { character_exists(lock.connection(), book, "nope"); }),
              "That item is no longer on this canvas.");
    const std::string chapter = store::chapter_ids(lock.connection(), book).at(0);
    // The stored HTML comes back as one plain text for each paragraph, without tags.
    EXPECT_EQ(load_chapter_html(lock.connection(), book, std::nullopt).at(0).paragraphs,
              std::vector<std::string>{"Sonie ran."});
    // Two blocks stand for two paragraphs, to show that they stay separate in the result.
    Document live{{DocBlock{.runs = {TextRun{.text = "Typed"}}}, DocBlock{.runs = {TextRun{.text = "now"}}}}};
    // Live text that belongs to another chapter id is ignored and the stored text is used.
    EXPECT_EQ(load_chapter_html(lock.connection(), book, LiveChapter{"other", live}).at(0).paragraphs,
              std::vector<std::string>{"Sonie ran."});
    // With the matching id, the live text replaces the stored paragraphs completely.
    EXPECT_EQ(load_chapter_html(lock.connection(), book, LiveChapter{chapter, live}).at(0).paragraphs,
              (std::vector<std::string>{"Typed", "now"}));
}

}  // namespace
}  // namespace quenbar::bible
