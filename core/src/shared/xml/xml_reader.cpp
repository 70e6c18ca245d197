/*
 * Feeds a UTF-8 document to expat and passes on start, end and text events, from which parse_tree
 * builds a flat list of nodes. expat calls the static functions of Parser, which find their object
 * through the user data pointer, and deliver is the one way to the caller's function. Failures are
 * held in Parser while expat runs and thrown as ParseError after XML_Parse has returned, when
 * earlier events have already been handled.
 */
#include "shared/xml/xml_reader.h"

#include <algorithm>
#include <expat.h>
#include <memory>

namespace quenbar::xml {
namespace {

// "w:p" gives "p". The parser is created without namespace handling, so the prefix is cut off
// without regard to what it is bound to.
std::string_view local_name(const XML_Char* name) {
    std::string_view full(name);
    const std::size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// One parse: gathers character data until the next tag so texts arrive whole.
struct Parser {
    explicit Parser(const std::function<void(const Event&)>& on_event) : on_event(on_event) {}

    const std::function<void(const Event&)>& on_event;
    XML_Parser parser = nullptr;
    // expat may hand over one text in several calls. Only tags flush it during the parse, so text
    // on both sides of a comment is joined.
    std::string pending_text;
    Attributes attributes;
    bool doctype = false;
    std::optional<std::string> failure;

    void flush_text() {
        if (pending_text.empty()) return;
        Event event;
        event.kind = Event::Kind::text;
        event.text = pending_text;
        deliver(event);
        pending_text.clear();
    }

    void deliver(const Event& event) {
        // expat may still call a handler after XML_StopParser, and the caller must get nothing
        // more once it has failed.
        if (failure) return;
        try {
            on_event(event);
        } catch (const std::exception& error) {
            // Kept until expat returns, so no exception crosses its C frames.
            failure = error.what();
            XML_StopParser(parser, XML_FALSE);
        }
    }

    static void on_start(void* data, const XML_Char* name, const XML_Char** attrs) {
        auto& self = *static_cast<Parser*>(data);
        self.flush_text();
        self.attributes.clear();
        for (std::size_t i = 0; attrs[i] != nullptr; i += 2)
            self.attributes.push_back({std::string(local_name(attrs[i])), attrs[i + 1]});
        Event event;
        event.kind = Event::Kind::start;
        event.name = local_name(name);
        // The list is cleared at the next start tag, so a receiver that keeps the attributes must
        // copy them, as parse_tree does.
        event.attributes = &self.attributes;
        self.deliver(event);
    }

    static void on_end(void* data, const XML_Char* name) {
        auto& self = *static_cast<Parser*>(data);
        self.flush_text();
        Event event;
        event.kind = Event::Kind::end;
        event.name = local_name(name);
        self.deliver(event);
    }

    static void on_text(void* data, const XML_Char* text, int length) {
        static_cast<Parser*>(data)->pending_text.append(text, static_cast<std::size_t>(length));
    }

    static void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto& self = *static_cast<Parser*>(data);
        self.doctype = true;
        // Stops before the declarations inside the DOCTYPE are read, so entities can't be defined
        // there.
        XML_StopParser(self.parser, XML_FALSE);
    }
};

}  // namespace

const std::string* attribute(const Attributes& attributes, std::string_view name) {
    // Names are stored without prefix, so of "a:id" and "b:id" on one element the first is found.
    for (const Attribute& a : attributes)
        if (a.name == name) return &a.value;
    return nullptr;
}

void parse(std::string_view document, const std::function<void(const Event&)>& on_event) {
    Parser state(on_event);
    // The declared encoding is overridden: every part read here is checked UTF-8.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser) throw ParseError("out of memory");
    state.parser = parser.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &Parser::on_start, &Parser::on_end);
    XML_SetCharacterDataHandler(parser.get(), &Parser::on_text);
    XML_SetStartDoctypeDeclHandler(parser.get(), &Parser::on_doctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // Fed in slices, since expat takes an int length.
    constexpr std::size_t slice = 1 << 24;
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(slice, document.size() - offset);
        const bool last = offset + length == document.size();
        if (XML_Parse(parser.get(), document.data() + offset, static_cast<int>(length), last) != XML_STATUS_OK) break;
        offset += length;
        if (last) break;
    } while (true);
    // Stopping from a handler sets an expat error too, so the real reasons are tested before the
    // general one.
    if (state.doctype) throw ParseError("a document type declaration is not accepted");
    if (state.failure) throw ParseError(*state.failure);
    if (XML_GetErrorCode(parser.get()) != XML_ERROR_NONE)
        throw ParseError(XML_ErrorString(XML_GetErrorCode(parser.get())));
    state.flush_text();
}

// Nodes stand in document order under an unnamed root at index 0, and end is the index just past a
// node's last descendant. For an element a holding the text x and an empty element b, a is 1, x is
// 2 and b is 3, with ends 4, 3 and 4.
Tree parse_tree(std::string_view document) {
    Tree tree;
    tree.nodes.push_back(Node{});
    // The path of open elements by index. The root stays at the bottom, since expat reports
    // balanced tags.
    std::vector<uint32_t> open{0};
    auto add = [&](Node node) {
        if (tree.nodes.size() >= node_limit) throw ParseError("the document has too many nodes");
        node.parent = open.back();
        tree.nodes.push_back(std::move(node));
    };
    parse(document, [&](const Event& event) {
        switch (event.kind) {
        case Event::Kind::start:
            add(Node{.name = std::string(event.name), .attributes = *event.attributes});
            open.push_back(static_cast<uint32_t>(tree.nodes.size() - 1));
            break;
        case Event::Kind::end:
            tree.nodes[open.back()].end = static_cast<uint32_t>(tree.nodes.size());
            open.pop_back();
            break;
        case Event::Kind::text:
            add(Node{.is_text = true, .text = std::string(event.text)});
            tree.nodes.back().end = static_cast<uint32_t>(tree.nodes.size());
            break;
        }
    });
    tree.nodes[0].end = static_cast<uint32_t>(tree.nodes.size());
    return tree;
}

}  // namespace quenbar::xml
