/*
 * Turns search filters into JSON text and back. filters_to_json skips whatever is unset or empty,
 * and filters_from_json starts from default filters and fills in what it can read. Both sides rely
 * on the same key names and status words, so a change to either must be made in both.
 */
#include "search/search_filters.h"

#include <charconv>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace quenbar::search {

namespace {

// Decimal digits with an optional leading "+", within 32 bits.
std::optional<uint32_t> read_act(const std::string& text) {
    std::string_view digits = text;
    // from_chars accepts no plus sign, so it is stripped first: "+3" gives 3, and a lone "+" is
    // refused as empty.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Reading "3a" stops before the end and 4294967296 overflows; both give no act.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string string_member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::string status_text(ChapterStatus status) {
    switch (status) {
    case ChapterStatus::draft: return "draft";
    case ChapterStatus::writing: return "writing";
    case ChapterStatus::revised: return "revised";
    case ChapterStatus::final: return "final";
    }
    return "draft";
}

std::string filters_to_json(const SearchFilters& filters) {
    nlohmann::json object = nlohmann::json::object();
    // Empty text means unset, so a book with only act 3 chosen is stored as {"act":"3"}.
    const auto put = [&object](const char* key, const std::string& text) {
        if (!text.empty()) object[key] = text;
    };
    put("act", filters.act ? std::to_string(*filters.act) : std::string());
    put("chapterId", filters.chapterId.value_or(std::string()));
    put("date", filters.date);
    put("plotThread", filters.plotThread);
    put("pov", filters.pov);
    put("status", filters.status ? status_text(*filters.status) : std::string());
    return object.dump();
}

SearchFilters filters_from_json(const std::string& text) {
    SearchFilters filters;
    // With exceptions switched off, bad JSON comes back as a discarded value instead of throwing.
    const auto object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return filters;

    const std::string chapter_id = string_member(object, "chapterId");
    if (!chapter_id.empty()) filters.chapterId = chapter_id;
    if (const auto status = object.find("status"); status != object.end() && status->is_string()) {
        const std::string word = status->get<std::string>();
        // A string other than these three words, even an empty one, selects draft; only a missing
        // or non-string status leaves the filter unset.
        filters.status = word == "writing" ? ChapterStatus::writing
                         : word == "revised" ? ChapterStatus::revised
                         : word == "final"   ? ChapterStatus::final
                                             : ChapterStatus::draft;
    }
    if (const auto act = object.find("act"); act != object.end() && act->is_string())
        filters.act = read_act(act->get<std::string>());
    filters.pov = string_member(object, "pov");
    filters.date = string_member(object, "date");
    filters.plotThread = string_member(object, "plotThread");
    return filters;
}

}  // namespace quenbar::search
