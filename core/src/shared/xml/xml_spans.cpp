/*
 * Turns an XML text into a flat list of elements with their byte positions, in one expat pass over
 * the whole text. The handlers share one State: a start tag appends an element and pushes its
 * index on `open`, character data goes to the element on top, and an end tag fills in the
 * remaining positions and pops it. A handler that refuses the document leaves its reason in
 * `error` and stops the parser; parse_spans throws it once the parser is freed.
 */
#include "shared/xml/xml_spans.h"

#include <expat.h>

namespace quenbar::xml {
namespace {

// Expat joins namespace, local name and prefix with this separator.
constexpr char separator = '\x1F';

struct Names {
    std::string ns, local, prefix;
};

// A name has one to three parts: the local name alone without a namespace, else namespace and
// local name, then the prefix if one was written. With | for the separator, "urn:a|p|w" gives ns
// "urn:a", local "p" and prefix "w".
Names split(const char* raw) {
    Names names;
    const std::string_view all(raw);
    const std::size_t first = all.find(separator);
    if (first == std::string_view::npos) {
        names.local = all;
        return names;
    }
    names.ns = all.substr(0, first);
    const std::size_t second = all.find(separator, first + 1);
    names.local = all.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    if (second != std::string_view::npos) names.prefix = all.substr(second + 1);
    return names;
}

struct State {
    XML_Parser parser;
    std::string_view source;
    std::vector<SpanElement> elements;
    std::vector<uint32_t> open;
    std::string error;
};

void on_start(void* data, const char* name, const char** attributes) {
    auto& s = *static_cast<State*>(data);
    if (s.elements.size() >= node_limit) {
        s.error = "too many nodes";
        XML_StopParser(s.parser, XML_FALSE);
        return;
    }
    SpanElement element;
    Names names = split(name);
    element.ns = std::move(names.ns);
    element.name = std::move(names.local);
    element.prefix = std::move(names.prefix);
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        Names attribute = split(attributes[i]);
        element.attributes.push_back({std::move(attribute.ns), std::move(attribute.local), attributes[i + 1]});
    }
    // Shifted by one so that 0 can mean no parent: a child of the root, whose index is 0, gets 1.
    element.parent = s.open.empty() ? 0 : s.open.back() + 1;
    element.start = static_cast<std::size_t>(XML_GetCurrentByteIndex(s.parser));
    element.start_end = element.start + static_cast<std::size_t>(XML_GetCurrentByteCount(s.parser));
    element.empty = element.start_end >= 2 && s.source.substr(element.start_end - 2, 2) == "/>";
    s.open.push_back(static_cast<uint32_t>(s.elements.size()));
    s.elements.push_back(std::move(element));
}

void on_end(void* data, const char*) {
    auto& s = *static_cast<State*>(data);
    SpanElement& element = s.elements[s.open.back()];
    const int count = XML_GetCurrentByteCount(s.parser);
    // An empty element has no end tag, so both positions come from its start tag: "<a/>" at byte
    // 10 has start_end 14, close 12 and finish 14.
    if (element.empty || count == 0) {
        element.close = element.start_end - 2;
        element.finish = element.start_end;
    } else {
        element.close = static_cast<std::size_t>(XML_GetCurrentByteIndex(s.parser));
        element.finish = element.close + static_cast<std::size_t>(count);
    }
    // Whatever was appended since this element started lies inside it; a leaf at index 4 gets 5.
    element.end = static_cast<uint32_t>(s.elements.size());
    s.open.pop_back();
}

// Expat may split one run of characters over several calls, hence the append. Only the innermost
// open element receives it: "<p>a<b>x</b>c</p>" gives p "ac" and b "x".
void on_text(void* data, const char* text, int length) {
    auto& s = *static_cast<State*>(data);
    if (!s.open.empty()) s.elements[s.open.back()].text.append(text, static_cast<std::size_t>(length));
}

void on_doctype(void* data, const char*, const char*, const char*, int) {
    auto& s = *static_cast<State*>(data);
    s.error = "a document type declaration";
    XML_StopParser(s.parser, XML_FALSE);
}

}  // namespace

const std::string* SpanElement::attribute(std::string_view ns_uri, std::string_view local) const {
    for (const auto& a : attributes)
        if (a.ns == ns_uri && a.name == local) return &a.value;
    return nullptr;
}

std::vector<SpanElement> parse_spans(std::string_view document) {
    State state;
    state.source = document;
    state.parser = XML_ParserCreateNS("UTF-8", separator);
    if (state.parser == nullptr) throw ParseError("out of memory");
    // Makes expat append the prefix as the third part that split looks for.
    XML_SetReturnNSTriplet(state.parser, XML_TRUE);
    XML_SetUserData(state.parser, &state);
    XML_SetElementHandler(state.parser, on_start, on_end);
    XML_SetCharacterDataHandler(state.parser, on_text);
    XML_SetStartDoctypeDeclHandler(state.parser, on_doctype);
    // XML_Parse takes an int length, so a longer document is never handed over and ends as
    // "invalid XML".
    const bool ok = document.size() <= static_cast<std::size_t>(INT32_MAX) &&
                    XML_Parse(state.parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
    std::string message = state.error;
    // A handler's own reason wins, since expat would only report that parsing was aborted.
    if (message.empty() && !ok) {
        const XML_LChar* text = XML_ErrorString(XML_GetErrorCode(state.parser));
        message = text ? text : "invalid XML";
    }
    XML_ParserFree(state.parser);
    if (!ok || !state.error.empty()) throw ParseError(message);
    return std::move(state.elements);
}

}  // namespace quenbar::xml
