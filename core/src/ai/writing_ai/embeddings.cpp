#include "ai/writing_ai/embeddings.h"

#include <cmath>

#include "store/core_error.h"
#include "shared/safe_json.h"
#include "shared/text_helpers.h"

namespace quenbar::writing_ai::embeddings {
namespace {

using safe_json::Value;

constexpr const char* unreadable = "The model service sent embeddings Quenbar could not read.";

bool local(WritingProvider provider) {
    return provider == WritingProvider::ollama || provider == WritingProvider::lmStudio;
}

[[noreturn]] void not_local() { throw CoreError::refused("Meaning search uses a model service on this computer."); }

std::string origin(uint32_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// Gives null for a missing key and also for a value that is not an object, so replies of any shape
// can be probed without a check first. The pointer leads into `object` and lasts only as long as
// it does.
const Value* member(const Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool lists(const Value* array, std::string_view wanted) {
    if (!array || !array->is_array()) return false;
    for (const auto& item : *array)
        if (item.is_string() && item.get_ref<const std::string&>() == wanted) return true;
    return false;
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters pass through untouched.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Ollama lists capabilities only in newer releases; before that, the BERT families and
// the names of embedding models tell them apart from chat models.
bool ollama_embeds(const Value& entry, const std::string& name) {
    // A capabilities array settles the question even when it is empty; the name and family are
    // consulted only without one.
    if (const Value* capabilities = member(entry, "capabilities"); capabilities && capabilities->is_array())
        return lists(capabilities, "embedding");
    if (lower(name).find("embed") != std::string::npos) return true;
    const Value* details = member(entry, "details");
    // Tests the end of the family name, so both "bert" and "nomic-bert" count.
    const auto bert = [](const Value* family) {
        return family && family->is_string() && lower(family->get<std::string>()).ends_with("bert");
    };
    if (details && bert(member(*details, "family"))) return true;
    if (const Value* families = details ? member(*details, "families") : nullptr; families && families->is_array())
        for (const auto& family : *families)
            if (bert(&family)) return true;
    return false;
}

// A missing or null list becomes an empty vector, which is how a text without numbers is reported.
// Any other value that is not an array of finite numbers refuses the whole reply.
std::vector<double> numbers(const Value* values) {
    std::vector<double> out;
    if (!values || values->is_null()) return out;
    if (!values->is_array()) throw CoreError::refused(unreadable);
    out.reserve(values->size());
    for (const auto& value : *values) {
        if (!value.is_number()) throw CoreError::refused(unreadable);
        const double number = value.get<double>();
        // One NaN or infinity would carry through every sum or distance taken over the vector.
        if (!std::isfinite(number)) throw CoreError::refused(unreadable);
        out.push_back(number);
    }
    return out;
}

}  // namespace

std::string models_url(WritingProvider provider, uint32_t port) {
    if (provider == WritingProvider::ollama) return origin(port) + "api/tags";
    if (provider == WritingProvider::lmStudio) return origin(port) + "api/v1/models";
    not_local();
}

// A provider that is not local gets an empty list here, where the other functions refuse it.
// Malformed entries are skipped one by one, so they do not hide the usable models beside them.
std::vector<std::string> embedding_models(WritingProvider provider, const std::string& reply) {
    std::vector<std::string> names;
    if (!local(provider)) return names;
    const auto value = safe_json::parse_whole(reply);
    if (!value) return names;
    const Value* models = member(*value, "models");
    if (!models || !models->is_array()) return names;
    for (const auto& entry : *models) {
        if (provider == WritingProvider::ollama) {
            const Value* name = member(entry, "name");
            if (!name || !name->is_string()) continue;
            const std::string& text = name->get_ref<const std::string&>();
            // A model that runs elsewhere would carry the manuscript off this computer.
            if (member(entry, "remote_model") || member(entry, "remote_host") || text.ends_with(":cloud") ||
                text.ends_with("-cloud"))
                continue;
            if (ollama_embeds(entry, text)) names.push_back(text);
        } else {
            // This server states the kind itself, so nothing is inferred from the name, and it is
            // the key that is returned.
            const Value* type = member(entry, "type");
            const Value* key = member(entry, "key");
            if (!type || !type->is_string() || !key || !key->is_string()) continue;
            const std::string& kind = type->get_ref<const std::string&>();
            if (kind == "embedding" || kind == "embeddings") names.push_back(key->get<std::string>());
        }
    }
    return names;
}

WritingHttpRequest embedding_request(WritingProvider provider, const std::string& model, uint32_t port,
                                     const std::vector<std::string>& texts) {
    if (!local(provider)) not_local();
    // The name is sent trimmed, and one made only of white space is refused like an empty one.
    const std::string name{text_helpers::trim_white_space(model)};
    if (name.empty()) throw CoreError::refused("Choose an embedding model in AI settings.");
    Value body = Value::object();
    // The position of a text in this array is what ties it to its vector in the reply.
    body["input"] = texts;
    body["model"] = name;
    const std::string path = provider == WritingProvider::ollama ? "api/embed" : "v1/embeddings";
    return WritingHttpRequest{origin(port) + path, safe_json::write(body)};
}

std::vector<std::vector<double>> embedding_reply(WritingProvider provider, const std::string& reply, uint32_t count) {
    if (!local(provider)) not_local();
    const auto value = safe_json::parse_whole(reply);
    if (!value) throw CoreError::refused(unreadable);
    std::vector<std::vector<double>> out;
    if (provider == WritingProvider::ollama) {
        const Value* list = member(*value, "embeddings");
        if (!list || !list->is_array()) throw CoreError::refused(unreadable);
        // Here order alone pairs vectors with texts; the count is checked after the branch.
        for (const auto& item : *list) out.push_back(numbers(&item));
    } else {
        // The OpenAI form numbers each vector; the numbers, not the order, say which text it is.
        const Value* list = member(*value, "data");
        // The size is compared before anything is allocated from `count` or indexed by the reply.
        if (!list || !list->is_array() || list->size() != count) throw CoreError::refused(unreadable);
        out.resize(count);
        std::vector<bool> seen(count, false);
        for (const auto& item : *list) {
            const Value* index = member(item, "index");
            // Refuses a negative, fractional, too large or repeated index. As the list holds
            // exactly `count` items, distinct indexes below `count` must fill every slot: with
            // three texts, 2, 0, 1 is accepted, while 0, 0, 1 throws at the second 0.
            if (!index || !index->is_number_unsigned() || index->get<uint64_t>() >= count ||
                seen[index->get<uint64_t>()])
                throw CoreError::refused(unreadable);
            seen[index->get<uint64_t>()] = true;
            out[index->get<uint64_t>()] = numbers(member(item, "embedding"));
        }
    }
    if (out.size() != count) throw CoreError::refused(unreadable);
    return out;
}

}  // namespace quenbar::writing_ai::embeddings
