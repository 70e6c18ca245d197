/*
 * Checks how report ids resolve to catalogue entries, labels, reply schemas, feedback reasons and
 * continuity status. Two helpers turn a thrown CoreError into a plain value, so the same ids can
 * go through catalog_entry and require_entry and the outcomes be compared. Those ids are partly
 * fixed bad ones and partly read from the catalogue itself, so the comparison follows the
 * catalogue as it grows. The tests keep no state between them and can run in any order.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "ai/ai_reports/catalog.h"
#include "store/core_error.h"
#include "shared/safe_json.h"

namespace quenbar::ai_reports {
namespace {

// An empty result means the lookup succeeded. Only CoreError is caught, so an exception of another
// type still fails the calling test.
std::string refusal(const std::string& id) {
    try {
        catalog_entry(id);
    } catch (const CoreError& e) {
        return e.what();
    }
    return "";
}

TEST(AiReportCatalog, EntriesAndVariants) {
    // A variant is addressed as base id, "#", variant name. It resolves to an entry of its own but
    // carries no label, so report_label has nothing to return for it.
    const auto& synopsis = catalog_entry("publishing:query-letter#synopsis");
    EXPECT_EQ(synopsis.at("maxTokens"), 3400);
    EXPECT_EQ(synopsis.at("temperature"), 0.3);
    EXPECT_FALSE(synopsis.contains("label"));
    EXPECT_FALSE(report_label("publishing:query-letter#synopsis"));
    // A bad variant must not fall back to its base entry: an empty name, an unknown name, a
    // missing base and a second "#" are refused with the same message.
    for (const char* id : {"publishing:query-letter#", "publishing:query-letter#other", "#synopsis", "nothing",
                           "publishing:cover-copy#synopsis", "publishing:query-letter#synopsis#x"})
        EXPECT_EQ(refusal(id), "This writing report is unavailable.") << id;
}

bool required(const std::string& id) {
    try {
        require_entry(id);
        return true;
    } catch (const CoreError&) {
        return false;
    }
}

TEST(AiReportCatalog, RequiredIdsAreTheEntriesAndTheirVariants) {
    std::vector<std::string> ids{"publishing:query-letter#",
                                 "publishing:query-letter#other",
                                 "#synopsis",
                                 "nothing",
                                 "",
                                 "publishing:cover-copy#synopsis",
                                 "publishing:query-letter#synopsis#x",
                                 "publishing:query-letter#maxTokens"};
    for (const char* family : {"analysis", "characters", "outline", "publishing"}) {
        for (const auto& screen : report_catalog(family)) {
            ids.push_back(screen.id);
            // "label" is a field name, not a variant name; like "#maxTokens" above, it probes
            // whether the two lookups treat such a suffix alike.
            ids.push_back(screen.id + "#label");
            const auto& entry = catalog_entry(screen.id);
            if (entry.contains("variants"))
                for (const auto& [variant, body] : entry.at("variants").items())
                    ids.push_back(screen.id + "#" + variant);
        }
    }
    // Eight ids are fixed, so more than 122 must come from the loops. Without this floor, an empty
    // catalogue would let the comparison below pass almost unexercised.
    EXPECT_GT(ids.size(), 130u);
    for (const auto& id : ids) EXPECT_EQ(required(id), refusal(id).empty()) << id;
    EXPECT_TRUE(required("publishing:query-letter#synopsis"));
    EXPECT_EQ(refusal("nothing"), "This writing report is unavailable.");
}

TEST(AiReportCatalog, LabelsAndFamilies) {
    const auto screen = report_label("publishing:cover-copy");
    ASSERT_TRUE(screen);
    EXPECT_EQ(*screen, (Screen{"publishing:cover-copy", "publishing", "cover-copy", "Cover Copy", true}));
    std::vector<std::string> ids;
    for (const auto& s : report_catalog("publishing")) ids.push_back(s.id);
    ASSERT_EQ(ids.size(), 23u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids.front(), "publishing:age-rating");
    EXPECT_EQ(ids.back(), "publishing:tropes");
    // A family must match in full and in case. An unknown one gives an empty list, not an
    // exception.
    EXPECT_TRUE(report_catalog("publish").empty());
    EXPECT_TRUE(report_catalog("Publishing").empty());
}

TEST(AiReportCatalog, SchemasFeedbackAndContinuity) {
    EXPECT_TRUE(generation_schema("outline:opening-variety")->starts_with("{\"type\":\"object\""));
    EXPECT_NE(generation_schema("publishing:query-letter#synopsis")->find("\"synopsis\""), std::string::npos);
    EXPECT_FALSE(generation_schema("tool:missing"));
    EXPECT_FALSE(generation_schema("tool:"));
    // An editorial tool's reply schema comes from its check catalogue, written compactly.
    const auto pov = generation_schema("tool:pov-check");
    ASSERT_TRUE(pov);
    EXPECT_TRUE(pov->starts_with("{\"additionalProperties\":false,\"properties\":{\"findings\":"));
    const auto parsed = safe_json::parse_whole(*pov);
    ASSERT_TRUE(parsed);
    // Array comparison is ordered, so "summary" has to come before "findings".
    EXPECT_EQ((*parsed)["required"], (safe_json::Value{"summary", "findings"}));
    EXPECT_EQ((*parsed)["properties"]["findings"]["items"]["properties"]["category"]["enum"],
              safe_json::Value::array({"character"}));
    EXPECT_FALSE(generation_schema("analysis:unknown"));

    // The same number 3 gives a reason only when the flag is false. Number 0 gives none, and 5 is
    // out of range and throws.
    EXPECT_EQ(feedback_reasons("publishing:cover-copy", false, 3).reason, "Incomplete coverage");
    EXPECT_FALSE(feedback_reasons("publishing:cover-copy", true, 3).reason);
    EXPECT_FALSE(feedback_reasons("publishing:cover-copy", false, 0).reason);
    try {
        feedback_reasons("publishing:cover-copy", false, 5);
        ADD_FAILURE();
    } catch (const CoreError& e) {
        EXPECT_STREQ(e.what(), "Choose a feedback reason.");
    }

    EXPECT_TRUE(is_continuity("analysis:ai-dev-editor"));
    EXPECT_TRUE(is_continuity("analysis:ai-continuity"));
    EXPECT_FALSE(is_continuity("analysis:ai-continuity "));
    EXPECT_FALSE(is_continuity("Analysis:ai-continuity"));
    EXPECT_FALSE(is_continuity(""));
}

}  // namespace
}  // namespace quenbar::ai_reports
