// Recognising app texts that were made from an interface template, so they can be
// translated as the template with their values put back in.

#include <nlohmann/json.hpp>

#include <algorithm>

#include "localization/localization.h"
#include "localization_data.h"
#include "shared/patterns.h"

namespace quenbar::localization {
namespace {

// A template split into its parts before the regex is compiled, so the list can be put in order by
// literal_length first.
struct TemplateShape {
    std::string text;
    std::vector<std::string> names;
    std::string pattern;
    // Bytes of the template outside its placeholders: "Page {n}" has 8 bytes, less 3 for "{n}", so
    // 5.
    std::size_t literal_length = 0;
};

struct CompiledTemplate {
    std::string text;
    std::vector<std::string> names;
    patterns::Pattern pattern;
};

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '_'; }

// Escapes the characters that have a meaning in a regex, so a "?" or "(" in a template matches
// only itself.
void append_literal(std::string& pattern, std::string_view literal) {
    for (char c : literal) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
}

// Builds an anchored pattern with one lazy group per placeholder, so names[k] belongs to group k +
// 1. "Page {n} of {total}" becomes "(?s)^Page (.+?) of (.+?)$". The "(?s)" lets a value span line
// breaks.
TemplateShape shape(std::string text) {
    std::vector<std::string> names;
    std::string pattern = "(?s)^";
    std::size_t literal_length = text.size();
    std::size_t literal_start = 0;
    std::size_t pos = 0;
    while ((pos = text.find('{', pos)) != std::string::npos) {
        std::size_t end = pos + 1;
        if (end < text.size() && is_name_start(text[end])) {
            while (end < text.size() && is_name_char(text[end])) ++end;
            // Only a bare name closed at once by "}" is a placeholder. The outer brace of "{count,
            // plural, ...}" fails here at the comma and stays literal text.
            if (end < text.size() && text[end] == '}') {
                append_literal(pattern, std::string_view(text).substr(literal_start, pos - literal_start));
                pattern += "(.+?)";
                names.push_back(text.substr(pos + 1, end - pos - 1));
                literal_length -= end + 1 - pos;
                literal_start = end + 1;
                pos = end + 1;
                continue;
            }
        }
        ++pos;
    }
    append_literal(pattern, std::string_view(text).substr(literal_start));
    pattern += '$';
    return {std::move(text), std::move(names), std::move(pattern), literal_length};
}

// Parsed, sorted and compiled on the first call, then shared; the static's initialisation runs
// once even when threads race for it.
const std::vector<CompiledTemplate>& compiled_templates() {
    static const std::vector<CompiledTemplate> table = [] {
        std::vector<TemplateShape> shapes;
        for (const auto& entry : nlohmann::json::parse(embedded::interface_templates())) {
            shapes.push_back(shape(entry.get<std::string>()));
        }
        // More fixed text first, so the most specific template wins.
        std::stable_sort(shapes.begin(), shapes.end(), [](const TemplateShape& a, const TemplateShape& b) {
            // The sort is stable, so templates with equally much fixed text keep their order in
            // the embedded list.
            return a.literal_length > b.literal_length;
        });
        std::vector<CompiledTemplate> out;
        out.reserve(shapes.size());
        for (TemplateShape& entry : shapes) {
            out.push_back({std::move(entry.text), std::move(entry.names), patterns::Pattern(entry.pattern)});
        }
        return out;
    }();
    return table;
}

// Values under these names are looked up as interface texts when the template is filled; values
// under other names go back in as written.
bool translates_value(std::string_view name) {
    return name == "unit" || name == "stage" || name == "level" || name == "status";
}

}  // namespace

// Returns the first template in table order that fits the whole text, with the values cut out of
// it.
std::optional<TemplateParts> template_matches(std::string_view text) {
    for (const CompiledTemplate& entry : compiled_templates()) {
        std::optional<patterns::Match> match;
        try {
            match = entry.pattern.find(text);
        } catch (const patterns::MatchError&) {
            // A text the engine gives up on is not recognised; the next template may still fit.
            continue;
        }
        if (!match) continue;
        TemplateParts parts{entry.text, {}};
        for (std::size_t k = 0; k < entry.names.size(); ++k) {
            // No group in the pattern is optional, so after a match each one is set and can be
            // dereferenced.
            const patterns::Span span = *match->group(k + 1);
            parts.values.push_back({entry.names[k], std::string(text.substr(span.start, span.end - span.start)),
                                    translates_value(entry.names[k])});
        }
        return parts;
    }
    return std::nullopt;
}

// An exact entry wins over a template. When the recognised template has no translation, the text
// comes back unchanged and no further template is tried.
std::string localize(std::string_view text) {
    record_text(text);
    const std::string_view language = current_language();
    if (language == "en") return std::string(text);
    const Dictionary* map = dictionary(language);
    // Without translations no template could be translated either.
    if (!map || map->empty()) return std::string(text);
    if (auto found = map->find(text); found != map->end()) return found->second;
    if (const auto parts = template_matches(text)) {
        if (auto found = map->find(parts->template_); found != map->end()) {
            return format_in(found->second, parts->values, language);
        }
    }
    return std::string(text);
}

}  // namespace quenbar::localization
