/*
 * Covers what the queries rest on: typed column reads, parameter checks, row collection,
 * transactions, settings and id generation. The database tests share a table v whose rows are
 * picked by rowid, several of them holding values at the edge of what a reader accepts. Messages
 * are compared in full where they name the column or count at fault. The id test needs no
 * database.
 */
#include <gtest/gtest.h>

#include "support/failure.h"

#include "store/connection.h"
#include "store/ids.h"
#include "store/library.h"
#include "store/settings.h"

namespace quenbar::store {
namespace {

using testing::failure;

class StatementTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");
    Library::Lock lock = library->lock();
    Connection& c = lock.connection();

    void SetUp() override {
        // Rowids run from 1 to 6 in insertion order, and the tests rely on them. Column types
        // matter: 1.5 stays a real in the INTEGER column, x'ff' stays a blob in the TEXT column,
        // and the 7 in the last row is stored as the text '7'.
        c.execute_batch(
            "CREATE TABLE v (n INTEGER, t TEXT);"
            "INSERT INTO v VALUES (NULL, NULL), (4294967295, 'a'), (4294967296, 'b'), (2, x'ff'), (-1, '1.5');"
            "INSERT INTO v VALUES (1.5, 7);");
    }

    template <class Reader>
    auto at(int rowid, Reader reader) {
        return read_one(c, "SELECT n, t FROM v WHERE rowid = ?1", {rowid}, reader);
    }

};

TEST_F(StatementTest, ColumnReadersAcceptOnlyTheirKinds) {
    // There are two optionals here: the outer one says a row was found, the inner one that its
    // column is NULL.
    EXPECT_EQ(*at(1, [](const Row& r) { return r.optional_text(1); }), std::nullopt);
    EXPECT_EQ(*at(1, [](const Row& r) { return r.optional_integer(0); }), std::nullopt);
    EXPECT_EQ(*at(2, [](const Row& r) { return r.u32(0); }), 4294967295u);
    // Any nonzero integer reads as true; these rows hold 2 and -1.
    EXPECT_TRUE(*at(4, [](const Row& r) { return r.flag(0); }));
    EXPECT_TRUE(*at(5, [](const Row& r) { return r.flag(0); }));
    EXPECT_DOUBLE_EQ(*at(2, [](const Row& r) { return r.real(0); }), 4294967295.0);

    EXPECT_EQ(failure([&] { at(1, [](const Row& r) { return r.text(1); }); }),
              "The library couldn't be read or saved (column 1 holds NULL where text is required).");
    // Row 3 holds 4294967296, one more than a uint32_t can hold. It is refused, not wrapped to 0.
    EXPECT_EQ(failure([&] { at(3, [](const Row& r) { return r.u32(0); }); }),
              "The library couldn't be read or saved (column 0 holds 4294967296, out of range for an unsigned "
              "32-bit value).");
    // A real is not truncated: 1.5 is an error, not 1.
    EXPECT_NE(failure([&] { at(6, [](const Row& r) { return r.integer(0); }); }), "no failure");
    // Selects a bare 7 because column t would have turned the number into text.
    EXPECT_EQ(failure([&] { read_one(c, "SELECT 7", {}, text_column); }),
              "The library couldn't be read or saved (column 0 holds an integer where text is required).");
    EXPECT_NE(failure([&] { at(4, [](const Row& r) { return r.text(1); }); }), "no failure");
}

TEST_F(StatementTest, PrepareAndBindCheckTheirInput) {
    // A comment after the statement does not count as a second statement.
    EXPECT_EQ(*read_one(c, "SELECT 1 -- trailing comment\n", {}, [](const Row& r) { return r.integer(0); }), 1);
    // The whole text is refused, so the DELETE never runs; the count of 6 below confirms it.
    EXPECT_EQ(failure([&] { execute(c, "SELECT 1; DELETE FROM v"); }),
              "The library couldn't be read or saved (the statement text holds more than one statement).");
    EXPECT_EQ(failure([&] { execute(c, "SELECT ?1, ?2, ?3", {1, 2}); }),
              "The library couldn't be read or saved (the statement takes 3 parameters but 2 were given).");
    EXPECT_EQ(*read_one(c, "SELECT COUNT(*) FROM v", {}, [](const Row& r) { return r.integer(0); }), 6);
    // A parameter used twice is given once: 21 + 21 = 42.
    EXPECT_EQ(*read_one(c, "SELECT ?1 + ?1", {uint64_t{21}}, [](const Row& r) { return r.integer(0); }), 42);
    EXPECT_EQ(*read_one(c, "SELECT ?1 IS NULL", {std::optional<std::string>()}, [](const Row& r) { return r.flag(0); }),
              true);
}

TEST_F(StatementTest, CollectionsAreAllOrNothing) {
    // Finding no rows is an empty result, not a failure.
    EXPECT_TRUE(collect_rows(c, "SELECT t FROM v WHERE 0", {}, text_column).empty());
    // Rows 2 and 3 read well, but row 4 holds a blob, so the call throws and the two good values
    // are not returned.
    EXPECT_NE(failure([&] { collect_rows(c, "SELECT t FROM v WHERE rowid >= 2 ORDER BY rowid", {}, text_column); }),
              "no failure");
    EXPECT_EQ(collect_rows(c, "SELECT t FROM v WHERE rowid IN (2, 3) ORDER BY rowid", {}, text_column),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*read_one(c, "PRAGMA quick_check", {}, text_column), "ok");
}

TEST_F(StatementTest, FailedTransactionLeavesNothingAndTheNextOneWorks) {
    try {
        Transaction transaction(c, Transaction::Kind::Immediate);
        execute(c, "DELETE FROM v");
        // The table does not exist, so this throws after the DELETE has run. Leaving the block
        // destroys the transaction before commit, which has to bring all six rows back.
        execute(c, "INSERT INTO missing VALUES (1)");
        transaction.commit();
    } catch (const CoreError&) {
    }
    EXPECT_FALSE(c.in_transaction());
    EXPECT_EQ(*read_one(c, "SELECT COUNT(*) FROM v", {}, [](const Row& r) { return r.integer(0); }), 6);
    // SQLite refuses a BEGIN inside an open transaction, so this also shows that the failed one
    // was fully closed.
    Transaction transaction(c, Transaction::Kind::Deferred);
    execute(c, "DELETE FROM v");
    transaction.commit();
    EXPECT_EQ(*read_one(c, "SELECT COUNT(*) FROM v", {}, [](const Row& r) { return r.integer(0); }), 0);
}

TEST_F(StatementTest, SettingsReadWriteAndDeletePerBook) {
    EXPECT_EQ(get_setting(c, "never"), std::nullopt);
    set_setting(c, "ui.theme", "dark");
    // Writing an existing key replaces its value, so the table still holds one row.
    set_setting(c, "ui.theme", "sepia");
    EXPECT_EQ(get_setting(c, "ui.theme"), "sepia");
    EXPECT_EQ(*read_one(c, "SELECT COUNT(*) FROM app_setting", {}, [](const Row& r) { return r.integer(0); }), 1);

    // Keys that end in ":b1" belong to the book and are deleted. "note:b1x" and "b1:stage" contain
    // the id elsewhere and must survive, as must the other book's "stage:b2".
    for (const char* key : {"stage:b1", "open_chapter:b1", "stage:b2", "ai.report.x:b1", "note:b1x", "b1:stage"})
        set_setting(c, key, "v");
    // Deleting a book's settings must not move the library's change counter.
    const uint64_t before = library->change_counter->load();
    delete_book_settings(c, "b1");
    EXPECT_EQ(library->change_counter->load(), before);
    EXPECT_EQ(collect_rows(c, "SELECT key FROM app_setting ORDER BY key", {}, text_column),
              (std::vector<std::string>{"b1:stage", "note:b1x", "stage:b2", "ui.theme"}));

    // Each entry pairs a stored text with the result for a default of true and then of false.
    // Exactly "0" and "1" decide the flag; other text, such as "yes", "" or "10", gives the
    // default, like a missing key.
    const std::pair<const char*, std::pair<bool, bool>> flags[] = {
        {"0", {false, false}}, {"1", {true, true}}, {"yes", {true, false}}, {"", {true, false}}, {"10", {true, false}}};
    for (const auto& [value, expected] : flags) {
        set_setting(c, "f", value);
        EXPECT_EQ(get_flag(c, "f", true), expected.first) << value;
        EXPECT_EQ(get_flag(c, "f", false), expected.second) << value;
    }
    EXPECT_TRUE(get_flag(c, "absent", true));
    EXPECT_FALSE(get_flag(c, "absent", false));
}

TEST(IdsTest, VersionSevenIdsSortInCreationOrder) {
    std::string previous = new_id();
    // A run this long can create many ids within one millisecond, so the order must hold there
    // too, not just between timestamps.
    for (int i = 0; i < 5000; ++i) {
        const std::string id = new_id();
        ASSERT_LT(previous, id);
        previous = id;
    }
    ASSERT_EQ(previous.size(), 36u);
    EXPECT_EQ(previous[14], '7');
    // This digit carries the variant bits, binary 10 followed by two free bits, which leaves 8, 9,
    // a or b.
    EXPECT_NE(std::string("89ab").find(previous[19]), std::string::npos);
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(previous[i], '-');
    EXPECT_EQ(previous.find_first_not_of("0123456789abcdef-"), std::string::npos);
    // The first 48 bits are the creation time in milliseconds: 8 hex digits before the first dash
    // and 4 after it.
    const int64_t stamp = std::stoll(previous.substr(0, 8) + previous.substr(9, 4), nullptr, 16);
    EXPECT_LE(std::llabs(stamp - now_ms()), 5000);
}

}  // namespace
}  // namespace quenbar::store
