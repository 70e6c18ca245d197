// The story-bible scan over a small book on disk: plans, progress, replies, the review of
// suggestions and the stored documents as other tools read them.

#include <cstdio>

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "store/settings.h"
#include "ai/story_ai.h"
#include "ai/story_ai_candidates.h"
#include "ai/story_ai_damaged.h"
#include "ai/story_ai_review.h"
#include "ai/story_ai_scan.h"
#include "support/failure.h"
#include "support/report_book.h"

namespace quenbar {
namespace {

using testing::failure;

// The replies below quote this text. The age is spelled out here, so a value of 29 is borne out by
// its quote and not by the figure.
constexpr const char* elara_text =
    "Elara walked into Thornwood Forest at dawn. She was twenty-nine years old and carried the Amulet of Dusk.";

class StoryScanTest : public ::testing::Test {
protected:
    testing::ReportBook book;
    store::Library& library() { return *book.library; }

    std::optional<std::string> setting(const std::string& key) {
        auto lock = library().lock();
        return store::get_setting(lock.connection(), key);
    }
    void set(const std::string& key, const std::string& value) {
        auto lock = library().lock();
        store::set_setting(lock.connection(), key, value);
    }
    // The pattern is bound but not escaped, so the underscore in a key such as ai.bible_scan.v1
    // matches any one character.
    std::vector<std::string> keys_like(const std::string& pattern) {
        auto lock = library().lock();
        return store::collect_rows(lock.connection(), "SELECT key FROM app_setting WHERE key LIKE ?1 ORDER BY key",
                                   {pattern}, store::text_column);
    }
    // The title is fixed and the text is not read from the book, so a test can build a passage
    // that the stored chapter no longer holds.
    BibleScanPassage passage(const std::string& chapter, const std::string& text) { return {chapter, "One", text}; }
    // Applies a reply as if it came from chapter c1, which the test must have added first. A
    // profile also records the passage as scanned under that profile; without one only suggestions
    // and sources are affected.
    std::vector<BibleCandidate> take(const std::string& reply, const std::optional<std::string>& profile = {},
                                     const std::string& text = elara_text) {
        return story_ai::apply_scan_result(library(), book.book, passage("c1", text), reply, profile);
    }
};

// The words around the object and the blanks around the name imitate a loose model reply. Extra
// entities are inserted right after the first one, so they have to bring their own leading comma.
std::string elara_reply(const std::string& extra_entities = "") {
    return R"(Here you go: {"entities": [{"type": "character", "name": " Elara ", "evidence": "Elara walked into Thornwood Forest at dawn.",
      "attributes": [{"attribute": "age", "value": "29", "quote": "twenty-nine years old"}]}
      )" + extra_entities + "]} thanks";
}

TEST_F(StoryScanTest, QuickPlansSampleEightPassagesSpreadOverTheBook) {
    // The index of sample i is i * (count - 1) / 7 rounded down, which takes in the first and last
    // passage. With nine passages, 6 * 8 / 7 gives 6 and 7 * 8 / 7 gives 8, so number 7 is left
    // out; with 22 the step is exactly 3.
    const std::vector<std::pair<int, std::vector<int>>> cases{
        {8, {0, 1, 2, 3, 4, 5, 6, 7}}, {9, {0, 1, 2, 3, 4, 5, 6, 8}}, {22, {0, 3, 6, 9, 12, 15, 18, 21}}};
    for (const auto& [count, expected] : cases) {
        // A fresh book for every count keeps the chapters of one case out of the next.
        testing::ReportBook sample;
        for (int i = 0; i < count; ++i)
            sample.chapter("c" + std::to_string(i), i, "Chapter", "Text of chapter " + std::to_string(i) + ".", 4);
        // A chapter of blanks yields no passage, so neither the sample nor the full count includes
        // it.
        sample.chapter("blank", count, "Blank", " ", 0);
        // A quick plan keeps no progress, so an empty profile is accepted here although a full
        // scan refuses it.
        const auto plan = story_ai::bible_scan_state(*sample.library, sample.book, false, false, "");
        std::vector<int> got;
        // Dropping the leading c leaves the chapter number. Had the blank chapter been sampled,
        // stoi would throw.
        for (const auto& p : plan.passages) got.push_back(std::stoi(p.chapterId.substr(1)));
        EXPECT_EQ(got, expected) << count;
        // For a quick plan the total is the size of the sample, not of the book.
        EXPECT_EQ(plan.totalPassages, expected.size());
        EXPECT_EQ(story_ai::book_scan_request(*sample.library, sample.book, true).size(), std::size_t(count));
    }
}

TEST_F(StoryScanTest, FullScanProgressIsKeptPerProfileAndResumes) {
    for (int i = 0; i < 10; ++i)
        book.chapter("c" + std::to_string(i), i, "Chapter", "Passage number " + std::to_string(i) + ".", 3);
    EXPECT_EQ(failure([&] { story_ai::bible_scan_state(library(), book.book, true, false, "   "); }),
              "Choose a writing provider and model before scanning.");
    EXPECT_EQ(failure([&] { story_ai::bible_scan_state(library(), book.book, true, false, std::string(1025, 'm')); }),
              "Choose a writing provider and model before scanning.");

    auto plan = story_ai::bible_scan_state(library(), book.book, true, false, "ollama:llama3");
    ASSERT_EQ(plan.passages.size(), 10u);
    for (int i = 0; i < 3; ++i) story_ai::mark_passage_scanned(library(), book.book, plan.passages[i], "ollama:llama3");
    // Marking the same passage again must not add a second fingerprint; the comma count below
    // depends on it.
    story_ai::mark_passage_scanned(library(), book.book, plan.passages[0], "ollama:llama3");
    plan = story_ai::bible_scan_state(library(), book.book, true, false, "ollama:llama3");
    // The total still counts the passages already done, while the list holds only those left to
    // scan.
    EXPECT_EQ(plan.totalPassages, 10u);
    ASSERT_EQ(plan.passages.size(), 7u);
    EXPECT_EQ(plan.passages.front().chapterId, "c3");
    // The profile is not trimmed: one leading blank makes it another profile with no progress of
    // its own.
    EXPECT_EQ(story_ai::bible_scan_state(library(), book.book, true, false, " ollama:llama3").passages.size(), 10u);

    const auto stored = keys_like("ai.bible_scan.v1:%");
    // Asking for the state under the other profile wrote nothing, so there is still one key.
    ASSERT_EQ(stored.size(), 1u);
    // The last part of the key has 43 characters although the profile has 13, so it is not the
    // profile's own text.
    EXPECT_EQ(stored[0].size(), std::string("ai.bible_scan.v1:book-1:").size() + 43);
    const std::string fingerprints = *setting(stored[0]);
    // Two commas separate three fingerprints, one for each marked passage.
    EXPECT_EQ(std::count(fingerprints.begin(), fingerprints.end(), ','), 2);

    // An edited passage comes back; a passage whose text is gone is refused.
    book.sql("UPDATE chapter SET content_html='<p>Passage number 0, rewritten.</p>' WHERE id='c0'");
    // The seven unscanned passages and the rewritten one make eight, since a fingerprint covers
    // the text and not just the chapter.
    EXPECT_EQ(story_ai::bible_scan_state(library(), book.book, true, false, "ollama:llama3").passages.size(), 8u);
    EXPECT_EQ(failure([&] { story_ai::mark_passage_scanned(library(), book.book, passage("gone", "Passage"), "p"); }),
              "This chapter belongs to another book.");
    // The old sentence ended in a full stop where the new one has a comma, so the old passage is
    // no longer found in the chapter.
    EXPECT_EQ(failure([&] { story_ai::mark_passage_scanned(library(), book.book, passage("c0", "Passage number 0."), "p"); }),
              "This chapter changed during the scan. Scan it again.");
}

TEST_F(StoryScanTest, ProgressIsBoundedAndDuplicatesAreStoredOnce) {
    book.chapter("c1", 0, "One", "x", 1);
    const std::string key = story_ai::scan_progress_key(book.book, "p");
    auto list = safe_json::Value::array();
    // Fills the list to its limit with made-up fingerprints, so that the next mark has to push one
    // out.
    for (int i = 0; i < 16384; ++i) list.push_back("f" + std::to_string(i));
    set(key, safe_json::write(list));
    story_ai::mark_passage_scanned(library(), book.book, passage("c1", "x"), "p");
    // If this repeat were stored as well, a second old entry would be dropped and the list would
    // begin with f2.
    story_ai::mark_passage_scanned(library(), book.book, passage("c1", "x"), "p");
    const auto stored = safe_json::parse_whole(*setting(key));
    ASSERT_EQ(stored->size(), 16384u);
    // The oldest entry, f0, made room for the new one at the end, so a dropped passage counts as
    // unscanned again.
    EXPECT_EQ((*stored)[0], "f1");
    EXPECT_EQ((*stored)[16383], story_ai::passage_fingerprint(passage("c1", "x")));
}

TEST_F(StoryScanTest, UnreadableStoredValuesAreSetAsideOnceAndTheNextCallStartsEmpty) {
    book.chapter("c1", 0, "One", elara_text, 20);
    const std::string progress = story_ai::scan_progress_key(book.book, "p");
    struct Case {
        std::string key, value, message, kept_prefix;
        std::function<void()> call;
    };
    // Each value is valid JSON that breaks one rule: a number among the fingerprints, suggestions
    // without the decided list, and a source with neither kind nor chapters. The progress key has
    // the book id in its middle, so its copy carries the mark at the end and not before the id.
    const std::vector<Case> cases{
        {progress, R"(["a",1])", "Saved scan progress could not be read.", progress + ".damaged-",
         [&] { story_ai::bible_scan_state(library(), book.book, true, false, "p"); }},
        {"ai.bible.suggestions:book-1", R"({"pending":[]})", "The saved story bible suggestions could not be read.",
         "ai.bible.suggestions.damaged-", [&] { story_ai::scan_suggestions(library(), book.book); }},
        {"ai.graph.sources:book-1", R"({"character:x":{"name":"X"}})", "The source index could not be read.",
         "ai.graph.sources.damaged-", [&] { take(elara_reply()); }},
    };
    for (const auto& c : cases) {
        set(c.key, c.value);
        EXPECT_EQ(failure(c.call), c.message);
        EXPECT_FALSE(setting(c.key)) << c.key;
        const auto kept = keys_like(c.kept_prefix + "%");
        ASSERT_EQ(kept.size(), 1u) << c.key;
        if (c.key.ends_with(":book-1")) EXPECT_TRUE(kept[0].ends_with(":book-1")) << kept[0];
        // The copy keeps the damaged text unchanged, so nothing the user had is lost.
        EXPECT_EQ(setting(kept[0]), c.value);
        EXPECT_EQ(failure(c.call), "no failure") << c.key;
    }
}

TEST(StoryScanPrompt, InstructionsGrowWithThePassageWeight) {
    // Weight decides, not bytes. The 1501 wide characters weigh 4 each, 6004 in all, and so pass
    // 6000 although they take only 4503 bytes; 6000 plain letters still stay in the lower tier.
    const struct {
        std::string text;
        uint32_t tokens;
        uint32_t limit;
    } cases[]{{std::string(6000, 'a'), 1600, 12},
              {std::string(6001, 'a'), 2800, 20},
              {[] { std::string s; for (int i = 0; i < 1501; ++i) s += "字"; return s; }(), 2800, 20},
              {"", 1600, 12}};
    for (const auto& c : cases) {
        const auto prompt = story_ai::bible_scan_instructions(c.text);
        EXPECT_EQ(prompt.maxTokens, c.tokens);
        EXPECT_EQ(story_ai::entity_limit(c.text), c.limit);
        // The limit named in the prompt must agree with entity_limit, or the model would be asked
        // for a different number than the one applied to its reply.
        EXPECT_NE(prompt.system.find("at most " + std::to_string(c.limit) + " total entities"), std::string::npos);
        EXPECT_EQ(prompt.temperature, 0.2);
        EXPECT_TRUE(prompt.jsonOutput);
    }
    const auto plain = story_ai::scan_prompt_template("  Elara \n");
    // The passage goes out untrimmed, so quotes can match the text as it stands.
    EXPECT_EQ(plain.passage, "  Elara \n");
    // Pins the number of line breaks in the template; adding or removing a line there means
    // changing this count.
    EXPECT_EQ(std::count(plain.system.begin(), plain.system.end(), '\n'), 21);
}

TEST_F(StoryScanTest, RepliesAreReadOnlyWhenTheyHoldAnEntityList) {
    book.chapter("c1", 0, "One", elara_text, 20);
    // The list must sit in an object that is not itself wrapped in an array, with or without words
    // before it. The bracketed word "[one]" is not JSON, so it does not keep the object after it
    // from being found. An object that has no list, or has something else in its place, gets a
    // message of its own.
    const std::pair<std::string, std::string> cases[]{
        {R"(["entities", []])", "The model returned an incomplete report. Try again or choose another model."},
        {"no json here", "The model returned an incomplete report. Try again or choose another model."},
        {R"([{"entities": []}])", "The model returned an incomplete report. Try again or choose another model."},
        {"Found these:\n[{\"entities\": []}]", "The model returned an incomplete report. Try again or choose another model."},
        {R"(Found [one] entity: {"entities": []})", "no failure"},
        {R"({"entities": {}})", "The model returned no story bible entity list."},
        {R"({"other": []})", "The model returned no story bible entity list."},
        {R"({"entities": []})", "no failure"},
    };
    for (const auto& [reply, message] : cases) EXPECT_EQ(failure([&] { take(reply, "p"); }), message) << reply;
    // An empty list is a finished scan too, so the only passage is not offered again.
    EXPECT_EQ(story_ai::bible_scan_state(library(), book.book, true, false, "p").passages.size(), 0u);
}

TEST_F(StoryScanTest, EntitiesBecomeSuggestionsOnlyWhenThePassageBearsThemOut) {
    book.chapter("c1", 0, "One", elara_text + std::string(" Ö rode in."), 20);
    const std::string text = elara_text + std::string(" Ö rode in.");
    const auto entity = [](const std::string& type, const std::string& name) {
        return R"({"type": ")" + type + R"(", "name": ")" + name + R"(", "evidence": "not in the text"})";
    };
    // The first row is the plain good case. A capital in the type or an unknown type rules an
    // entity out. "E" occurs only inside a longer word, and "elara" is not spelled that way in the
    // text, while the single letter "Ö" stands as a word and passes. The name of 161 characters is
    // neither in the text nor within the limit of 160.
    const struct {
        std::string type, name;
        bool suggested;
    } cases[]{{"character", "Elara", true},      {"Character", "Elara", false},   {"world_rule", "Elara", false},
              {"location", "E", false},          {"item", "elara", false},         {"character", "Ö", true},
              {"location", "Thornwood Forest", true}, {"item", std::string(161, 'x'), false}};
    std::string list;
    for (const auto& c : cases) list += (list.empty() ? "" : ",") + entity(c.type, c.name);
    const auto pending = take(R"({"entities": [)" + list + "]}", {}, text);
    std::vector<std::string> ids;
    for (const auto& c : pending) ids.push_back(c.id);
    // An id is the kind, a colon and the name in lower case, and the lowering reaches beyond
    // ASCII, as the last letter of the second id shows.
    EXPECT_EQ(ids, (std::vector<std::string>{"character:elara", "character:ö", "location:thornwood forest"}));
    // A paraphrased evidence gives the excerpt around the name, here from the text's start.
    EXPECT_EQ(pending[0].evidence, text.substr(0, 170));
    EXPECT_EQ(pending[0].chapterTitle, "One");
}

TEST_F(StoryScanTest, OnlyTheFirstTwelveElementsCount) {
    std::string text, list;
    // Thirteen names, the third with a type that is refused. It still uses up a place: twelve
    // elements are looked at and one falls out, which gives 11. A limit on accepted entities would
    // have given 12.
    for (int i = 0; i < 13; ++i) {
        const std::string name = "Name" + std::string(1, char('A' + i));
        text += name + " ";
        list += (i ? "," : "") + std::string(R"({"type": ")") + (i == 2 ? "world_rule" : "character") +
                R"(", "name": ")" + name + R"("})";
    }
    book.chapter("c1", 0, "One", text, 13);
    EXPECT_EQ(take(R"({"entities": [)" + list + "]}", {}, text).size(), 11u);
}

TEST_F(StoryScanTest, KnownDecidedAndRepeatedEntitiesAddOnlyToSourcesAndFacts) {
    book.chapter("c1", 0, "One", elara_text, 20);
    {
        auto lock = library().lock();
        // The capitals make sure that known entries are matched without regard to case.
        bible::insert_entry(lock.connection(), book.book, EntryType::location, "THORNWOOD FOREST", {});
    }
    const std::string forest = R"(,{"type": "location", "name": "Thornwood Forest"})";
    // Two repeats of the first entity. The second of them brings a fact whose attribute differs
    // from an earlier one only by case, and another written as a bare array of attribute, value
    // and quote.
    const std::string again = R"(,{"type": "character", "name": "elara"}, {"type": "character", "name": "Elara",
        "attributes": [{"attribute": "AGE", "value": "thirty", "quote": "She was twenty-nine"},
                       ["carries", "the amulet", "carried the Amulet of Dusk"]]})";
    const auto pending = take(elara_reply(forest + again));
    ASSERT_EQ(pending.size(), 1u);
    // The first value for an attribute stays, so "thirty" is dropped and only the second attribute
    // is added.
    ASSERT_EQ(pending[0].facts.size(), 2u);
    EXPECT_EQ(pending[0].facts[0].attribute, "age");
    EXPECT_EQ(pending[0].facts[1].attribute, "carries");

    // The lambda is called at once so that its lock is gone before the calls further down use the
    // library.
    const auto sources = [&] {
        auto lock = library().lock();
        return story_ai::load_entity_sources(lock.connection(), book.book);
    }();
    // A known entry is not suggested again, but its mention is still recorded as a source.
    ASSERT_TRUE(sources.contains("location:thornwood forest"));
    EXPECT_EQ(sources.at("character:elara").name, "Elara");
    // The set holds the name and the quotes of the facts, not the evidence sentence. The quote
    // behind the dropped "thirty" is among them, because sources are gathered apart from the facts
    // that are kept.
    EXPECT_EQ(sources.at("character:elara").chapters.at("c1"),
              (std::set<std::string>{"Elara", "She was twenty-nine", "carried the Amulet of Dusk", "twenty-nine years old"}));

    // False dismisses the candidate. Its id stays on record as decided, so the same reply suggests
    // nothing afterwards.
    story_ai::accept_candidate(library(), book.book, "character:elara", false, "");
    EXPECT_TRUE(take(elara_reply()).empty());
}

TEST_F(StoryScanTest, ACandidateKeepsItsFirstChapterAndTakesTheCurrentTitle) {
    book.chapter("c1", 0, "One", elara_text, 20);
    book.chapter("c2", 1, "Two", "Elara returns. She was nine hundred feet tall.", 8);
    // The passages still carry the title "One", so the new title can only come from the stored
    // chapter.
    book.sql("UPDATE chapter SET title='The Forest' WHERE id='c1'");
    take(elara_reply());
    const std::string other = R"({"entities": [{"type": "character", "name": "Elara",
        "attributes": [{"attribute": "height", "value": "huge", "quote": "nine hundred feet tall"}]}]})";
    // The height is quoted from c2, while the candidate stays tied to c1. Its quotes have to be
    // found in that chapter, so the new fact is not added and one remains.
    const auto pending = story_ai::apply_scan_result(library(), book.book, {"c2", "Two", "Elara returns. She was nine hundred feet tall."},
                                                     other, std::nullopt);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].chapterTitle, "The Forest");
    EXPECT_EQ(pending[0].facts.size(), 1u);
}

TEST_F(StoryScanTest, StoredDocumentsAreCompactInMemberOrder) {
    book.chapter("c1", 0, "One", elara_text, 20);
    take(elara_reply(R"(,{"type": "item", "name": "Amulet of Dusk"})"));
    // Python decodes the text and encodes it again without blanks and with other letters
    // unescaped; an equal result means the stored text was already compact. Its dictionaries keep
    // the order of members, so the lists compare that order too.
    const std::string script =
        "import json,subprocess,sys\n"
        "db=sys.argv[1]\n"
        "def value(key):\n"
        "    return subprocess.run(['sqlite3',db,\"SELECT value FROM app_setting WHERE key='\"+key+\"'\"],"
        "capture_output=True,text=True,check=True).stdout.rstrip('\\n')\n"
        "s=value('ai.bible.suggestions:book-1'); g=value('ai.graph.sources:book-1')\n"
        "for t in (s,g):\n"
        "    assert json.dumps(json.loads(t),separators=(',',':'),ensure_ascii=False)==t, t\n"
        "d=json.loads(s)\n"
        "assert list(d)==['pending','decided']\n"
        "assert list(d['pending'][0])==['id','chapter_id','chapter_title','kind','name','evidence','facts']\n"
        "assert list(d['pending'][0]['facts'][0])==['attribute','value','quote']\n"
        "e=json.loads(g)\n"
        "assert list(e)==sorted(e), list(e)\n"
        "assert all(list(v)==['name','kind','chapters'] for v in e.values())\n"
        "print('ok')\n";
    const std::string file = book.dir.file("check.py");
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::fputs(script.c_str(), out);
    // The script has to be closed before it runs, or its text might still sit in the buffer.
    std::fclose(out);
    // Error output is joined to the normal output, so a failed assertion shows up in the compared
    // string. The single quotes allow blanks in the paths but not another single quote.
    const std::string command = "python3 '" + file + "' '" + book.path() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result += buffer;
    pclose(pipe);
    EXPECT_EQ(result, "ok\n");
}

TEST_F(StoryScanTest, AFullPendingListRefusesANewEntityAndStoresNothing) {
    book.chapter("c1", 0, "One", elara_text, 20);
    story_ai::Suggestions full;
    // With the known candidate added below, these make 1024, the point at which a new one is
    // refused.
    for (int i = 0; i < 1023; ++i)
        full.pending.push_back({"character:n" + std::to_string(i), "c1", "One", "character", "N", "", {}});
    full.pending.push_back({"character:elara", "c1", "One", "character", "Elara", "Elara walked", {}});
    const std::string stored = story_ai::write_suggestions(full);
    set("ai.bible.suggestions:book-1", stored);

    // The entity is already pending, so the full list does not matter. The call returns 30
    // candidates although 1024 are stored.
    EXPECT_EQ(take(elara_reply(), "p").size(), 30u);
    // Read after that call, which may add facts to the known candidate; the comparison is with
    // this state and not with the one first stored.
    const auto after_known = setting("ai.bible.suggestions:book-1");
    EXPECT_EQ(failure([&] { take(elara_reply(R"(,{"type": "item", "name": "Amulet of Dusk"})"), "q"); }),
              "Review pending story bible suggestions before continuing the scan.");
    EXPECT_EQ(setting("ai.bible.suggestions:book-1"), after_known);
    // The passage is not marked under this profile, so it will be offered again once there is
    // room.
    EXPECT_FALSE(setting(story_ai::scan_progress_key(book.book, "q")));
    // The earlier call wrote the index, so it exists. The refused reply names the amulet, and its
    // absence here means that sources are not saved ahead of the suggestions.
    EXPECT_EQ(setting("ai.graph.sources:book-1")->find("amulet"), std::string::npos);
}

TEST_F(StoryScanTest, AcceptingAddsTheEntryWithItsFactsUnlessTheTextChanged) {
    book.chapter("c1", 0, "One", elara_text, 20);
    take(elara_reply());
    // Blanks are trimmed before the length is checked, so this name counts as empty.
    EXPECT_EQ(failure([&] { story_ai::accept_candidate(library(), book.book, "character:elara", true, "   "); }),
              "Choose a name between one and 160 characters.");

    // The evidence sentence is still there but the quote for the age is gone; one lost quote is
    // enough to refuse the candidate.
    book.sql("UPDATE chapter SET content_html='<p>Elara walked into Thornwood Forest at dawn. She was old.</p>'");
    EXPECT_EQ(failure([&] { story_ai::accept_candidate(library(), book.book, "character:elara", true, "Elara"); }),
              "The source passage changed. Review the current text before adding the entry manually.");
    // A refusal leaves the candidate pending, so it can be accepted after the text is restored.
    EXPECT_EQ(story_ai::scan_suggestions(library(), book.book).size(), 1u);

    book.sql("UPDATE chapter SET content_html=?1", {"<p>" + std::string(elara_text) + "</p>"});
    {
        auto lock = library().lock();
        bible::insert_entry(lock.connection(), book.book, EntryType::character, "ELARA", {});
    }
    // The existing entry is in capitals, so the clash is found without regard to case.
    EXPECT_EQ(failure([&] { story_ai::accept_candidate(library(), book.book, "character:elara", true, "Elara"); }),
              "An entry with this name already exists. Edit the suggested name or dismiss it.");
    // The entry takes the edited name, trimmed. The returned list holds what is still pending,
    // here nothing.
    EXPECT_TRUE(story_ai::accept_candidate(library(), book.book, "character:elara", true, " Elara Vance ").empty());

    const auto entries = [&] {
        auto lock = library().lock();
        return bible::list_entries(lock.connection(), book.book);
    }();
    const auto added = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.name == "Elara Vance"; });
    // Stops here if the entry is missing, since the next check reads through the iterator.
    ASSERT_NE(added, entries.end());
    // The fact's attribute has become a field of the entry.
    EXPECT_EQ(added->data.value("age", ""), "29");
    // Not pending any more: deciding it again changes nothing.
    EXPECT_TRUE(story_ai::accept_candidate(library(), book.book, "character:elara", true, "").empty());
}

TEST_F(StoryScanTest, DecidingOneOfThirtyOneBringsTheLastForward) {
    // The setting below is written under this id, so the two have to agree.
    book.book = "book-1";
    story_ai::Suggestions document;
    for (int i = 0; i < 31; ++i)
        document.pending.push_back({"item:i" + std::to_string(i), "c1", "One", "item", "I", "", {}});
    set("ai.bible.suggestions:book-1", story_ai::write_suggestions(document));
    EXPECT_EQ(story_ai::scan_suggestions(library(), book.book).size(), 30u);
    // The answer is again the first 30, of exactly 30 left, so the candidate that did not fit
    // before now comes last.
    const auto after = story_ai::accept_candidate(library(), book.book, "item:i4", false, "");
    ASSERT_EQ(after.size(), 30u);
    EXPECT_EQ(after.back().id, "item:i30");
    EXPECT_EQ(failure([&] { story_ai::scan_suggestions(library(), "no-such-book"); }),
              "That book isn't in your library anymore.");
}

TEST(StoryCandidates, FactsAreChosenByTheirQuotes) {
    // The leading blanks and the wide characters are there for quotes that depend on them.
    const std::string passage = "  She was twenty-nine years old. 十二個漢字十二個漢字十二個 end";
    const auto fact = [](const std::string& quote, const std::string& attribute = "age", const std::string& value = "29") {
        return safe_json::Value{{"attribute", attribute}, {"value", value}, {"quote", quote}, {"extra", 1}};
    };
    // A quote needs twelve characters: "was twenty-" has eleven and fails, one letter more passes.
    // It must match the passage in case and blanks, and attribute and value may not be blank. The
    // array form needs its three parts in order. The last list holds a number and five equal
    // facts; the number is skipped, repeats are not merged, and no more than four are kept.
    const struct {
        safe_json::Value attributes;
        std::size_t kept;
    } cases[]{
        {safe_json::Value::object(), 0},
        {"text", 0},
        {nullptr, 0},
        {safe_json::Value::array({fact("was twenty-")}), 0},
        {safe_json::Value::array({fact("was twenty-n")}), 1},
        {safe_json::Value::array({fact("十二個漢字十二個漢字十二")}), 1},
        {safe_json::Value::array({fact("  She was twenty")}), 1},
        {safe_json::Value::array({fact(" she was twenty")}), 0},
        {safe_json::Value::array({fact("was twenty-nine", " ")}), 0},
        {safe_json::Value::array({fact("was twenty-nine", "age", "  ")}), 0},
        {safe_json::Value::array({safe_json::Value::array({"age", "29", "twenty-nine years"})}), 1},
        {safe_json::Value::array({safe_json::Value::array({"age", "twenty-nine years"})}), 0},
        {safe_json::Value::array({fact("was twenty-nine"), 5, fact("was twenty-nine"), fact("was twenty-nine"),
                                  fact("was twenty-nine"), fact("was twenty-nine")}),
         4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(story_ai::select_facts(&c.attributes, passage).size(), c.kept) << c.attributes.dump();
    // A null pointer stands for an entity without attributes and gives no facts.
    EXPECT_TRUE(story_ai::select_facts(nullptr, passage).empty());
}

TEST(StoryCandidates, StoredCandidatesReadByStrictRules) {
    // An unknown member is ignored, but a missing or null one makes the candidate unreadable, even
    // when only the facts are absent. The array form names nothing, so it needs its seven parts in
    // order, with facts as arrays too.
    const struct {
        std::string json;
        bool reads;
    } cases[]{
        {R"({"id":"a","chapter_id":"c","chapter_title":"t","kind":"item","name":"n","evidence":"e","facts":[],"x":1})", true},
        {R"({"id":"a","chapter_id":"c","chapter_title":"t","kind":"item","name":"n","evidence":"e"})", false},
        {R"({"id":"a","chapter_id":"c","chapter_title":"t","kind":"item","name":"n","evidence":"e","facts":null})", false},
        {R"({"id":null,"chapter_id":"c","chapter_title":"t","kind":"item","name":"n","evidence":"e","facts":[]})", false},
        {R"(["a","c","t","item","n","e",[["x","y","z"]]])", true},
        {R"(["a","c","t","item","n","e"])", false},
    };
    // The parse result is dereferenced unchecked, so every text in the table must be valid JSON.
    for (const auto& c : cases)
        EXPECT_EQ(story_ai::read_candidate(*safe_json::parse_whole(c.json)).has_value(), c.reads) << c.json;
}

TEST(StoryCandidates, PruningTouchesOnlyTheChapterGiven) {
    std::vector<BibleCandidate> pending{{"a", "c1", "", "item", "A", "kept", {{"x", "y", "gone"}, {"x", "y", "kept"}}},
                                        {"b", "c1", "", "item", "B", "gone", {}},
                                        {"c", "c2", "", "item", "C", "gone", {}},
                                        {"d", "c1", "", "item", "D", "", {}}};
    // The first candidate loses just the fact whose quote is gone, the second goes with its
    // evidence, and the third has the same lost evidence but belongs to another chapter. The
    // fourth stays because empty evidence is found in any text.
    story_ai::prune_chapter_candidates(pending, "c1", "this is kept");
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].facts.size(), 1u);
    EXPECT_EQ(pending[1].id, "c");
    EXPECT_EQ(pending[2].id, "d");
}

TEST(StoryDamaged, KeysKeepTheirBookEnding) {
    // The mark is put before the book id only when the key ends with that id; in the second key
    // the id stands in the middle, so the mark goes to the end.
    EXPECT_EQ(story_ai::damaged_key("ai.guardian.decisions:b1", "b1", 42), "ai.guardian.decisions.damaged-42:b1");
    EXPECT_EQ(story_ai::damaged_key("ai.bible_scan.v1:b1:abc", "b1", 42), "ai.bible_scan.v1:b1:abc.damaged-42");
}

}  // namespace
}  // namespace quenbar
