#include "ai/writing_catalogs.h"

#include <stdexcept>

#include "writing_ai_data.h"

namespace quenbar::writing_catalogs {
namespace {

// The catalogues ship with the program; one that does not read is a build fault, and
// throwing (rather than aborting) lets the entry point report it.
safe_json::Value parse(std::string_view text, const char* name) {
    auto value = safe_json::parse_whole(text, safe_json::Keys::refuse_repeated);
    if (!value || !value->is_object()) throw std::logic_error(std::string("The embedded ") + name + " catalogue is broken.");
    return std::move(*value);
}

}  // namespace

const safe_json::Value& writing_policy() {
    static const safe_json::Value value = parse(embedded::writing_policy(), "writing policy");
    return value;
}

const safe_json::Value& writer_actions() {
    static const safe_json::Value value = parse(embedded::writer_actions(), "writer actions");
    return value;
}

const std::string& text(const safe_json::Value& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) throw std::logic_error(std::string("The catalogue lacks the text ") + key + ".");
    return it->get_ref<const std::string&>();
}

}  // namespace quenbar::writing_catalogs
