/*
 * Turns JSON text into a value through nlohmann's SAX interface: the parser reports each token to
 * the builder, and a false return from the builder stops the parse. The builder keeps a stack of
 * pointers to the open containers inside one root value and puts a new value into the container on
 * top. The entry points differ in whether text may follow the value, whether it must be an object,
 * and whether a failed read is tried again on escaped text.
 */
#include "shared/safe_json.h"

#include <vector>

namespace quenbar::safe_json {
namespace {

// Builds the value from the reader's events, counting depth itself so that a deep text
// fails instead of exhausting the stack.
class Builder : public nlohmann::json_sax<Value> {
public:
    explicit Builder(Keys keys) : keys_(keys) {}

    bool null() override { return put(Value(nullptr)); }
    bool boolean(bool v) override { return put(Value(v)); }
    bool number_integer(number_integer_t v) override { return put(Value(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Value(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Value(v)); }
    bool string(string_t& v) override { return put(Value(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Value::object()); }
    bool key(string_t& k) override {
        // Keys are reported only inside an object, so the stack is not empty and its top is that
        // object. Under last_wins a repeat passes and place() overwrites the member: {"a":1,"a":2}
        // gives 2.
        if (keys_ == Keys::refuse_repeated && stack_.back()->contains(k)) return false;
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        failed_ = true;
        return false;
    }

    std::optional<Value> result() {
        if (failed_ || !done_) return std::nullopt;
        return std::move(root_);
    }

private:
    // Returns the address where the value now lives, which open() keeps on the stack. Appending
    // may move an array's elements, but close() has already popped any pointer to an earlier
    // sibling, so none is left dangling.
    Value* place(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Value& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool put(Value v) {
        place(std::move(v));
        // A scalar outside any container is the whole document, so "42" is complete at once.
        if (stack_.empty()) done_ = true;
        return true;
    }
    bool open(Value v) {
        // Tested before the push: with 128 containers open the next is refused, so 128 levels pass
        // and 129 fail.
        if (static_cast<int>(stack_.size()) >= nesting_limit) return false;
        stack_.push_back(place(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        if (stack_.empty()) done_ = true;
        return true;
    }

    Keys keys_;
    Value root_;
    std::vector<Value*> stack_;
    std::string key_;
    bool failed_ = false;
    bool done_ = false;
};

std::optional<Value> read(std::string_view text, Keys keys, bool whole) {
    Builder builder(keys);
    try {
        const bool ok = Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, whole);
        if (!ok) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return builder.result();
}

}  // namespace

std::optional<Value> parse_first(std::string_view text, Keys keys) { return read(text, keys, false); }

std::optional<Value> parse_whole(std::string_view text, Keys keys) { return read(text, keys, true); }

std::optional<Value> parse_object_strict(std::string_view text, Keys keys) {
    auto value = parse_first(text, keys);
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

std::optional<Value> parse_object(std::string_view text) {
    const auto brace = text.find('{');
    if (brace == std::string_view::npos) return std::nullopt;
    const auto from = text.substr(brace);
    // The text is tried unchanged first; only a failed read pays for the escaped copy.
    if (auto value = parse_object_strict(from)) return value;
    return parse_object_strict(escape_control_chars(from));
}

std::string escape_control_chars(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    bool escaped = false;
    // Bytes below 0x20 never occur inside a multi-byte UTF-8 sequence, so a byte walk sees
    // the same characters a scalar walk would.
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (in_string && !escaped && c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            escaped = false;
            continue;
        }
        out += ch;
        if (c == '"' && !escaped) in_string = !in_string;
        // A backslash that is itself escaped does not escape what follows: in \\" the second one
        // clears the flag, so the quote ends the string.
        escaped = c == '\\' && !escaped && in_string;
    }
    return out;
}

std::string write(const Value& value) {
    // With `replace`, invalid UTF-8 in a string is written as U+FFFD; the default handler would
    // throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quenbar::safe_json
