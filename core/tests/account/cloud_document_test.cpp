/*
 * Checks the validation of a cloud document held as JSON, and the text and fingerprint made from
 * it. The validation test runs a table: each case takes a fresh valid document, applies one change
 * and compares the returned message. The text test fixes the exact bytes for one small document
 * and the form of its fingerprint. The documents are built in memory, so no library is opened.
 */
#include "account/cloud/cloud_document.h"

#include <functional>

#include <gtest/gtest.h>

namespace quenbar {
namespace {

using nlohmann::json;

// A valid document that the cases break one rule at a time. The cases index item 0 of six
// collections, so those need at least one item; only `bibleEntries` is empty. The items also refer
// to each other: l1 joins c1 to t1, and g1 joins n1 to itself.
json minimal_document() {
    return json::parse(R"({"schema":1,
        "project":{"id":"b1","title":"Dune","description":null,"genre":null,"manuscriptLanguage":"en",
                   "aiOutputLanguage":null,"targetWordCount":null,"phase":null,"matrixColumns":null},
        "chapters":[{"id":"c1","title":"One","content":"<p>x</p>","order":0,"notes":null,"summary":null,
                     "status":"draft","act":1,"researchLinks":[{"url":"a"}],"matrixFields":{},"targetWordCount":null}],
        "bibleEntries":[],
        "threads":[{"id":"t1","title":"T","description":null,"status":"open","openedAt":null,"resolvedAt":null,
                    "color":"#fff","order":0}],
        "outline":[{"id":"o1","title":"O","summary":null,"povCharacter":null,"location":null,"tags":["a"],
                    "storyDate":null,"order":0,"chapterId":null}],
        "threadLinks":[{"id":"l1","chapterId":"c1","threadId":"t1","note":null}],
        "canvasNodes":[{"id":"n1","type":"idea","label":"","content":"","color":"#000","x":5,"y":0.5,
                        "width":null,"height":null}],
        "canvasEdges":[{"id":"g1","source":"n1","target":"n1","label":null,"type":"default"}]})");
}

// A valid plan with exactly four members. Empty `done` and `intent` are accepted as they stand, so
// a case that alters one member fails for that member alone.
json plan() { return json::parse(R"({"goal":"draft","done":[],"intent":"","token":"tok"})"); }

// `change` edits the document in place. No `message` means that the document has to be accepted.
struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::optional<std::string> message;
};

// The last case breaks two rules to pin their order: an outline card links to a missing chapter,
// and an edge in a later collection has an empty id. The id message is expected, so links are
// judged only after the items.
TEST(CloudDocument, ValidateFollowsTheRulesInOrder) {
    const char* format = "Update Quenbar to sync this book format";
    const char* id = "Invalid book or item identifier";
    const char* incomplete = "Incomplete book data";
    const char* value = "Unsupported book field value";
    const char* unsupported_plan = "Unsupported revision plan";
    // Limits are tested on both sides: an id of 128 characters passes and 129 fails, -2^31 passes
    // as a target and 2^31 fails. A real such as 1.0 is refused where an integer belongs. Cases
    // that rename an item also clear or repoint the link to it, or they would fail on the link
    // instead. Ids have to be unique within one collection only, and an edge has to name a canvas
    // node, so "c1" is refused there although a chapter has that id.
    const Case cases[] = {
        {"minimal", [](json&) {}, std::nullopt},
        {"no schema", [](json& d) { d.erase("schema"); }, format},
        {"schema 2", [](json& d) { d["schema"] = 2; }, format},
        {"schema 1.0", [](json& d) { d["schema"] = 1.0; }, format},
        {"schema text", [](json& d) { d["schema"] = "1"; }, format},
        {"not an object", [](json& d) { d = json::array(); }, format},
        {"no project", [](json& d) { d.erase("project"); }, id},
        {"project array", [](json& d) { d["project"] = json::array(); }, id},
        {"id with dot", [](json& d) { d["project"]["id"] = "a.b"; }, id},
        {"id of 129", [](json& d) { d["chapters"][0]["id"] = std::string(129, 'a'); }, id},
        {"id of 128", [](json& d) { d["chapters"][0]["id"] = std::string(128, 'a'); d["threadLinks"] = json::array(); },
         std::nullopt},
        {"element not object", [](json& d) { d["bibleEntries"].push_back(3); }, id},
        {"missing nullable notes", [](json& d) { d["chapters"][0].erase("notes"); }, incomplete},
        {"null title", [](json& d) { d["project"]["title"] = nullptr; }, value},
        {"target 2^31", [](json& d) { d["project"]["targetWordCount"] = 2147483648LL; }, value},
        {"target 1.0", [](json& d) { d["project"]["targetWordCount"] = 1.0; }, value},
        {"target -2^31", [](json& d) { d["project"]["targetWordCount"] = -2147483648LL; }, std::nullopt},
        {"tags with number", [](json& d) { d["outline"][0]["tags"].push_back(1); }, value},
        {"x text", [](json& d) { d["canvasNodes"][0]["x"] = "5"; }, value},
        {"null plan", [](json& d) { d["project"]["revisionPlan"] = nullptr; }, unsupported_plan},
        {"plan empty done and intent", [](json& d) { d["project"]["revisionPlan"] = plan(); }, std::nullopt},
        {"plan step twice", [](json& d) { auto p = plan(); p["done"] = {"draft", "draft"}; d["project"]["revisionPlan"] = p; },
         unsupported_plan},
        {"plan unknown step", [](json& d) { auto p = plan(); p["done"] = {"nap"}; d["project"]["revisionPlan"] = p; },
         unsupported_plan},
        {"plan unknown goal", [](json& d) { auto p = plan(); p["goal"] = "fame"; d["project"]["revisionPlan"] = p; },
         unsupported_plan},
        {"plan token 129", [](json& d) { auto p = plan(); p["token"] = std::string(129, 't'); d["project"]["revisionPlan"] = p; },
         unsupported_plan},
        {"plan intent 1201 units", [](json& d) { auto p = plan(); p["intent"] = std::string(1201, 'i'); d["project"]["revisionPlan"] = p; },
         unsupported_plan},
        {"plan intent 600 non-BMP", [](json& d) {
             // Each of the 600 characters takes four UTF-8 bytes and two UTF-16 units, so the
             // intent has 2400 bytes but 1200 units. It is accepted while 1201 ASCII letters are
             // refused, so the limit cannot be counted in bytes.
             std::string intent;
             for (int i = 0; i < 600; ++i) intent += "\xF0\x9F\x8C\xB5";
             auto p = plan(); p["intent"] = intent; d["project"]["revisionPlan"] = p; }, std::nullopt},
        {"plan fifth member", [](json& d) { auto p = plan(); p["x"] = 1; d["project"]["revisionPlan"] = p; },
         unsupported_plan},
        {"collection missing", [](json& d) { d.erase("canvasEdges"); }, "Incomplete book collection"},
        {"collection object", [](json& d) { d["threads"] = json::object(); }, "Incomplete book collection"},
        {"duplicate", [](json& d) { d["canvasNodes"].push_back(d["canvasNodes"][0]); }, "Duplicate item in book"},
        {"same id in two collections", [](json& d) { d["threads"][0]["id"] = "c1"; d["threadLinks"][0]["threadId"] = "c1"; },
         std::nullopt},
        {"card names another chapter", [](json& d) { d["outline"][0]["chapterId"] = "c9"; }, "An item links outside this book"},
        {"edge target outside", [](json& d) { d["canvasEdges"][0]["target"] = "c1"; }, "An item links outside this book"},
        {"unknown members", [](json& d) { d["chapters"][0]["mood"] = 1; d["extra"] = 2; }, std::nullopt},
        {"bad item before bad link", [](json& d) { d["outline"][0]["chapterId"] = "c9"; d["canvasEdges"][0]["id"] = ""; }, id},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one change does not carry over into the next.
        json document = minimal_document();
        c.change(document);
        EXPECT_EQ(cloud_document::validate(document), c.message) << c.name;
    }
}

TEST(CloudDocument, TextIsCompactSortedAndKeepsRealsApartFromIntegers) {
    // The control character, newline and quote reach the parser as JSON escapes, while the four
    // bytes after them are raw UTF-8.
    const json document = json::parse("{\"b\":{\"z\":1,\"a\":5.0},\"a\":[\"\\u001F\\n\xF0\x9F\x8C\xB5\\\"\",-0.25,1e300]}");
    const std::string text = cloud_document::document_text(document);
    // Keys are sorted at both depths and array order is kept. 5.0 keeps its fraction beside the
    // integer 1, 1e300 gains a plus sign, the escape turns to lower case, and the character
    // outside ASCII stays unescaped.
    EXPECT_EQ(text, "{\"a\":[\"\\u001f\\n\xF0\x9F\x8C\xB5\\\"\",-0.25,1e+300],\"b\":{\"a\":5.0,\"z\":1}}");
    const std::string fingerprint = cloud_document::fingerprint(text);
    // 64 lower-case hex digits are the length of a SHA-256 digest.
    EXPECT_EQ(fingerprint.size(), 64u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    // One added space changes the result, so the fingerprint covers the text itself and not the
    // JSON value it stands for.
    EXPECT_NE(fingerprint, cloud_document::fingerprint(text + " "));
}

}  // namespace
}  // namespace quenbar
