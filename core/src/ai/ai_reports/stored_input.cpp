/*
 * Turns a report input into compact JSON text and reads that text back. Writing copies member by
 * member, while reading is strict: a missing member, a wrong type or a number out of range, in the
 * object or in one chapter, rejects the whole text, so a caller gets a complete input or nothing.
 * The writer and the reader each spell out the member names, so a renamed or added member has to
 * change in both.
 */
#include "ai/ai_reports/stored_input.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "shared/safe_json.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

const Value* member(const Value& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Takes unsigned JSON integers alone, so -1, 3.0 and "3" all give nothing. The bound is checked at
// 64 bits before a caller narrows the value: 4294967296 against the 32-bit bound is refused
// instead of wrapping to 0.
std::optional<uint64_t> number(const Value* value, uint64_t max) {
    if (!value || !value->is_number_unsigned()) return std::nullopt;
    const auto n = value->get<uint64_t>();
    return n <= max ? std::optional<uint64_t>(n) : std::nullopt;
}

std::optional<std::string> text(const Value* value) {
    return value && value->is_string() ? std::optional<std::string>(value->get<std::string>()) : std::nullopt;
}

std::optional<ReportChapterInput> read_chapter(const Value& value) {
    if (!value.is_object()) return std::nullopt;
    constexpr uint64_t u32_max = std::numeric_limits<uint32_t>::max();
    constexpr uint64_t u64_max = std::numeric_limits<uint64_t>::max();
    const auto number_value = number(member(value, "number"), u32_max);
    const auto words = number(member(value, "words"), u64_max);
    const auto total = number(member(value, "total_words"), u64_max);
    const auto source = text(member(value, "source"));
    if (!number_value || !words || !total || !source) return std::nullopt;
    std::optional<uint32_t> excerpt_index;
    // A missing index and an explicit null both mean that the chapter has none. A value that is
    // present but of the wrong type or size rejects the chapter, so damage is not mistaken for "no
    // index".
    if (const Value* index = member(value, "excerpt_index"); index && !index->is_null()) {
        const auto n = number(index, u32_max);
        if (!n) return std::nullopt;
        excerpt_index = static_cast<uint32_t>(*n);
    }
    return ReportChapterInput{static_cast<uint32_t>(*number_value), excerpt_index, *words, *total, *source};
}

}  // namespace

std::string report_input_json(const ReportInput& input) {
    nlohmann::ordered_json chapters = nlohmann::ordered_json::array();
    for (const ReportChapterInput& chapter : input.chapters) {
        nlohmann::ordered_json item;
        item["number"] = chapter.number;
        item["excerpt_index"] = chapter.excerptIndex ? nlohmann::ordered_json(*chapter.excerptIndex) : nullptr;
        item["words"] = chapter.words;
        item["total_words"] = chapter.totalWords;
        item["source"] = chapter.source;
        chapters.push_back(std::move(item));
    }
    nlohmann::ordered_json out;
    out["revision"] = input.revision;
    out["summary"] = input.summary;
    out["chapters"] = std::move(chapters);
    return out.dump();
}

std::optional<ReportInput> read_report_input(const std::string& text_value) {
    const auto parsed = safe_json::parse_whole(text_value, safe_json::Keys::refuse_repeated);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto revision = text(member(*parsed, "revision"));
    const auto summary = text(member(*parsed, "summary"));
    const Value* chapters = member(*parsed, "chapters");
    if (!revision || !summary || !chapters || !chapters->is_array()) return std::nullopt;
    ReportInput input{*revision, *summary, {}};
    for (const Value& item : *chapters) {
        auto chapter = read_chapter(item);
        if (!chapter) return std::nullopt;
        input.chapters.push_back(std::move(*chapter));
    }
    return input;
}

}  // namespace quenbar::ai_reports
