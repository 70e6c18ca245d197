/*
 * Translates between a WritingPrompt and the JSON that five model services use, without sending
 * anything itself. build_model_request gives the URL and body for the chosen provider, and
 * parse_model_reply takes the answer text out of the reply. The provider must be the same in both
 * calls, because it decides which shape is read. model_context_length looks at a local server's
 * model list to tell whether the chosen model is loaded with a wide enough context. No state is
 * kept between calls.
 */
#include "ai/writing_ai.h"

#include <cmath>

#include "store/core_error.h"
#include "shared/safe_json.h"
#include "shared/text_helpers.h"
#include "ai/writing_ai/lm_studio.h"

namespace quenbar::writing_ai {
namespace {

using safe_json::Value;

constexpr const char* no_text_message = "The model returned no usable text. Try again or choose a different model.";
// This hint and the next are appended to the system text for LM Studio requests with JSON output,
// so they begin with a line feed to stand apart from the prompt.
constexpr const char* scan_hint =
    "\nRead the entire excerpt, including the first and last lines. List named characters first, using their full "
    "names exactly as written. Skip quantities, descriptions and unnamed objects or places. If there are no proper "
    "names, return {\"entities\":[]}.";
constexpr const char* continuity_hint =
    "\nSkip changes in quantity unless both observations explicitly refer to the same moment or unchanged state. Keep "
    "titles brief and use one short sentence each for descriptions and suggestions.";

// The cloud services' public hosts; the app checks every URL against its own copy of these
// origins before a key goes anywhere.
std::string request_url(WritingProvider provider, uint32_t port) {
    // The port matters for the two local servers and is ignored for the cloud services.
    switch (provider) {
        case WritingProvider::ollama: return "http://127.0.0.1:" + std::to_string(port) + "/api/chat";
        case WritingProvider::lmStudio: return "http://127.0.0.1:" + std::to_string(port) + "/v1/chat/completions";
        case WritingProvider::openAi: return "https://api.openai.com/v1/chat/completions";
        case WritingProvider::anthropic: return "https://api.anthropic.com/v1/messages";
        case WritingProvider::openRouter: return "https://openrouter.ai/api/v1/chat/completions";
    }
    // Reached when the value matches none of the cases, so a bad provider is refused instead of
    // producing an empty URL.
    throw CoreError::refused("Choose a model in AI settings.");
}

Value message(const char* role, const std::string& content) { return Value{{"role", role}, {"content", content}}; }

// A temperature that is not finite is written as null; nlohmann writes doubles with a
// fraction or exponent and in their shortest round-trip form.
Value temperature(double t) { return std::isfinite(t) ? Value(t) : Value(nullptr); }

[[noreturn]] void no_text() { throw CoreError::refused(no_text_message); }

// Returns a pointer into the object, valid while that object lives unchanged. A value that is not
// an object is treated like a missing key, so callers can probe a reply of any shape.
const Value* member(const Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Accepts null so that lookups can be chained: if "message" is missing, asking it for "content"
// also gives null. A value of another type counts as missing.
const std::string* text_member(const Value* object, const char* key) {
    if (!object) return nullptr;
    const Value* value = member(*object, key);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

bool blank(std::string_view text) { return text_helpers::trim_white_space(text).empty(); }

// A JSON integer (no fraction or exponent) of at least 16384.
bool wide_enough(const Value* length) {
    if (!length) return false;
    // nlohmann parses a non-negative integer as unsigned, so -1 and 32768.0 both fall through to
    // false. 16384 passes and 16383 does not.
    if (length->is_number_unsigned()) return length->get<uint64_t>() >= 16384;
    return false;
}

}  // namespace

WritingHttpRequest build_model_request(WritingProvider provider, const std::string& model, uint32_t port,
                                       const WritingPrompt& prompt, const std::string& task,
                                       const std::optional<std::string>& report_schema) {
    const std::string name{text_helpers::trim_white_space(model)};
    if (name.empty()) throw CoreError::refused("Choose a model in AI settings.");
    const std::string url = request_url(provider, port);
    // Such a name is refused although the URL is local, because the Ollama option stands for
    // models downloaded to this machine.
    if (provider == WritingProvider::ollama && (name.ends_with(":cloud") || name.ends_with("-cloud")))
        throw CoreError::refused("Choose a downloaded Ollama model for local writing.");

    // A copy, so the hints can be added without changing the caller's prompt.
    std::string system = prompt.system;
    bool tighten = false;
    if (provider == WritingProvider::lmStudio && prompt.jsonOutput) {
        if (task == "bible-scan") {
            system += scan_hint;
        } else if (task == "analysis:ai-continuity" && report_schema == lm_studio::continuity_issues_schema) {
            system += continuity_hint;
            tighten = true;
        }
    }
    // Four of the providers take the system text as the first message. Anthropic has a field of
    // its own for it and builds a separate list below.
    Value messages = Value::array({message("system", system), message("user", prompt.passage)});

    Value body = Value::object();
    body["model"] = name;
    switch (provider) {
        case WritingProvider::ollama:
            body["messages"] = std::move(messages);
            body["options"] = Value{{"num_predict", prompt.maxTokens}, {"temperature", temperature(prompt.temperature)}};
            // With streaming off the reply arrives as one JSON document, which is what
            // parse_model_reply expects.
            body["stream"] = false;
            body["think"] = false;
            if (prompt.jsonOutput) body["format"] = "json";
            break;
        case WritingProvider::lmStudio:
            body["max_tokens"] = prompt.maxTokens;
            body["messages"] = std::move(messages);
            body["temperature"] = temperature(prompt.temperature);
            if (prompt.jsonOutput) body["response_format"] = lm_studio::response_format(task, report_schema, prompt, tighten);
            break;
        case WritingProvider::openAi:
            // This body names the token limit differently from the others and carries no
            // temperature, so the prompt's value has no effect here.
            body["max_completion_tokens"] = prompt.maxTokens;
            body["messages"] = std::move(messages);
            if (prompt.jsonOutput) body["response_format"] = Value{{"type", "json_object"}};
            break;
        // Neither the temperature nor jsonOutput reaches this body, so a JSON answer depends on
        // the wording of the prompt.
        case WritingProvider::anthropic:
            body["max_tokens"] = prompt.maxTokens;
            body["messages"] = Value::array({message("user", prompt.passage)});
            body["system"] = system;
            break;
        case WritingProvider::openRouter:
            body["max_tokens"] = prompt.maxTokens;
            body["messages"] = std::move(messages);
            body["temperature"] = temperature(prompt.temperature);
            if (prompt.jsonOutput) body["response_format"] = Value{{"type", "json_object"}};
            break;
    }
    return WritingHttpRequest{url, safe_json::write(body)};
}

// Each failure, from broken JSON to a blank answer, ends in the same refusal, so a caller gets
// either usable text or an exception. The text is returned untrimmed.
std::string parse_model_reply(WritingProvider provider, const std::string& reply) {
    const auto value = safe_json::parse_whole(reply);
    if (!value) no_text();
    std::string answer;
    if (provider == WritingProvider::ollama) {
        const std::string* content = text_member(member(*value, "message"), "content");
        if (!content) no_text();
        answer = *content;
    } else if (provider == WritingProvider::anthropic) {
        const Value* content = member(*value, "content");
        if (!content || !content->is_array()) no_text();
        // A flag rather than a test for an empty answer, because the first text block may itself
        // be empty and the next one still needs its line feed.
        bool first = true;
        for (const auto& item : *content) {
            const std::string* type = text_member(&item, "type");
            const std::string* text = text_member(&item, "text");
            // Blocks of other types are skipped. Text blocks "a" and "b" with another kind between
            // them give "a", a line feed and "b".
            if (!type || *type != "text" || !text) continue;
            if (!first) answer += '\n';
            answer += *text;
            first = false;
        }
    } else {
        const Value* choices = member(*value, "choices");
        // The list must be known to hold something before front() is called, which is undefined on
        // an empty array. The first choice is the one used.
        if (!choices || !choices->is_array() || choices->empty()) no_text();
        const std::string* content = text_member(member(choices->front(), "message"), "content");
        if (!content) no_text();
        answer = *content;
    }
    // Also catches a content list without a single text block, which leaves the answer empty.
    if (blank(answer)) no_text();
    return answer;
}

// Answers yes or no, not a length: true when the model is found and each matching entry has a
// context of at least 16384. Cloud providers, an unreadable reply and an unknown model all give
// false, so doubt leads to the narrower choice.
bool model_context_length(WritingProvider provider, const std::string& model, const std::string& reply) {
    if (provider != WritingProvider::ollama && provider != WritingProvider::lmStudio) return false;
    const auto value = safe_json::parse_whole(reply);
    if (!value) return false;
    const Value* models = member(*value, "models");
    if (!models || !models->is_array()) return false;
    const std::string_view name = text_helpers::trim_white_space(model);
    if (name.empty()) return false;
    const auto same = [&](const std::string* text) { return text && *text == name; };

    // Without this flag a list that does not mention the model would pass, since no entry had
    // failed.
    bool matched = false;
    for (const auto& entry : *models) {
        if (provider == WritingProvider::ollama) {
            if (!same(text_member(&entry, "name")) && !same(text_member(&entry, "model"))) continue;
            matched = true;
            // One narrow match decides the answer at once, whatever the other entries hold.
            if (!wide_enough(member(entry, "context_length"))) return false;
            continue;
        }
        // LM Studio lists the loaded copies inside each model, and the context length belongs to
        // the copy. A model with no loaded copy does not count as found.
        const Value* instances = member(entry, "loaded_instances");
        if (!instances || !instances->is_array()) continue;
        const bool entry_matches = same(text_member(&entry, "key"));
        for (const auto& instance : *instances) {
            // A match on the model's key covers all its loaded copies; otherwise a copy has to
            // match by its own id. If the key matches and two copies have 32768 and 8192, the
            // result is false.
            if (!entry_matches && !same(text_member(&instance, "id"))) continue;
            matched = true;
            const Value* config = member(instance, "config");
            if (!config || !wide_enough(member(*config, "context_length"))) return false;
        }
    }
    return matched;
}

}  // namespace quenbar::writing_ai
