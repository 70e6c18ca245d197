/*
 * Checks the embedded AI report catalogue, a JSON object whose entries hold prompts, settings such
 * as temperature, and a generation schema stored as JSON text. The catalogue is parsed once and
 * shared; small helpers list its entries, find a schema member by path and collect schema
 * problems. The tests compare this data with tables and counts written out here, so adding or
 * retuning a report often means editing those too. Some tests also use the program's own schema
 * parser and validator, and the last one gives the raw text to Python.
 */
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai_report_data.h"
#include "ai/ai_reports/catalog.h"
#include "ai/ai_reports/schema.h"
#include "support/temp_dir.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

// Every report with its label, in the order the catalogue text lists them.
const std::vector<std::pair<std::string, std::string>> reports = {
    {"outline:worldbuilding", "World-Building"}, {"outline:act-structure", "Act Structure"},
    {"outline:heros-journey", "Hero's Journey"}, {"outline:story-spine", "Story Spine"},
    {"outline:story-circle", "Story Circle"}, {"outline:turning-points", "Turning Points"},
    {"outline:inciting-incident", "Inciting Incident"}, {"outline:climax-builder", "Climax Builder"},
    {"outline:foreshadow-payoff", "Foreshadow Payoff"}, {"outline:red-herrings", "Red Herrings"},
    {"outline:plot-twists", "Plot Twists"}, {"outline:cliffhanger-maker", "Cliffhanger Maker"},
    {"outline:narrative-gaps", "Narrative Gaps"}, {"outline:plot-gaps", "Plot Gaps"},
    {"outline:subplot-resolution", "Subplot Resolution"}, {"outline:alt-endings", "Alt. Endings"},
    {"outline:summaries", "Summaries"}, {"outline:scene-goals", "Scene Goals"},
    {"outline:chapter-purposes", "Chapter Purposes"}, {"outline:chapter-retitler", "Chapter Retitler"},
    {"outline:titles", "Title Ideas"}, {"outline:opening-variety", "Opening Variety"},
    {"outline:mirror-scenes", "Mirror Scenes"}, {"outline:reader-questions", "Reader Questions"},
    {"characters:motivation-conflict", "Motivation Conflict"}, {"characters:desire-need", "Desire vs Need"},
    {"characters:fatal-flaw", "Fatal Flaw"}, {"characters:wound-tracker", "Wound Tracker"},
    {"characters:secret-tracker", "Secret Tracker"}, {"characters:lie-detector", "Lie Detector"},
    {"characters:goal-tracker", "Goal Tracker"}, {"characters:empathy", "Empathy Score"},
    {"characters:growth", "Growth Arcs"}, {"characters:interview", "Character Interview"},
    {"characters:rel-dynamics", "Relationship Dynamics"}, {"characters:relationship-arcs", "Relationship Arcs"},
    {"characters:power-dynamics", "Power Dynamics"}, {"characters:voice-contrast", "Voice Distinction (quick)"},
    {"characters:voice-fingerprint", "Character Voice Profiles"}, {"characters:introductions", "Introductions"},
    {"characters:agency", "Protagonist Agency"}, {"characters:naming", "Character Naming"},
    {"characters:age-consistency", "Age Consistency"}, {"characters:alias-tracker", "Alias Tracker"},
    {"characters:dossiers", "Dossiers"}, {"analysis:pacing-heat-map", "Pacing Heat Map"},
    {"analysis:pacing-rx", "Pacing Rx"}, {"analysis:tension-escalation", "Tension Escalation"},
    {"analysis:stakes-escalation", "Stakes"}, {"analysis:suspense-meter", "Suspense Meter"},
    {"analysis:micro-tension", "Micro-Tension"}, {"analysis:sentiment", "Sentiment Arc"},
    {"analysis:emotional-arc", "Emotional Arc"}, {"analysis:emotional-beats", "Emotional Beats"},
    {"analysis:scene-types", "Scene Types"}, {"analysis:scene-purpose", "Scene Purpose"},
    {"analysis:transitions", "Transitions"}, {"analysis:chapter-compression", "Chapter Compression"},
    {"analysis:flashbacks", "Flashbacks"}, {"analysis:backstory", "Backstory"},
    {"analysis:info-reveals", "Info Reveals"}, {"analysis:cliches", "Clichés"},
    {"analysis:metaphor-density", "Metaphors"}, {"analysis:expo-dumps", "Info Dumps"},
    {"analysis:narrative-voice", "Narrator's Voice"}, {"analysis:tone", "Tone Consistency"},
    {"analysis:first-draft-fixer", "First Draft Fixer"}, {"analysis:dialogue-balance", "Dialogue Balance"},
    {"analysis:dialogue-attribution", "Dialogue Attribution"}, {"analysis:dialogue-pace", "Dialogue Pace"},
    {"analysis:dialogue-auth", "Dialogue Authenticity"}, {"analysis:dialogue-subtext", "Dialogue Subtext"},
    {"analysis:pov", "POV Check"}, {"analysis:names", "Names"}, {"analysis:motivations", "Motivations"},
    {"analysis:char-consistency", "Character Consistency"}, {"analysis:char-arcs", "Character Arcs"},
    {"analysis:antagonist", "Antagonist"}, {"analysis:unreliable-narrator", "Narrator Reliability"},
    {"analysis:consistency", "Plot Holes & Logic"}, {"analysis:world-consistency", "World Consistency"},
    {"analysis:timeline", "Timeline"}, {"analysis:conflicts", "Conflicts"}, {"analysis:symbolism", "Symbolism"},
    {"analysis:motifs", "Motif Tracker"}, {"analysis:thematic-resonance", "Thematic Resonance"},
    {"analysis:theme-development", "Theme Development"}, {"analysis:setting-atmo", "Setting & Atmosphere"},
    {"analysis:genre-benchmark", "Genre Fit"}, {"analysis:reader-experience", "Reader Experience"},
    {"analysis:manuscript-health", "Manuscript health"}, {"analysis:coach", "Writing Coach"},
    {"analysis:first-lines", "First Lines"}, {"analysis:opening-hooks", "Opening Hooks"},
    {"analysis:hooks", "Chapter Hooks"}, {"analysis:endings", "Endings"},
    {"analysis:cliffhangers", "Cliffhangers"}, {"analysis:prologue-necessity", "Prologue Check"},
    {"analysis:epilogue-check", "Epilogue Check"}, {"analysis:ai-dev-editor", "Developmental Editor"},
    {"analysis:ai-continuity", "Continuity (Vididodova Vazuzovi)"},
    {"analysis:ai-show-dont-tell", "Show Don't Tell"}, {"analysis:ai-dialogue", "Dialogue Analysis"},
    {"analysis:ai-voice-dna", "Voice DNA"}, {"analysis:ai-voice-diff", "Character Voice Distinction"},
    {"analysis:ai-pacing", "Pacing Dashboard"}, {"analysis:ai-engagement", "Engagement Prediction"},
    {"publishing:pitch", "Pitch Kit"}, {"publishing:query-hook", "Query Hook"}, {"publishing:logline", "Logline"},
    {"publishing:elevator-pitch", "Elevator Pitch"}, {"publishing:synopsis", "Synopsis"},
    {"publishing:comp-titles", "Comp Titles"}, {"publishing:blurb", "Blurb Generator"},
    {"publishing:back-cover", "Back Cover"}, {"publishing:cover-copy", "Cover Copy"},
    {"publishing:title-assessment", "Title Assessment"}, {"publishing:genre", "Genre Intelligence"},
    {"publishing:genre-conventions", "Genre Conventions"}, {"publishing:market-positioning", "Market Positioning"},
    {"publishing:reader-personas", "Reader Personas"}, {"publishing:age-rating", "Age Rating"},
    {"publishing:tropes", "Trope Subverter"}, {"publishing:sequel-potential", "Sequel Potential"},
    {"publishing:series-bible", "Series Bible"}, {"publishing:pricing", "Pricing"},
    {"publishing:checklist", "Submission Checklist"}, {"publishing:sensitivity", "Sensitivity Read"},
    {"publishing:isbn-ready", "ISBN Ready"}, {"publishing:query-letter", "Query Letter"},
};

// Parses on the first call and keeps the tree for the rest of the run, so pointers and references
// into it stay valid across the tests. Repeated keys are refused, because a second entry under the
// same id could otherwise hide the first from every check here.
const Value& catalogue() {
    static const Value parsed = *safe_json::parse_whole(embedded::ai_reports(), safe_json::Keys::refuse_repeated);
    return parsed;
}

// Every entry, and each variant under its "id#name" form.
std::vector<std::pair<std::string, const Value*>> entries_and_variants() {
    // The pointers lead into the shared tree of catalogue(), not into copies, so the vector can be
    // returned and kept. A variant comes after its own entry, as publishing:query-letter#synopsis
    // does after publishing:query-letter.
    std::vector<std::pair<std::string, const Value*>> out;
    for (const auto& [id, entry] : catalogue().items()) {
        out.emplace_back(id, &entry);
        if (entry.contains("variants"))
            for (const auto& [name, variant] : entry.at("variants").items()) out.emplace_back(id + "#" + name, &variant);
    }
    return out;
}

// The entry holds its schema as a string, so it takes a second parse to reach the members. Each
// call builds a new tree, which the caller must keep alive while it uses a pointer that node_at
// returned for it.
Value schema_of(const Value& entry) { return Value::parse(entry.at("generationSchema").get<std::string>()); }

// The node a dotted member path names; arrays are stepped through to their items.
const Value* node_at(const Value& schema, const std::string& path) {
    // Arrays are unwrapped only before another name is looked up, so a path that ends on an array
    // returns the array node itself: "issues" leads to the list, "issues.detail" to a member of
    // its items. The result points into the given schema and is null when a name is not declared.
    const Value* node = &schema;
    size_t start = 0;
    while (start <= path.size()) {
        while (node->value("type", "") == "array" && node->contains("items")) node = &node->at("items");
        // For "issues.detail" the first dot is at 6, which gives "issues" and a new start of 7. No
        // second dot is found, so the path's size, 13, takes its place and gives "detail". The
        // start then becomes 14, past the size, and the loop ends.
        const auto dot = std::min(path.find('.', start), path.size());
        const auto name = path.substr(start, dot - start);
        if (!node->contains("properties") || !node->at("properties").contains(name)) return nullptr;
        node = &node->at("properties").at(name);
        start = dot + 1;
    }
    return node;
}

// Problems of one schema node and its subtree, each prefixed by its path.
void check_node(const Value& node, const std::string& path, std::vector<std::string>& problems) {
    // A node without a type reads as an empty string, which is not in this set, so it is reported
    // too. Problems are gathered rather than asserted, so that one run can show several of them
    // with their paths.
    static const std::set<std::string> types{"object", "array", "string", "integer", "number", "boolean"};
    const auto type = node.value("type", "");
    if (!types.contains(type)) problems.push_back(path + ": type " + type);
    if (node.contains("enum") && type != "string") problems.push_back(path + ": enum on " + type);
    // Bounds are accepted on integer alone; a minimum on a number node counts as a problem.
    if ((node.contains("minimum") || node.contains("maximum")) && type != "integer")
        problems.push_back(path + ": bounds on " + type);
    if (type == "object") {
        const auto& properties = node.at("properties");
        // The default is true, so an object that leaves the keyword out is reported just like one
        // that sets it to true. Only an explicit false passes.
        if (node.value("additionalProperties", true) != false) problems.push_back(path + ": additionalProperties");
        std::set<std::string> names, order;
        for (const auto& [name, child] : properties.items()) {
            names.insert(name);
            check_node(child, path + "." + name, problems);
        }
        // Comparing sets finds missing and unknown names but not repeats, so the list's length is
        // compared as well: an order of a, a, b for the members a and b gives equal sets but 3
        // against 2. The sequence cannot be judged here, because the parsed object does not keep
        // the written order; the Python test does that.
        for (const auto& name : node.value("x-order", Value::array())) order.insert(name.get<std::string>());
        if (order != names || node.value("x-order", Value::array()).size() != names.size())
            problems.push_back(path + ": x-order");
        for (const auto& name : node.value("required", Value::array()))
            if (!names.contains(name.get<std::string>())) problems.push_back(path + ": required " + name.dump());
    } else if (node.contains("properties") || node.contains("x-order") || node.contains("required")) {
        problems.push_back(path + ": object keywords on " + type);
    }
    // An array without items is allowed and simply ends the walk. The comparisons lists checked
    // further down depend on this.
    if (type == "array" && node.contains("items")) check_node(node.at("items"), path + "[]", problems);
}

TEST(AiReportCatalogContent, ReportsLabelsAndOrder) {
    // Equal sizes are asserted first. Since the loop then finds each listed id at a later position
    // than the one before, no id is listed twice and the catalogue cannot hold a report that the
    // list lacks.
    ASSERT_EQ(catalogue().size(), reports.size());
    ASSERT_EQ(reports.size(), 130u);
    size_t last = 0;
    for (const auto& [id, label] : reports) {
        const auto screen = report_label(id);
        ASSERT_TRUE(screen) << id;
        EXPECT_EQ(screen->label, label) << id;
        // The text lists the families and their reports in this order.
        const auto at = embedded::ai_reports().find("\n  \"" + id + "\": {");
        // The search is for a line break, two spaces, the quoted id and an opening brace, so an id
        // mentioned inside a prompt does not count as an entry. A missing id gives npos, the
        // largest size_t; last then takes that value, and the order check fails for all later ids
        // as well.
        EXPECT_NE(at, std::string::npos) << id;
        EXPECT_GT(at, last) << id;
        last = at;
    }
    // The family sizes add up to the total: 24 + 21 + 62 + 23 = 130. Moving a report to another
    // family changes two of them.
    const std::map<std::string, size_t> families{{"outline", 24}, {"characters", 21}, {"analysis", 62}, {"publishing", 23}};
    for (const auto& [family, count] : families) EXPECT_EQ(report_catalog(family).size(), count) << family;
    // The listing and the parsed tree run in id order, unlike the written text, which starts with
    // outline:worldbuilding. The first and last ids stand in for the whole order here.
    const auto analysis = report_catalog("analysis");
    EXPECT_EQ(analysis.front().id, "analysis:ai-continuity");
    EXPECT_EQ(analysis.back().id, "analysis:world-consistency");
    EXPECT_EQ(catalogue().begin().key(), "analysis:ai-continuity");
    EXPECT_EQ((--catalogue().end()).key(), "publishing:tropes");
}

TEST(AiReportCatalogContent, SchemasAreReadableAndClosed) {
    for (const auto& [id, entry] : entries_and_variants()) {
        const auto text = entry->at("generationSchema").get<std::string>();
        EXPECT_TRUE(parse_field(text)) << id;
        // schema_object has to give the same tree as a plain JSON parse, so nothing in a schema is
        // lost or altered when it is read that way.
        EXPECT_EQ(schema_object(text), Value::parse(text)) << id;
        std::vector<std::string> problems;
        check_node(Value::parse(text), id, problems);
        // Comparing with an empty vector makes a failure print the problems themselves, which a
        // check of empty() would not do.
        EXPECT_EQ(problems, std::vector<std::string>{}) << id;
    }
}

TEST(AiReportCatalogContent, RequiredFieldIsARequiredRootMember) {
    // The "required" key has three states: absent, null, or an object that names a field and a
    // kind. The closing figures cover them all: 106 + 10 + 1 + 1 + 1 entries with a field, 10
    // without the key and one with null make 130.
    std::map<std::string, int> kinds;
    std::set<std::string> without;
    for (const auto& [id, entry] : entries_and_variants()) {
        if (!entry->contains("required")) {
            without.insert(id);
            continue;
        }
        const auto& required = entry->at("required");
        if (required.is_null()) {
            EXPECT_EQ(id, "analysis:manuscript-health");
            continue;
        }
        const auto field = required.at("field").get<std::string>();
        const auto kind = required.at("type").get<std::string>();
        // Variants go through the same checks but stay out of the tally, so that its total can be
        // set against the number of reports.
        if (id.find('#') == std::string::npos) ++kinds[kind];
        const auto schema = schema_of(*entry);
        const auto& root_required = schema.at("required");
        // The named field must also be required at the root of the schema. Otherwise a reply could
        // fit the schema and still lack the one member its entry depends on.
        EXPECT_NE(std::find(root_required.begin(), root_required.end(), field), root_required.end()) << id;
        const Value* node = node_at(schema, field);
        ASSERT_TRUE(node) << id;
        const auto type = node->at("type").get<std::string>();
        // The kinds "truthy" and "defined" say nothing about the schema type, so they pass without
        // a comparison. The kind "number" accepts an integer node too, since an integer is also a
        // number.
        if (kind == "array" || kind == "string") {
            EXPECT_EQ(type, kind) << id;
        } else if (kind == "number") {
            EXPECT_TRUE(type == "number" || type == "integer") << id;
        }
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"array", 106}, {"string", 10}, {"number", 1}, {"truthy", 1}, {"defined", 1}}));
    EXPECT_EQ(without, (std::set<std::string>{"analysis:consistency", "analysis:ai-dev-editor", "analysis:ai-show-dont-tell",
                                              "analysis:ai-dialogue", "analysis:ai-voice-dna", "analysis:ai-voice-diff",
                                              "analysis:ai-pacing", "analysis:ai-engagement", "publishing:genre",
                                              "publishing:query-letter"}));
    // The tally above only counts kinds; this table ties particular fields to their reports. The
    // query-letter#synopsis variant has a required field of its own although its parent entry is
    // among those without the key, so the two must not be treated alike.
    const std::map<std::string, std::pair<std::string, std::string>> named{
        {"publishing:title-assessment", {"overallScore", "number"}},
        {"outline:inciting-incident", {"incitingIncident", "truthy"}},
        {"outline:climax-builder", {"climaxChapterId", "defined"}},
        {"analysis:antagonist", {"name", "string"}},
        {"analysis:narrative-voice", {"person", "string"}},
        {"analysis:unreliable-narrator", {"narratorReliability", "string"}},
        {"analysis:prologue-necessity", {"verdict", "string"}},
        {"analysis:epilogue-check", {"prologueVerdict", "string"}},
        {"publishing:pitch", {"logline", "string"}},
        {"publishing:synopsis", {"fullSynopsis", "string"}},
        {"publishing:age-rating", {"rating", "string"}},
        {"publishing:sequel-potential", {"seriesPotential", "string"}},
        {"publishing:query-letter#synopsis", {"synopsis", "string"}},
    };
    for (const auto& [id, want] : named) {
        const auto& required = catalog_entry(id).at("required");
        EXPECT_EQ(std::pair(required.at("field").get<std::string>(), required.at("type").get<std::string>()), want) << id;
    }
}

// Pins members that are looked up by name. Renaming or retyping one would still leave a
// well-formed schema that passes the structural test, so the change would show only here.
TEST(AiReportCatalogContent, MembersTheChecksAndViewsRead) {
    // A path is written the way node_at reads it: "chapters.id" means the id of an item in the
    // chapters array. The type is the one expected at the end of the path.
    struct Member {
        const char* id;
        const char* path;
        const char* type;
    };
    const Member members[] = {
        // Reply checks and the whole-manuscript scan.
        {"analysis:ai-voice-dna", "comparisons", "array"},
        {"analysis:ai-voice-dna", "profile.vocabulary.score", "integer"},
        {"analysis:ai-engagement", "comparisons", "array"},
        {"outline:opening-variety", "chapters.id", "string"},
        {"outline:chapter-retitler", "chapters.id", "string"},
        {"outline:cliffhanger-maker", "chapters.id", "string"},
        {"analysis:ai-dev-editor", "strengths", "array"},
        {"analysis:ai-dev-editor", "issues", "array"},
        {"analysis:ai-dev-editor", "openingSuggestions", "array"},
        {"analysis:ai-dev-editor", "subplots", "array"},
        // The language check of a whole-manuscript run reads the prose under its explanation keys.
        {"analysis:ai-dev-editor", "overallAssessment", "string"},
        {"analysis:ai-dev-editor", "strengths.detail", "string"},
        {"analysis:ai-dev-editor", "issues.detail", "string"},
        {"analysis:ai-dev-editor", "issues.suggestion", "string"},
        {"analysis:ai-dev-editor", "openingSuggestions.suggestion", "string"},
        {"analysis:ai-dev-editor", "subplots.detail", "string"},
        {"analysis:ai-continuity", "issues.chapter", "string"},
        {"analysis:ai-continuity", "issues.quote", "string"},
        {"analysis:ai-continuity", "issues.conflictsWithChapter", "string"},
        {"analysis:ai-continuity", "issues.conflictsWithQuote", "string"},
        {"analysis:ai-continuity", "issues.conflictsWith", "string"},
        {"analysis:ai-continuity", "issues.kind", "string"},
        {"analysis:ai-continuity", "issues.title", "string"},
        {"analysis:ai-continuity", "issues.description", "string"},
        {"analysis:ai-continuity", "issues.suggestion", "string"},
        {"analysis:ai-continuity", "issues.severity", "string"},
        {"analysis:ai-continuity", "issues.type", "string"},
        {"analysis:ai-continuity", "summary", "string"},
        {"analysis:ai-continuity", "unverifiedSourceCount", "integer"},
        // Filter pickers.
        {"outline:worldbuilding", "prompts.category", "string"},
        {"outline:worldbuilding", "prompts.question", "string"},
        {"outline:red-herrings", "redHerrings.effectiveness", "string"},
        {"outline:narrative-gaps", "gaps.severity", "string"},
        {"outline:subplot-resolution", "subplots.status", "string"},
        {"outline:reader-questions", "questions.status", "string"},
        {"characters:growth", "characters.arcType", "string"},
        {"characters:introductions", "characters.role", "string"},
        {"analysis:chapter-compression", "chapters.verdict", "string"},
        {"analysis:cliches", "cliches.type", "string"},
        {"analysis:first-draft-fixer", "issues.severity", "string"},
        {"analysis:consistency", "issues.type", "string"},
        {"analysis:world-consistency", "issues.severity", "string"},
        {"analysis:motifs", "motifs.type", "string"},
        {"publishing:genre-conventions", "conventions.status", "string"},
        {"publishing:checklist", "items.status", "string"},
        {"publishing:sensitivity", "flags.level", "string"},
        // Special layouts.
        {"publishing:query-letter", "queryLetter", "string"},
        {"publishing:query-letter#synopsis", "synopsis", "string"},
        {"publishing:synopsis", "logline", "string"},
        {"publishing:synopsis", "setupParagraph", "string"},
        {"publishing:synopsis", "risingActionParagraph", "string"},
        {"publishing:synopsis", "climaxParagraph", "string"},
        {"publishing:synopsis", "resolutionParagraph", "string"},
        {"publishing:synopsis", "fullSynopsis", "string"},
        {"publishing:synopsis", "wordCount", "integer"},
        {"publishing:synopsis", "querySummary", "string"},
        {"analysis:reader-experience", "chapters.id", "string"},
        {"analysis:reader-experience", "chapters.engagementScore", "number"},
        {"analysis:reader-experience", "chapters.curiosityLevel", "number"},
        // Copy buttons: text leaves and the members of the composite formats.
        {"outline:chapter-retitler", "chapters.suggestions.title", "string"},
        {"outline:titles", "bookTitleAlternatives.title", "string"},
        {"outline:titles", "chapters.alternatives", "array"},
        {"characters:naming", "characters.alternatives", "array"},
        {"publishing:query-hook", "hooks.text", "string"},
        {"publishing:comp-titles", "pitchFormula", "string"},
        {"publishing:blurb", "blurbs.text", "string"},
        {"publishing:cover-copy", "copies.text", "string"},
        {"publishing:cover-copy", "tagline", "string"},
        {"publishing:title-assessment", "alternatives.title", "string"},
        {"publishing:market-positioning", "pitchAngle", "string"},
        {"publishing:pitch", "logline", "string"},
        {"publishing:pitch", "elevatorPitch", "string"},
        {"publishing:pitch", "queryPitch", "string"},
        {"publishing:pitch", "synopsis", "string"},
        {"outline:summaries", "summaries.title", "string"},
        {"outline:summaries", "summaries.summary", "string"},
        {"characters:interview", "interview.question", "string"},
        {"characters:interview", "interview.answer", "string"},
        {"outline:plot-twists", "twists.title", "string"},
        {"outline:plot-twists", "twists.setup", "string"},
        {"outline:plot-twists", "twists.payoff", "string"},
        {"outline:plot-twists", "twists.retroactiveMeaning", "string"},
        {"outline:alt-endings", "alternatives.title", "string"},
        {"outline:alt-endings", "alternatives.pitch", "string"},
        {"outline:alt-endings", "alternatives.keyChange", "string"},
        {"outline:alt-endings", "alternatives.emotionalImpact", "string"},
    };
    for (const auto& m : members) {
        // The parsed schema is held in a local because node points into it. A missing member ends
        // the test through ASSERT, while a wrong type is recorded and the loop goes on.
        const auto schema = schema_of(catalog_entry(m.id));
        const Value* node = node_at(schema, m.path);
        ASSERT_TRUE(node) << m.id << " " << m.path;
        EXPECT_EQ(node->at("type"), m.type) << m.id << " " << m.path;
    }
    // The copied lists hold texts; the compared lists are untyped, so a check can drop blank texts and keep the rest.
    const std::pair<const char*, const char*> copied_lists[] = {{"outline:titles", "chapters.alternatives"},
                                                                {"characters:naming", "characters.alternatives"}};
    // The schema is a temporary here and lives until the end of the full expression, so the
    // pointer from node_at is used at once and not stored. The paths checked in these two loops
    // also stand in the table above, whose ASSERT has already ruled out a null node.
    for (const auto& [id, path] : copied_lists)
        EXPECT_EQ(node_at(schema_of(catalog_entry(id)), path)->at("items").at("type"), "string") << id;
    for (const char* id : {"analysis:ai-voice-dna", "analysis:ai-engagement"})
        EXPECT_FALSE(node_at(schema_of(catalog_entry(id)), "comparisons")->contains("items")) << id;
}

TEST(AiReportCatalogContent, ContinuityScanResultFitsTheReportSchema) {
    // The result a whole-manuscript scan writes, with the finding members it fills.
    const auto result = Value::parse(R"({"issues":[{"chapter":"Chapter 1","conflictsWithChapter":"Chapter 3",
        "conflictsWithQuote":"Her eyes were brown.","description":"d","kind":"contradiction","quote":"Her eyes were grey.",
        "severity":"major","suggestion":"s","title":"Eye colour","type":"continuity"}],"summary":"Review the findings."})");
    const auto field = parse_field(catalog_entry("analysis:ai-continuity").at("generationSchema").get<std::string>());
    ASSERT_TRUE(field);
    // An empty optional means that the value fits. This form has neither conflictsWith nor
    // unverifiedSourceCount, so the schema may not require them, yet the next form adds both and
    // must fit as well.
    EXPECT_EQ(validate_schema(*field, result, "report"), std::nullopt);
    // After matching, the stored result also carries the conflict note and the count of dropped findings.
    auto matched = result;
    matched["issues"][0]["conflictsWith"] = "Storm Night — Her eyes were brown.";
    matched["unverifiedSourceCount"] = 1;
    EXPECT_EQ(validate_schema(*field, matched, "report"), std::nullopt);
    // A query keeps only its own passage.
    auto query = result;
    // The copy starts from the unmatched result and loses both conflict members, so the schema has
    // to leave these optional too. Its kind must accept "query" as well as the "contradiction"
    // used above.
    for (const char* member : {"conflictsWithChapter", "conflictsWithQuote"}) query["issues"][0].erase(member);
    query["issues"][0]["kind"] = "query";
    EXPECT_EQ(validate_schema(*field, query, "report"), std::nullopt);
}

TEST(AiReportCatalogContent, PlaceholdersComeFromTheList) {
    // These names may appear in the system, prompt and guided texts, while the chapter line
    // template has its own smaller set below. A new placeholder has to be added to the right set
    // and to the count at the end of the test.
    const std::set<std::string> prompt_names{
        "bible", "chapterCount", "chapterSnippets", "chapterWords", "coverage", "evidence", "firstText", "firstTitle",
        "firstWords", "formattedChapterWords", "formattedTotalWords", "genre", "genreJson", "genreList", "genreOrCategory",
        "knownCastLine", "knownCharactersLine", "lastText", "lastTitle", "pages", "pitchCharacters", "sampledWords",
        "secondChapter", "synopsis", "title", "totalWords"};
    const std::set<std::string> line_names{"number", "id", "title", "words", "understanding", "understandingOrEmpty"};
    // Only word characters directly between doubled braces match, and group 1 holds the bare name:
    // {{title}} gives "title".
    const std::regex placeholder(R"(\{\{(\w+)\}\})");
    const auto names_in = [&](const std::string& text) {
        std::set<std::string> names;
        // The names are copied into a set, so a placeholder that occurs several times in one text
        // is reported once, and the result does not depend on the text after the call.
        for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) names.insert((*it)[1]);
        return names;
    };
    std::set<std::string> used;
    for (const auto& [id, entry] : entries_and_variants()) {
        // No report has all four keys, because guidedSystem and guidedPassage exclude each other,
        // so absent ones are skipped rather than treated as errors.
        for (const char* key : {"system", "prompt", "guidedSystem", "guidedPassage"}) {
            if (!entry->contains(key)) continue;
            for (const auto& name : names_in(entry->at(key).get<std::string>())) {
                EXPECT_TRUE(prompt_names.contains(name)) << id << " " << key << " " << name;
                used.insert(name);
            }
        }
        if (entry->contains("chapters"))
            for (const auto& name : names_in(entry->at("chapters").at("line").get<std::string>())) {
                EXPECT_TRUE(line_names.contains(name)) << id << " " << name;
                used.insert(name);
            }
        // The indexed reports reach the manuscript only through the index put in front of their prompt.
        if (entry->value("cachedIndex", false)) {
            EXPECT_EQ(names_in(entry->at("prompt").get<std::string>()).size(), 0u) << id;
        }
    }
    // The two sets hold 26 and 6 names and share only "title", so 31 distinct names mean that each
    // allowed name is used somewhere. When the last text using a placeholder drops it, the name
    // has to leave its set and this count has to go down.
    EXPECT_EQ(used.size(), 31u);
}

TEST(AiReportCatalogContent, PromptsEndWithTheTaskAndGuidedFormsDropTheReplyShape) {
    // A sentence mark followed by a space shows that more text follows it. In "Rate each act.
    // Explain why." the mark after "act" matches, while the final period has nothing behind it and
    // does not.
    const std::regex sentence_end(R"([.!?] )");
    for (const auto& [id, entry] : entries_and_variants()) {
        const auto prompt = entry->at("prompt").get<std::string>();
        // The task is the text after the last blank line; adding 2 skips the two line breaks. The
        // checks below ask for one line, a closing period and no earlier sentence end, which
        // together make it a single sentence.
        const auto task = prompt.substr(prompt.rfind("\n\n") + 2);
        EXPECT_EQ(task.find('\n'), std::string::npos) << id;
        EXPECT_TRUE(task.ends_with(".")) << id;
        EXPECT_FALSE(std::regex_search(task, sentence_end)) << id << ": " << task;
    }
    // The reply shape is recognised by this exact phrase. The settings test demands the same
    // phrase in the system text of reports without an index, so a new wording has to be entered in
    // both tests.
    for (const auto& [id, entry] : catalogue().items())
        for (const char* key : {"guidedSystem", "guidedPassage"})
            if (entry.contains(key)) {
                EXPECT_EQ(entry.at(key).get<std::string>().find("Return ONLY valid JSON"), std::string::npos) << id;
            }
}

// Tallies the catalogue's entries by the text that key returns for them. An empty text leaves the
// entry out, which is how absent settings are skipped. Variants are not visited.
template <typename F>
std::map<std::string, int> count_by(F key) {
    std::map<std::string, int> counts;
    for (const auto& [id, entry] : catalogue().items())
        if (auto k = key(id, entry); !k.empty()) ++counts[k];
    return counts;
}

// The entries for which `key` gives a value, with that value.
template <typename F>
std::map<std::string, std::string> values_by(F key) {
    // Comparing this whole map with an expected one proves two things at once: the listed entries
    // have the given value, and no other entry has the setting.
    std::map<std::string, std::string> values;
    for (const auto& [id, entry] : catalogue().items())
        if (auto k = key(entry); !k.empty()) values[id] = k;
    return values;
}

TEST(AiReportCatalogContent, SettingsMatchTheTables) {
    // Values are compared as their JSON text. Since at() throws on a missing key, each entry needs
    // a temperature, and the counts add up to all 130.
    EXPECT_EQ(count_by([](auto&, const Value& e) { return e.at("temperature").dump(); }),
              (std::map<std::string, int>{{"0.4", 70}, {"0.3", 32}, {"0.5", 12}, {"0.6", 7}, {"0.7", 5}, {"0.8", 2},
                                          {"0.85", 1}, {"0.2", 1}}));
    // These counts add up to 124 and not 130, because the six indexed reports have no maxTokens.
    // The loop further down checks that split entry by entry.
    EXPECT_EQ(count_by([](auto&, const Value& e) { return e.contains("maxTokens") ? e.at("maxTokens").dump() : ""; }),
              (std::map<std::string, int>{{"2000", 49}, {"1500", 38}, {"3400", 12}, {"1200", 11}, {"2500", 8},
                                          {"3500", 2}, {"1000", 2}, {"8000", 1}, {"4000", 1}}));

    // Collects one member of the optional chapters block for each report that has it. The values
    // are dumped JSON, so strings keep their quotes and escapes: a separator of one line break is
    // the four characters quote, backslash, n, quote.
    const auto chapters = [](const std::string& member) {
        return values_by([member](const Value& e) {
            return e.contains("chapters") && e.at("chapters").contains(member) ? e.at("chapters").at(member).dump() : "";
        });
    };
    const auto lines = chapters("line");
    EXPECT_EQ(lines.size(), 80u);
    std::map<std::string, int> line_counts;
    for (const auto& [id, line] : lines) ++line_counts[line];
    EXPECT_EQ(line_counts.size(), 17u);
    // The wanted template is dumped too, so that its quotes and line break are escaped like those
    // in the keys. Indexing the map with an unknown key yields 0, so a reworded template shows up
    // as 0 against 38.
    EXPECT_EQ(line_counts[Value("Chapter {{number}} (ID: {{id}}): \"{{title}}\"\n{{understandingOrEmpty}}").dump()], 38);
    EXPECT_EQ(chapters("separator"),
              (std::map<std::string, std::string>{{"outline:story-spine", "\"\\n\""},
                                                  {"analysis:first-draft-fixer", "\"\\n\""},
                                                  {"analysis:pov", "\"\\n\\n---\\n\\n\""},
                                                  {"analysis:endings", "\"\\n\\n---\\n\\n\""}}));
    // Seven reports have a limit of 6 and ten a limit of 8. The comparison covers the whole map,
    // so a limit on an eighteenth report fails as well.
    std::map<std::string, std::string> limits;
    for (const char* id : {"characters:desire-need", "characters:empathy", "characters:voice-fingerprint", "characters:naming",
                           "analysis:narrative-voice", "publishing:age-rating", "publishing:sensitivity"})
        limits[id] = "6";
    for (const char* id : {"outline:inciting-incident", "characters:wound-tracker", "characters:goal-tracker",
                           "characters:alias-tracker", "analysis:micro-tension", "analysis:cliches", "analysis:metaphor-density",
                           "analysis:expo-dumps", "analysis:dialogue-attribution", "analysis:dialogue-pace"})
        limits[id] = "8";
    EXPECT_EQ(chapters("limit"), limits);

    std::map<std::string, std::string> samples;
    for (const char* id : {"outline:summaries", "analysis:names"}) samples[id] = R"({"openingChars":600})";
    for (const char* id : {"characters:voice-fingerprint", "analysis:backstory", "analysis:dialogue-attribution",
                           "analysis:dialogue-pace", "analysis:pov", "analysis:symbolism", "publishing:sensitivity"})
        samples[id] = R"({"openingChars":500})";
    for (const char* id : {"analysis:cliches", "analysis:metaphor-density", "analysis:expo-dumps", "analysis:narrative-voice"})
        samples[id] = R"({"openingChars":400})";
    // A dumped object lists its keys in sorted order, so closingChars has to stand before
    // openingChars in the expected text, however the catalogue writes them.
    samples["analysis:micro-tension"] = R"({"closingChars":200,"openingChars":300})";
    samples["outline:opening-variety"] = R"({"openingChars":200})";
    samples["analysis:opening-hooks"] = R"({"openingWords":150})";
    samples["analysis:hooks"] = R"({"openingWords":80})";
    samples["analysis:endings"] = R"({"closingWords":200})";
    samples["analysis:cliffhangers"] = R"({"closingWords":80})";
    samples["analysis:transitions"] = R"({"transitionWords":80})";
    EXPECT_EQ(values_by([](const Value& e) { return e.contains("sample") ? e.at("sample").dump() : ""; }), samples);

    std::map<std::string, std::string> minimum;
    for (const char* id : {"outline:story-circle", "outline:turning-points", "outline:foreshadow-payoff", "outline:plot-gaps",
                           "outline:opening-variety", "outline:mirror-scenes", "analysis:tension-escalation",
                           "analysis:transitions"})
        minimum[id] = "2";
    EXPECT_EQ(values_by([](const Value& e) { return e.contains("minChapters") ? e.at("minChapters").dump() : ""; }), minimum);
    // The message and the minimum are separate settings. outline:summaries and analysis:endings
    // have a message without minChapters, and five of the eight reports with a minimum have no
    // message in the catalogue.
    EXPECT_EQ(values_by([](const Value& e) { return e.value("minChaptersError", ""); }),
              (std::map<std::string, std::string>{{"outline:plot-gaps", "Need at least 2 chapters to check for gaps"},
                                                  {"outline:summaries", "No chapters with content to summarize"},
                                                  {"outline:opening-variety", "This tool needs at least 2 chapters to compare."},
                                                  {"analysis:transitions", "At least 2 chapters needed"},
                                                  {"analysis:endings", "No chapters with content to analyze"}}));
    EXPECT_EQ(values_by([](const Value& e) { return e.contains("requiresGenre") ? e.at("requiresGenre").dump() : ""; }),
              (std::map<std::string, std::string>{{"analysis:genre-benchmark", "true"}, {"publishing:tropes", "true"}}));

    // The indexed reports share one system text and carry their guided form as a passage.
    const auto indexed = values_by([](const Value& e) { return e.contains("cachedIndex") ? e.at("cachedIndex").dump() : ""; });
    EXPECT_EQ(indexed, (std::map<std::string, std::string>{{"outline:chapter-purposes", "true"}, {"analysis:pacing-heat-map", "true"},
                                                           {"analysis:sentiment", "true"}, {"analysis:emotional-arc", "true"},
                                                           {"analysis:emotional-beats", "true"},
                                                           {"analysis:theme-development", "true"}}));
    for (const auto& [id, entry] : catalogue().items()) {
        // Having cachedIndex decides which other keys an entry has. With it come guidedPassage and
        // neither maxTokens nor chapters; without it come guidedSystem, maxTokens and a system
        // text that asks for JSON. A report that changes sides needs all of these changed
        // together.
        const bool is_indexed = indexed.contains(id);
        EXPECT_EQ(entry.contains("guidedPassage"), is_indexed) << id;
        EXPECT_EQ(entry.contains("guidedSystem"), !is_indexed) << id;
        EXPECT_EQ(entry.contains("maxTokens"), !is_indexed) << id;
        if (is_indexed) {
            EXPECT_FALSE(entry.contains("chapters")) << id;
            EXPECT_TRUE(entry.at("system").get<std::string>().starts_with(
                "You are a literary analyst working from a chapter-by-chapter index of a novel."))
                << id;
            // One indexed entry serves as the reference, and equality with it makes the six system
            // texts identical. An edit to one of them has to be repeated in the other five.
            EXPECT_EQ(entry.at("system"), catalog_entry("analysis:sentiment").at("system")) << id;
        } else {
            EXPECT_NE(entry.at("system").get<std::string>().find("Return ONLY valid JSON"), std::string::npos) << id;
        }
    }

    // The settings that stand out from the rest.
    std::map<std::string, int> max_tokens{{"analysis:manuscript-health", 8000}, {"publishing:tropes", 4000},
                                          {"analysis:cliches", 3500},           {"analysis:symbolism", 3500},
                                          {"analysis:epilogue-check", 1000},    {"publishing:title-assessment", 1000}};
    // The tallies above tell how many reports have a value, but two reports could trade values
    // unnoticed. These maps tie the less common values to their ids.
    std::map<std::string, double> temperatures{{"publishing:tropes", 0.7}, {"outline:plot-twists", 0.85},
                                               {"outline:alt-endings", 0.8}, {"characters:interview", 0.8},
                                               {"analysis:names", 0.2}};
    // The prefix matches eight ids and four more are named in full, which gives the twelve reports
    // tallied at 3400. Comparing publishing:genre as a whole id keeps publishing:genre-conventions
    // out.
    for (const auto& [id, entry] : catalogue().items())
        if (id.starts_with("analysis:ai-") || id == "characters:dossiers" || id == "analysis:consistency" ||
            id == "publishing:genre" || id == "publishing:query-letter")
            max_tokens[id] = 3400, temperatures[id] = 0.3;
    // Six entries from the initial list and twelve from the loop make 18. A new report under the
    // analysis:ai- prefix raises this number and is then expected to use 3400 and 0.3 as well.
    EXPECT_EQ(max_tokens.size(), 18u);
    for (const auto& [id, tokens] : max_tokens) EXPECT_EQ(catalog_entry(id).at("maxTokens"), tokens) << id;
    for (const auto& [id, temperature] : temperatures) EXPECT_EQ(catalog_entry(id).at("temperature"), temperature) << id;
}

TEST(AiReportCatalogContent, TextLengths) {
    // Lengths in characters, not bytes.
    const auto length = [](const Value& text) {
        // In UTF-8 a continuation byte has 10 as its top two bits, so skipping those bytes counts
        // each character once, at its first byte. An em dash is E2 80 94: only E2 is counted,
        // giving 1 where the byte length is 3.
        const auto s = text.get<std::string>();
        return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    std::string longest;
    long longest_length = 0;
    for (const auto& [id, entry] : catalogue().items()) {
        const auto system = length(entry.at("system"));
        const auto prompt = length(entry.at("prompt"));
        EXPECT_GE(system, 320) << id;
        // This bound equals the longest length asserted at the end of the test, so when that text
        // grows or shrinks both numbers need to follow.
        EXPECT_LE(system, 7757) << id;
        EXPECT_GE(prompt, 74) << id;
        EXPECT_LE(prompt, 1156) << id;
        if (entry.contains("guidedSystem")) {
            // Each guided form must be shorter than its counterpart: guidedSystem is measured
            // against system, and guidedPassage against prompt.
            EXPECT_LT(length(entry.at("guidedSystem")), system) << id;
        }
        if (entry.contains("guidedPassage")) {
            EXPECT_LT(length(entry.at("guidedPassage")), prompt) << id;
        }
        // The strict comparison keeps the earlier entry on a tie, in the order of the parsed tree.
        if (system > longest_length) longest_length = system, longest = id;
    }
    EXPECT_EQ(longest, "analysis:ai-continuity");
    EXPECT_EQ(longest_length, 7757);
}

TEST(AiReportCatalogContent, PythonReadsEverySchema) {
    testing::TempDir dir;
    // The embedded text itself is written out, not a dump of the parsed tree, because a dump would
    // sort the members and lose the very order that the script checks.
    testing::write_file(dir.file("catalogue.json"), std::string(embedded::ai_reports()));
    // Python keeps the written order of members, so it can compare each x-order with its properties.
    const std::string script =
        "import json, sys\n"
        "def pairs(items):\n"
        "    keys = [k for k, _ in items]\n"
        "    assert len(keys) == len(set(keys)), keys\n"
        "    return dict(items)\n"
        "def walk(node, path, bad):\n"
        "    if node.get('type') == 'object':\n"
        "        if node.get('x-order') != list(node['properties']): bad.append(path + ' x-order')\n"
        "        if node.get('additionalProperties') is not False: bad.append(path + ' additionalProperties')\n"
        "        for name, child in node['properties'].items(): walk(child, path + '.' + name, bad)\n"
        "    if 'items' in node: walk(node['items'], path + '[]', bad)\n"
        "cat = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=pairs)\n"
        "bad = []\n"
        "for rid, entry in cat.items():\n"
        "    for name, e in [(rid, entry)] + [(rid + '#' + k, v) for k, v in entry.get('variants', {}).items()]:\n"
        "        walk(json.loads(e['generationSchema'], object_pairs_hook=pairs), name, bad)\n"
        "print(len(cat), bad)\n";
    // The script's pairs function gets an object's members before they become a dict, so a
    // repeated key trips its assert. It is also applied to the schema texts, which catalogue()
    // sees only as strings and so cannot check for repeats. Variants are named in the same id#name
    // form as in the C++ helpers.
    testing::write_file(dir.file("check.py"), script);
    // Error output is joined to normal output, so a failed assert appears in the mismatch with its
    // traceback. A good run prints the number of top-level entries and the empty list of problems.
    EXPECT_EQ(testing::run("python3 '" + dir.file("check.py") + "' '" + dir.file("catalogue.json") + "' 2>&1"), "130 []\n");
}

}  // namespace
}  // namespace quenbar::ai_reports
