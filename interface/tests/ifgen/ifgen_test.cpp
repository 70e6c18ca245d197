/*
 * Follows definition text through the interface generator: parse_text builds a Definition,
 * validate refuses what cannot be generated, and checksums and type order are then taken from the
 * valid result. The checksum test edits one shared base text and compares the sums entry by entry.
 * The naming helpers are tested directly, without a definition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "emit.h"
#include "idl.h"

namespace ifgen {
namespace {

const char* base = R"(
record Chapter { id: string; words: u32; }
record Book { title: string; chapters: [Chapter]; }
enum Status { draft, final }
object Library {
    constructor new(path: string);
    method book(id: string) -> Book;
    method chapter(id: string) -> Chapter?;
    method status(id: string) -> Status;
    method rename(id: string, title: string);
}
function count(book: Book) -> u32;
)";

// Maps each entry to its checksum, with keys such as "count" or "Library::book". An invalid
// definition throws before a sum is taken.
std::map<std::string, uint16_t> checksums(const std::string& text) {
    const Definition d = parse_text(text);
    validate(d);
    std::map<std::string, uint16_t> out;
    for (const auto& f : d.functions) out[entry_name(f)] = checksum(d, f);
    for (const auto& o : d.objects) {
        for (const auto& c : o.constructors) out[entry_name(c)] = checksum(d, c);
        for (const auto& m : o.methods) out[entry_name(m)] = checksum(d, m);
    }
    return out;
}

// Replaces the first occurrence only. The text must contain it: otherwise find gives npos and
// replace throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(IfgenTest, ChangingAFieldChangesEveryEntryThatCarriesIt) {
    const auto before = checksums(base);
    struct Change {
        std::string from, to;
        std::set<std::string> changed;
    };
    // Each row lists the entries whose sums must change. Renaming Book's title leaves
    // Library::chapter alone, because Chapter does not hold a Book. Swapping two enum cases counts
    // as a change, and so does renaming an argument.
    const Change changes[] = {
        // Chapter is inside Book, so the entries carrying either change.
        {"words: u32;", "words: u64;", {"Library::book", "Library::chapter", "count"}},
        {"record Chapter { id", "record Chapter { key", {"Library::book", "Library::chapter", "count"}},
        {"title: string; chapters", "name: string; chapters", {"Library::book", "count"}},
        {"enum Status { draft, final }", "enum Status { final, draft }", {"Library::status"}},
        {"rename(id: string, title: string)", "rename(id: string, name: string)", {"Library::rename"}},
    };
    for (const auto& change : changes) {
        const auto after = checksums(replaced(base, change.from, change.to));
        // Checks both directions: a listed entry must get a new sum, and an unlisted one must keep
        // its old sum.
        for (const auto& [entry, sum] : before)
            EXPECT_EQ(after.at(entry) != sum, change.changed.count(entry) == 1) << change.to << " / " << entry;
    }
}

TEST(IfgenTest, RefusesDefinitionsThatCannotBeGenerated) {
    // The list of Empty is refused because its items take no bytes, so a corrupt count would never
    // run out of input. The last row fails in the parser, which is why parsing happens inside the
    // try as well.
    const std::pair<const char*, const char*> cases[] = {
        {"record A { b: Missing; }", "unknown type Missing"},
        {"record A { a: A; }", "holds itself"},
        {"record A { x: u8; } record A { y: u8; }", "declared twice"},
        {"record Empty {} record B { items: [Empty]; }", "encodes to no bytes"},
        {"object O {} record A { o: O; }", "whole argument or result"},
        {"function f(x: u8, x: u8);", "argument x twice"},
        {"record A { x: u8 }", "expected ';'"},
    };
    for (const auto& [text, message] : cases) {
        try {
            validate(parse_text(text));
            // Records the failure without ending the test, so the remaining rows still run.
            ADD_FAILURE() << text;
        } catch (const IdlError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST(IfgenTest, AnObjectCanBeReopenedToAddEntries) {
    const Definition d = parse_text("object O { constructor new(); } record R { x: u8; } object O { method m() -> R; }");
    validate(d);
    // Both blocks end up in one object, but repeating a method across blocks is still an error.
    ASSERT_EQ(d.objects.size(), 1u);
    EXPECT_EQ(d.objects[0].constructors.size(), 1u);
    EXPECT_EQ(d.objects[0].methods.size(), 1u);
    EXPECT_THROW(validate(parse_text("object O { method m(); } object O { method m(); }")), IdlError);
}

TEST(IfgenTest, NamesFollowTheirConventions) {
    EXPECT_EQ(snake_case("chapterId"), "chapter_id");
    EXPECT_EQ(snake_case("last_saved_ms"), "last_saved_ms");
    EXPECT_EQ(camel_case("is_cancelled"), "isCancelled");
    EXPECT_EQ(camel_case("wideContext"), "wideContext");
    // A name that C++ reserves gets a trailing underscore. linux gets one too, because some
    // compilers predefine it as a macro.
    EXPECT_EQ(cpp_name("double"), "double_");
    EXPECT_EQ(cpp_name("new"), "new_");
    EXPECT_EQ(cpp_name("linux"), "linux_");
    EXPECT_EQ(cpp_name("draft"), "draft");
}

TEST(IfgenTest, TypesComeAfterEverythingTheyHoldByValue) {
    // B and C refer to each other, which is allowed because lists do not hold their items by
    // value. An optional does, so the required order is Status, A, B, and C may stand anywhere.
    const Definition d = parse_text("record B { a: A?; c: [C]; } record A { s: Status; } enum Status { x } record C { b: [B]; }");
    validate(d);
    const auto order = dependency_order(d);
    auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(at("Status"), at("A"));
    EXPECT_LT(at("A"), at("B"));
    EXPECT_EQ(order.size(), 4u);
}

}  // namespace
}  // namespace ifgen
