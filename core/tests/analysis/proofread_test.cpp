/*
 * Checks the proofreader from its rule table up to its stored settings. The table must load whole,
 * refuse damaged input and be the same object for every thread. Sample sentences then go through a
 * small document builder into the checker, and the tests compare the marked text, messages,
 * offsets and order of the issues that come back. The settings tests write through a library
 * opened in memory and read back both the raw strings and the decoded values. Numeric values of
 * the check enumeration tie these parts together, since catalogue order also decides issue order
 * and saved order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "proofreading_catalog.h"
#include "analysis/proofread.h"
#include "analysis/proofread_catalog.h"
#include "store/library.h"
#include "store/settings.h"

namespace quenbar::proofread {
namespace {

// Each inner list becomes one block and each string in it one run. An empty inner list still adds
// a block, without runs, so it takes up a block index.
Document paragraphs(std::initializer_list<std::vector<std::string>> blocks) {
    Document document;
    for (const auto& runs : blocks) {
        DocBlock block;
        for (const std::string& text : runs) block.runs.push_back(TextRun{text, {}});
        document.blocks.push_back(block);
    }
    return document;
}

// Puts the whole text in one run of one block, so span offsets count from the start of the text
// itself.
std::vector<ProofreadIssue> check(const std::string& text, std::vector<ProofreadCheck> checks) {
    return check_document(paragraphs({{text}}), checks);
}

// The marked text of each issue, read back through its UTF-16 offsets.
std::vector<std::u16string> marked(const std::string& text, const std::vector<ProofreadIssue>& issues) {
    // The text is decoded by hand into UTF-16 first, because the spans index code units, not
    // bytes. It must be valid UTF-8: continuation bytes are read without a bounds check.
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Keeps only the payload bits of the lead byte. For é, bytes C3 A9, n is 2 and the mask
        // 0x1F, giving 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (c >= 0x10000) {
            // Code points past U+FFFF need a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
            // whose high bits 0x3D give D83D and low bits 0x200 give DE00.
            wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
        i += n;
    }
    std::vector<std::u16string> out;
    // The end offset is exclusive, so the difference is the length. The block index of the span is
    // ignored, which limits this helper to documents of one block.
    for (const auto& issue : issues) out.push_back(wide.substr(issue.span.start, issue.span.end - issue.span.start));
    return out;
}

TEST(ProofreadCatalogTest, ListsFifteenChecksInEnumerationOrder) {
    const auto checks = check_catalog();
    // Fatal on purpose: entries 0 and 14 are indexed further down.
    ASSERT_EQ(checks.size(), 15u);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        // Enumerators count from 1 and catalogue positions from 0, so entry i holds value i + 1.
        // Only the last two entries, 13 and 14, need AI.
        EXPECT_EQ(checks[i].check, static_cast<ProofreadCheck>(i + 1));
        EXPECT_EQ(checks[i].requiresAi, i >= 13) << checks[i].id;
    }
    EXPECT_EQ(checks[0], (ProofreadCheckInfo{ProofreadCheck::filterWord, "filter_word", "Filter Words", "Filter Word",
                                             "Style", "#7c3aed", false}));
    EXPECT_EQ(checks[14], (ProofreadCheckInfo{ProofreadCheck::cliche, "cliche", "Clichés (AI)", "Cliché Phrase",
                                              "AI checks", "#db2777", true}));
    const Catalog& table = catalog();
    // These sizes pin the embedded data, so adding or removing a word there means changing the
    // number here.
    EXPECT_EQ(table.pattern_checks.size(), 7u);
    EXPECT_EQ(table.misspellings.size(), 45u);
    EXPECT_EQ(table.non_adverbs.size(), 72u);
    EXPECT_EQ(table.stopwords.size(), 120u);
}

TEST(ProofreadCatalogTest, ADamagedCatalogueThrowsInsteadOfEnding) {
    const std::string good(embedded::proofreading_catalog());
    std::string bad_pattern = good;
    // The 17 characters replaced are the whole group; the new text lacks its closing parenthesis,
    // leaving a pattern that cannot compile. Should the group ever vanish from the catalogue,
    // replace throws on npos and the test fails.
    bad_pattern.replace(bad_pattern.find("(?:she|he|they|I)"), 17, "(?:she|he|they|I");
    // One sample for each kind of damage: broken JSON, a wrong top-level type, an empty list of
    // checks, and sound JSON holding a bad pattern.
    for (const std::string& text : {std::string("{"), std::string("[]"), std::string(R"({"checks":[]})"),
                                    bad_pattern}) {
        EXPECT_ANY_THROW(build_catalog(text)) << text.substr(0, 40);
    }
    // The untouched text must build, which shows that the edit above is what made the last sample
    // throw.
    EXPECT_NO_THROW(build_catalog(good));
}

TEST(ProofreadCatalogTest, ConcurrentFirstCallersShareOneTable) {
    std::vector<const Catalog*> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed. The
    // index is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &catalog(); });
    for (auto& t : threads) t.join();
    for (const Catalog* table : seen) EXPECT_EQ(table, seen[0]);
}

TEST(ProofreadPatternTest, AsciiRewrite) {
    // Word boundaries and \w shrink to ASCII, while \s stays as it is and gains U+FEFF, which
    // Unicode does not class as white space.
    EXPECT_EQ(ascii_pattern(R"(\bcat\b)"), R"((?-u:\b)cat(?-u:\b))");
    EXPECT_EQ(ascii_pattern(R"(\w+\s)"), R"([A-Za-z0-9_]+[\s\u{FEFF}])");
    EXPECT_EQ(ascii_pattern("plain (a|b)"), "plain (a|b)");
}

TEST(ProofreadPatternTest, PassiveVoiceSpans) {
    struct Case {
        const char* text;
        std::vector<std::string> phrases;
    };
    // A span runs from the auxiliary to the participle, taking in a word between them such as
    // NEVER, and keeps the case of the text. A "was" with "finished" gives no span, with or
    // without "off".
    const Case cases[] = {
        {"", {}},
        {"She took the letter.", {}},
        {"The work was finished.", {}},
        {"The work was finished off.", {}},
        {"The letter was taken.", {"was taken"}},
        {"It had been handed over.", {"had been handed"}},
        {"The door was opened and the key was stolen.", {"was opened", "was stolen"}},
        {"It WAS NEVER SEEN again.", {"WAS NEVER SEEN"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        const std::string text = c.text;
        // All the samples are ASCII, so the offsets can cut the std::string directly.
        for (const auto& span : passive_voice_spans(text)) found.push_back(text.substr(span.start, span.end - span.start));
        EXPECT_EQ(found, c.phrases) << c.text;
    }
}

TEST(ProofreadDocumentTest, WhatEachCheckMarks) {
    struct Case {
        const char* text;
        ProofreadCheck check;
        std::vector<std::u16string> marks;
    };
    using C = ProofreadCheck;
    // Several rows are there for their limits. A no-break space or U+FEFF separates words, but
    // "Shefelt" has no gap and gives nothing. Words such as "fly" and "family" end in -ly without
    // being marked as adverbs. A doubled word is marked at its second occurrence. Four sentences
    // opening with "He" give two marks, where three give one in the message test below.
    const Case cases[] = {
        {"She felt the cold.", C::filterWord, {u"She felt"}},
        {"SHE FELT the cold.", C::filterWord, {u"SHE FELT"}},
        {"Shefelt the cold.", C::filterWord, {}},
        {"she\u00A0felt it", C::filterWord, {u"she\u00A0felt"}},
        {"she\uFEFFfelt it", C::filterWord, {u"she\uFEFFfelt"}},
        {"He was very angry.", C::tellingEmotion, {u"was very angry"}},
        {"\"No,\" she said softly.", C::weakDialogueTag, {u"said softly"}},
        {"The letter was taken.", C::passiveVoice, {u"was taken"}},
        {"We knew it.", C::thoughtVerb, {u"We knew"}},
        {"\"Yes!\" he exclaimed.", C::saidBookism, {u"exclaimed"}},
        {"Her eyes flew across the room.", C::bodyAutonomy, {u"Her eyes flew"}},
        {"He ran quickly.", C::adverbDensity, {u"quickly"}},
        {"Only the fly, ugly and early, was family.", C::adverbDensity, {}},
        {"The garden was green. The garden was quiet.", C::wordEcho, {u"garden"}},
        {"It ended. then it began.", C::grammarCapitalization, {u"t"}},
        {"The the cat", C::grammarDoubleWord, {u"the"}},
        {"The thesis", C::grammarDoubleWord, {}},
        {"Recieve it.", C::spellingCommon, {u"Recieve"}},
        {"He ran. He sat. He slept. He woke.", C::sentenceStartRepeat, {u"He", u"He"}},
        {"Some text.", C::showDontTell, {}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(marked(text, check(text, {c.check})), c.marks) << c.text;
    }
}

TEST(ProofreadDocumentTest, MessagesQuoteWhatWasFound) {
    struct Case {
        const char* text;
        ProofreadCheck check;
        std::string explanation;
        std::optional<std::string> suggestion;
    };
    using C = ProofreadCheck;
    // Quotes from the text keep their case, as in "She felt", while the repeated sentence opening
    // is reported in lower case. A distance of 1 reads "1 word ago" and larger ones use the
    // plural. The telling emotion row expects no suggestion at all, not an empty one.
    const Case cases[] = {
        {"She felt the cold.", C::filterWord,
         "\"She felt\" is a filter word. It distances the reader from direct experience — remove the filter and put "
         "them inside the sensation.",
         "Cut the filter: instead of 'she felt the cold', write 'Cold crept up her spine.'"},
        {"He was sad.", C::tellingEmotion,
         "\"was sad\" names the emotion instead of showing it. Let the reader feel it through action, dialogue, or "
         "physical detail.",
         std::nullopt},
        {"He ran quickly.", C::adverbDensity,
         "\"quickly\" is an adverb. Orlevan: \"the road to hell is paved with adverbs.\" Strong verbs and concrete "
         "details usually do the job better.",
         "Try a more specific verb instead of \"quickly\". E.g. instead of \"ran quickly\", try \"sprinted\" or "
         "\"bolted\"."},
        {"The garden was green. The garden was quiet.", C::wordEcho,
         "\"garden\" was used 4 words ago. Repeated content words within a short span flatten prose rhythm.",
         "Vary with a synonym or restructure the sentence."},
        {"Rain rain", C::wordEcho,
         "\"rain\" was used 1 word ago. Repeated content words within a short span flatten prose rhythm.",
         "Vary with a synonym or restructure the sentence."},
        {"He ran. He sat. He slept.", C::sentenceStartRepeat,
         "3 sentences in a row start with \"he\". Vary your sentence openings to keep rhythm.",
         "Restructure this sentence to lead with a different word."},
        {"It ended. then it began.", C::grammarCapitalization,
         "\". t\" — a new sentence should start with a capital letter.", "Capitalize to \"T\"."},
        {"The the cat", C::grammarDoubleWord, "\"The the\" — word appears twice in a row.", "Delete one occurrence."},
        {"Recieve it.", C::spellingCommon, "\"Recieve\" appears to be misspelled.", "Did you mean \"receive\"?"},
    };
    for (const Case& c : cases) {
        const auto issues = check(c.text, {c.check});
        ASSERT_EQ(issues.size(), 1u) << c.text;
        EXPECT_EQ(issues[0].explanation, c.explanation);
        EXPECT_EQ(issues[0].suggestion, c.suggestion);
        // Label and colour must come from the catalogue entry of the same check, and the label is
        // the one for a single issue, "Filter Word" and not "Filter Words".
        const auto info = check_catalog()[check_index(c.check)];
        EXPECT_EQ(issues[0].label, info.issueLabel);
        EXPECT_EQ(issues[0].colorHex, info.colorHex);
    }
}

TEST(ProofreadDocumentTest, WordEchoWindowAndOldestOccurrence) {
    // The window holds the last 30 words: 29 words between the two is a repeat, 30 is not.
    std::string filler;
    // The repeated "a" raises no echo of its own, yet each one takes a place in the window.
    for (int i = 0; i < 29; ++i) filler += " a";
    EXPECT_EQ(check("garden" + filler + " garden", {ProofreadCheck::wordEcho}).size(), 1u);
    EXPECT_TRUE(check("garden" + filler + " a garden", {ProofreadCheck::wordEcho}).empty());
    // Twice within the window: the distance counts to the older one.
    const auto twice = check("stone a stone b stone", {ProofreadCheck::wordEcho});
    ASSERT_EQ(twice.size(), 2u);
    // The stones are words 0, 2 and 4. The last one reports 4 - 0 = 4; counting to the nearer one
    // would give 2.
    EXPECT_NE(twice[1].explanation.find("was used 4 words ago"), std::string::npos);
    // Each paragraph starts afresh.
    EXPECT_TRUE(check_document(paragraphs({{"The garden"}, {"The garden"}}), {ProofreadCheck::wordEcho}).empty());
}

TEST(ProofreadDocumentTest, OffsetsCountUtf16Units) {
    // é and the combining accent take one unit each, the emoji two: "she" starts at 11.
    const std::string text = "Caf\u00e9 e\u0301 \U0001F600 she felt it.";
    const auto issues = check(text, {ProofreadCheck::filterWord});
    ASSERT_EQ(issues.size(), 1u);
    // The same place is byte 15 and code point 10, so 11 can only come from counting UTF-16 units.
    EXPECT_EQ(issues[0].span.start, 11u);
    EXPECT_EQ(issues[0].span.end, 19u);
    EXPECT_EQ(marked(text, issues), std::vector<std::u16string>{u"she felt"});
}

TEST(ProofreadDocumentTest, BlocksRunsAndOrder) {
    // The first block is split just before "quickly", and the empty second block makes the last
    // one index 2.
    const Document document = paragraphs({{"He ran ", "quickly. She felt it."}, {}, {"Recieve the the gift."}});
    // Out of catalogue order and with filterWord twice; the repeat must not double its issue,
    // hence four issues below.
    const std::vector<ProofreadCheck> all{ProofreadCheck::spellingCommon, ProofreadCheck::filterWord,
                                          ProofreadCheck::adverbDensity, ProofreadCheck::grammarDoubleWord,
                                          ProofreadCheck::filterWord};
    const auto issues = check_document(document, all);
    ASSERT_EQ(issues.size(), 4u);
    EXPECT_EQ(issues[0].check, ProofreadCheck::adverbDensity);
    // Offsets run on across runs: "He ran " fills 0 to 6, so "quickly" in the second run is 7 to
    // 14 of the block.
    EXPECT_EQ(issues[0].span, (TextSpan{0, 7, 14}));
    EXPECT_EQ(issues[1].check, ProofreadCheck::filterWord);
    EXPECT_EQ(issues[2].check, ProofreadCheck::spellingCommon);
    EXPECT_EQ(issues[2].span.block, 2u);
    EXPECT_EQ(issues[3].check, ProofreadCheck::grammarDoubleWord);
    EXPECT_TRUE(check_document(document, {}).empty());
    EXPECT_TRUE(check_document(Document{}, all).empty());
    // The AI checks may be requested here, but this call returns no issues for them.
    EXPECT_TRUE(check_document(document, {ProofreadCheck::showDontTell, ProofreadCheck::cliche}).empty());
}

TEST(ProofreadDocumentTest, IssuesAtOneStartComeInCheckOrder) {
    // Sorted by start first: the telling emotion found first starts later.
    const auto issues = check("He felt sad.", {ProofreadCheck::tellingEmotion, ProofreadCheck::filterWord});
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].check, ProofreadCheck::filterWord);
    EXPECT_EQ(issues[1].check, ProofreadCheck::tellingEmotion);
    // At one start, the earlier check of the catalogue leads.
    const auto same = check("Was was taken.", {ProofreadCheck::grammarDoubleWord, ProofreadCheck::passiveVoice});
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0].span.start, 4u);
    EXPECT_EQ(same[0].check, ProofreadCheck::passiveVoice);
    EXPECT_EQ(same[1].check, ProofreadCheck::grammarDoubleWord);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty in-memory
// library.
class ProofreadSettingsTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    std::optional<std::string> setting(const std::string& key) {
        // The lock lasts until the helper returns, so no test still holds it when it passes the
        // library to get_settings or set_settings.
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key);
    }
    void put(const std::string& key, const std::string& value) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), key, value);
    }
    static std::vector<ProofreadCheck> all() {
        std::vector<ProofreadCheck> checks;
        for (int i = 1; i <= 15; ++i) checks.push_back(static_cast<ProofreadCheck>(i));
        return checks;
    }
};

TEST_F(ProofreadSettingsTest, DefaultsWithNothingStored) {
    // With no keys stored, proofreading is off, every check is selected, the AI ones included, and
    // markers are not hidden.
    EXPECT_EQ(get_settings(*library), (ProofreadSettings{false, all(), false}));
}

TEST_F(ProofreadSettingsTest, SavingWritesIdsInCatalogueOrder) {
    set_settings(*library, {true, {ProofreadCheck::spellingCommon, ProofreadCheck::filterWord}, false});
    // The checks were passed with spelling first but are stored in catalogue order, as text ids
    // and not enumeration numbers.
    EXPECT_EQ(setting("proofread.checks"), R"(["filter_word","spelling_common"])");
    EXPECT_EQ(setting("proofread.on"), "1");
    EXPECT_EQ(setting("proofread.hide_markers"), "0");
    EXPECT_EQ(get_settings(*library),
              (ProofreadSettings{true, {ProofreadCheck::filterWord, ProofreadCheck::spellingCommon}, false}));
    set_settings(*library, {false, {}, true});
    // An empty selection is stored as an empty array. That keeps it apart from a missing value,
    // which reads back as all checks.
    EXPECT_EQ(setting("proofread.checks"), "[]");
    EXPECT_EQ(get_settings(*library), (ProofreadSettings{false, {}, true}));
}

TEST_F(ProofreadSettingsTest, StoredValuesAsTheyRead) {
    struct Case {
        std::string checks, on, hide;
        ProofreadSettings expected;
    };
    // An unknown id is dropped and the rest put in catalogue order. Text that is not JSON, an
    // object, or an array with a non-string element loses the whole list and falls back to all
    // checks, so "filter_word" beside 3 does not survive alone. The flags are true for exactly
    // "1": "true", "yes" and a "1" with a space around it read as false.
    const std::vector<Case> cases = {
        {R"(["cliche","nonsense","filter_word"])", "1", "1",
         {true, {ProofreadCheck::filterWord, ProofreadCheck::cliche}, true}},
        {"not json", "true", "yes", {false, all(), false}},
        {R"({"filter_word":1})", "0", "0", {false, all(), false}},
        {R"(["filter_word",3])", " 1", "1 ", {false, all(), false}},
        {"[]", "1", "0", {true, {}, false}},
    };
    for (const Case& c : cases) {
        // The cases share one library, so all three keys are rewritten each time and nothing
        // carries over from the case before.
        put("proofread.checks", c.checks);
        put("proofread.on", c.on);
        put("proofread.hide_markers", c.hide);
        EXPECT_EQ(get_settings(*library), c.expected) << c.checks;
    }
}

}  // namespace
}  // namespace quenbar::proofread
