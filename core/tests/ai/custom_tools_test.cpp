/*
 * Runs the custom tool calls against an SQLite library file in a temporary directory, and checks
 * both what they return and the raw values they leave in the settings table. The tools share one
 * list setting, while results have keys built from a tool id and a book id. A call on an installed
 * tool passes its id together with its current version, and a replacement changes the version, so
 * an old pair is refused as stale. Damaged values are planted straight into the settings, past the
 * checks of the saving calls.
 */
#include <gtest/gtest.h>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "ai/custom_tools.h"
#include "library/books.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::custom_tools {
namespace {

using testing::failure;
using testing::sqlite3_cli;
using testing::TempDir;

constexpr const char* stale = "The tool changed. Reopen it and try again.";
constexpr const char* envelope = "Choose a tool type and a name up to 60 characters.";

// The count is in pieces, not bytes: thirty copies of a four-byte character make 120 bytes.
std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Both strings go into the JSON unescaped, so a name holding a quote or a backslash would break
// it.
std::string definition(const std::string& name, const std::string& kind = "computed") {
    return R"({"kind":")" + kind + R"(","name":")" + name + "\"}";
}

class CustomToolsTest : public ::testing::Test {
protected:
    // The order of these members matters: path needs dir, library opens path, and add_book runs in
    // the last initializer, when library must already be set.
    TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    std::string book = add_book("Dune");

    std::string add_book(const std::string& title) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(), store::NewProject{.title = title, .manuscript_language = "en"},
                                        {{"One", "<p>Sand.</p>", 1}}, 1);
    }
    // Two empty optionals ask for a new tool; a replacement passes the id and version it expects
    // to find.
    WriterTool install(const std::string& source) { return save_tool(*library, std::nullopt, std::nullopt, source); }
    void set(const std::string& key, const std::string& value) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), key, value);
    }
    // Every printed row ends with a line break, which the expected strings have to include.
    std::string sql(const std::string& query) { return sqlite3_cli(path, query); }
};

TEST_F(CustomToolsTest, FirstInstallStoresOneCompactObjectWithTheNameTrimmedAndTheSourceUntouched) {
    // The odd spacing tells the two rules apart: the name is trimmed for the list, but the
    // definition must come back byte for byte.
    const std::string source = R"({ "name" : "  Rain count ", "kind": "computed", "metric": "keywordCount" })";
    const auto tool = install(source);
    EXPECT_EQ(tool.name, "Rain count");
    EXPECT_EQ(tool.definition, source);
    EXPECT_EQ(tool.id.size(), 36u);
    EXPECT_NE(tool.id, tool.version);
    // The definition is stored as an escaped string, not as a nested object, which is how its
    // spacing survives in an otherwise compact list.
    EXPECT_EQ(sql("SELECT value FROM app_setting WHERE key='ai.custom-tools'"),
              R"([{"id":")" + tool.id + R"(","version":")" + tool.version +
                  R"(","name":"Rain count","definition":"{ \"name\" : \"  Rain count \", \"kind\": \"computed\", \"metric\": \"keywordCount\" }"}])" +
                  "\n");
    EXPECT_EQ(list_tools(*library), std::vector<WriterTool>{tool});
}

TEST_F(CustomToolsTest, TheEnvelopeIsCheckedBeforeTheLibraryIsTouched) {
    // This character takes four bytes in UTF-8 and two units in UTF-16. Thirty of them make 60
    // units and pass, 31 make 62 and fail; a count of code points would let both through.
    const std::string astral = "\xF0\x9F\x98\x80";
    // Gives a definition of exactly the asked number of bytes, the last two being the closing
    // quote and brace. The number must be at least the head's length plus two, since the unsigned
    // subtraction would wrap below that.
    const auto padded = [](size_t bytes) {
        const std::string head = R"({"name":"Pad","kind":"ai","pad":")";
        return head + repeat("a", bytes - head.size() - 2) + "\"}";
    };
    // Kinds match by exact case, and valid JSON that is no object fails like a missing field. The
    // last source is nothing but blanks, which is not JSON at all, yet it gets the length message:
    // size is checked before parsing.
    const struct {
        std::string source;
        std::string outcome;
    } cases[] = {
        {definition(repeat("n", 60)), "no failure"},
        {definition(repeat("n", 61)), envelope},
        {definition(repeat(astral, 30)), "no failure"},
        {definition(repeat(astral, 31)), envelope},
        {definition("   "), envelope},
        {definition("Tool", "AI"), envelope},
        {definition("Tool", "Computed"), envelope},
        {R"({"name":"Tool"})", envelope},
        {R"({"name":7,"kind":"ai"})", envelope},
        {R"(["Tool","ai"])", envelope},
        {"42", envelope},
        {R"("Tool")", envelope},
        {"{\"name\":", "The tool definition could not be read."},
        {padded(80'000), "no failure"},
        {padded(80'001), "Shorten the tool definition."},
        {repeat(" ", 80'001), "Shorten the tool definition."},
    };
    for (const auto& c : cases) EXPECT_EQ(failure([&] { install(c.source); }), c.outcome) << c.source.substr(0, 80);
    // One tool for each accepted case: 60 letters, 30 wide characters and 80,000 bytes. A refused
    // install leaves nothing behind.
    EXPECT_EQ(list_tools(*library).size(), 3u);
}

TEST_F(CustomToolsTest, AFiftyFirstToolIsRefusedWhileAReplacementStillFits) {
    std::vector<WriterTool> tools;
    for (int i = 0; i < 50; ++i) tools.push_back(install(definition("Tool " + std::to_string(i))));
    const std::string before = sql("SELECT value FROM app_setting WHERE key='ai.custom-tools'");
    EXPECT_EQ(failure([&] { install(definition("One more")); }), "The library already has 50 custom tools.");
    // Comparing the raw text also catches a refused install that rewrites the list with the same
    // tools.
    EXPECT_EQ(sql("SELECT value FROM app_setting WHERE key='ai.custom-tools'"), before);
    // A replacement does not raise the count, so it passes although the list is full.
    const auto replaced = save_tool(*library, tools[49].id, tools[49].version, definition("Renamed"));
    EXPECT_EQ(list_tools(*library).back(), replaced);
}

TEST_F(CustomToolsTest, AReplacementKeepsPlaceAndIdAndNeedsTheCurrentVersion) {
    const auto first = install(definition("First"));
    const auto middle = install(definition("Middle"));
    const auto last = install(definition("Last"));
    save_result(*library, book, middle.id, middle.version, "old output");

    // An id without a version is not taken as a new tool; it fails just like an unknown id.
    EXPECT_EQ(failure([&] { save_tool(*library, middle.id, std::nullopt, definition("No version")); }), stale);
    EXPECT_EQ(failure([&] { save_tool(*library, "no-such-id", middle.version, definition("Unknown")); }), stale);
    const auto replaced = save_tool(*library, middle.id, middle.version, definition("Middle, again", "ai"));
    EXPECT_EQ(replaced.id, middle.id);
    EXPECT_NE(replaced.version, middle.version);
    EXPECT_EQ(list_tools(*library), (std::vector<WriterTool>{first, replaced, last}));
    EXPECT_EQ(failure([&] { save_tool(*library, middle.id, middle.version, definition("Stale copy")); }), stale);

    // The saved output belonged to the old version. Asked for with the new version it is simply
    // absent, while asking with the old version is an error.
    EXPECT_EQ(load_result(*library, book, replaced.id, replaced.version), std::nullopt);
    EXPECT_EQ(failure([&] { load_result(*library, book, middle.id, middle.version); }), stale);
}

TEST_F(CustomToolsTest, ADeleteRemovesExactlyItsOwnResultKeys) {
    // Ids written by another copy of the app may hold "_" or "%", which LIKE would read as wildcards.
    set(tools_key, R"([{"id":"a_b","version":"v1","name":"A","definition":"{}"},{"id":"aXb","version":"v2","name":"B","definition":"{}"}])");
    // Four of these are near misses. As a pattern a_b also fits aXb, the two keys with capitals
    // differ only in case, which LIKE ignores for ASCII letters, and a_bc differs only just before
    // the colon.
    for (const std::string& key : std::vector<std::string>{"ai.custom.result.a_b:" + book, "ai.custom.result.a_b:other-book",
                            "ai.custom.result.aXb:" + book, "AI.CUSTOM.RESULT.a_b:" + book, "ai.custom.result.A_B:" + book,
                            std::string("ai.custom.result.a_bc:") + book})
        set(key, R"({"output":"x","version":"v"})");

    // The version v2 exists but belongs to the other tool, so id and version must match on the
    // same one.
    EXPECT_EQ(failure([&] { delete_tool(*library, "a_b", "v2"); }), stale);
    delete_tool(*library, "a_b", "v1");
    // This LIKE ignores case as well, so the capitalised prefix is listed too. Sorting goes by
    // byte, which puts capitals first and X before the underscore.
    EXPECT_EQ(sql("SELECT key FROM app_setting WHERE key LIKE 'ai.custom.result.%' ORDER BY key"),
              "AI.CUSTOM.RESULT.a_b:" + book + "\nai.custom.result.A_B:" + book + "\nai.custom.result.aXb:" + book +
                  "\nai.custom.result.a_bc:" + book + "\n");
    EXPECT_EQ(list_tools(*library).size(), 1u);
    EXPECT_EQ(list_tools(*library)[0].id, "aXb");
}

TEST_F(CustomToolsTest, ResultsBelongToOneVersionAndGoWithTheirBook) {
    const auto tool = install(definition("Counter"));
    const std::string other = add_book("Emma");
    EXPECT_EQ(failure([&] { save_result(*library, book, tool.id, tool.version, " \n\t "); }),
              "The tool returned an empty or oversized result.");
    EXPECT_EQ(failure([&] { save_result(*library, book, tool.id, tool.version, repeat("x", 4'000'001)); }),
              "The tool returned an empty or oversized result.");
    EXPECT_EQ(failure([&] { save_result(*library, "missing", tool.id, tool.version, "x"); }),
              "That book isn't in your library anymore.");
    save_result(*library, book, tool.id, tool.version, "  leading spaces");
    save_result(*library, other, tool.id, tool.version, "other");
    // Blanks count only in deciding whether a result is empty; the stored output is not trimmed.
    EXPECT_EQ(load_result(*library, book, tool.id, tool.version), "  leading spaces");
    EXPECT_EQ(sql("SELECT value FROM app_setting WHERE key='ai.custom.result." + tool.id + ":" + book + "'"),
              R"({"output":"  leading spaces","version":")" + tool.version + "\"}\n");

    store::delete_project(*library, other);
    // Two results were saved, one for each book, and deleting the second book took its own along.
    EXPECT_EQ(sql("SELECT count(*) FROM app_setting WHERE key LIKE 'ai.custom.result.%'"), "1\n");
    set("ai.custom.result." + tool.id + ":" + book, R"({"output":"x","version":"another"})");
    // The version inside the stored value is compared too. A mismatch reads as no result, not as a
    // failure.
    EXPECT_EQ(load_result(*library, book, tool.id, tool.version), std::nullopt);
    set("ai.custom.result." + tool.id + ":" + book, "not json");
    // A damaged result is quietly ignored, unlike a damaged tool list, which is reported.
    EXPECT_EQ(load_result(*library, book, tool.id, tool.version), std::nullopt);
}

TEST_F(CustomToolsTest, AnUnreadableListIsReportedOnceThenSetAside) {
    // The three values are cut-off JSON, a tool without its definition and a tool whose id is a
    // number. One bad tool makes the whole list unreadable.
    for (const std::string damaged : {"{", R"([{"id":"a","version":"v","name":"n"}])", R"([{"id":1,"version":"v","name":"n","definition":"{}"}])"}) {
        set(tools_key, damaged);
        EXPECT_EQ(failure([&] { list_tools(*library); }), "The saved tools could not be read.");
        // The failing call itself moves the value away, which is why the next one finds an empty
        // list.
        EXPECT_EQ(sql("SELECT count(*) FROM app_setting WHERE key='ai.custom-tools'"), "0\n");
        EXPECT_EQ(list_tools(*library), std::vector<WriterTool>{});
    }
    // The first damaged text must still be there after two more were set aside, so later copies do
    // not overwrite it.
    EXPECT_EQ(sql("SELECT count(*) FROM app_setting WHERE key LIKE 'ai.custom-tools.damaged-%' AND value='{'"), "1\n");

    set(tools_key, "[1]");
    // Installing reads the list first, so this tool is not saved and the caller has to repeat the
    // call.
    EXPECT_EQ(failure([&] { install(definition("Fresh")); }), "The saved tools could not be read.");
    EXPECT_EQ(install(definition("Fresh")).name, "Fresh");
}

TEST(CustomToolRuntime, IsTheScriptFileUnchanged) {
    // The path is joined by literal concatenation, so the build has to define QUENBAR_DATA_DIR as
    // a quoted string.
    EXPECT_EQ(runtime(), testing::read_file(QUENBAR_DATA_DIR "/custom_tools.js"));
}

}  // namespace
}  // namespace quenbar::custom_tools
