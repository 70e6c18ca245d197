/*
 * Reads an EPUB by following its own pointers: the container names the package document, whose
 * manifest maps ids to paths and whose itemref elements give the reading order. read_epub turns
 * each referenced HTML document into blocks and appends them to one list, putting a heading in
 * front where a document does not open with one. Paths go through resolve_package_path, and the
 * check for repeated files compares its results as text.
 */
#include "transfer/import/epub_reader.h"

#include <optional>
#include <set>
#include <unordered_map>

#include "transfer/archive/zip_reader.h"
#include "text/html.h"
#include "transfer/import/package_part.h"
#include "shared/text_helpers.h"
#include "shared/xml/xml_reader.h"

namespace quenbar::import {
namespace {

using Kind = ImportBlock::Kind;

// First match in document order, or null; an empty with_attribute asks for no attribute. The
// pointer leads into the tree, which must outlive it.
const xml::Node* first_element(const xml::Tree& tree, std::string_view name, std::string_view with_attribute = {}) {
    for (const xml::Node& node : tree.nodes)
        if (!node.is_text && node.name == name &&
            (with_attribute.empty() || xml::attribute(node.attributes, with_attribute)))
            return &node;
    return nullptr;
}

// The text of the first element of that name that has any.
std::optional<std::string> first_element_text(const xml::Tree& tree, std::string_view name) {
    for (uint32_t i = 1; i < tree.nodes.size(); ++i) {
        const xml::Node& node = tree.nodes[i];
        if (node.is_text || node.name != name) continue;
        std::string text;
        // The nodes up to node.end are the element's contents, so text inside nested elements is
        // gathered too.
        for (uint32_t j = i + 1; j < node.end; ++j)
            if (tree.nodes[j].is_text) text += tree.nodes[j].text;
        if (!text.empty()) return text;
    }
    return std::nullopt;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "a%20b" becomes "a b", as 2 * 16 + 0 is 32. An incomplete or non-hex escape is copied as it
// stands, so "50%" stays "50%".
std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Keeps items with an id, an href and a media type containing "html", so an itemref to an image
// finds nothing later. For a repeated id the last path wins.
std::unordered_map<std::string, std::string> manifest(const xml::Tree& package, std::string_view package_path) {
    std::unordered_map<std::string, std::string> items;
    for (const xml::Node& node : package.nodes) {
        if (node.is_text || node.name != "item") continue;
        const std::string* type = xml::attribute(node.attributes, "media-type");
        const std::string* id = xml::attribute(node.attributes, "id");
        const std::string* href = xml::attribute(node.attributes, "href");
        if (!type || type->find("html") == std::string::npos || !id || !href) continue;
        items[*id] = resolve_package_path(package_path, *href);
    }
    return items;
}

std::string joined_text(const ImportBlock& block) {
    std::string text;
    for (const ImportRun& run : block.runs) text += run.text;
    return text;
}

// The title is only a fallback, so a document the XML parser rejects yields none instead of
// stopping the import.
std::optional<std::string> document_title(const std::string& document) {
    try {
        return first_element_text(xml::parse_tree(document), "title");
    } catch (const xml::ParseError&) {
        return std::nullopt;
    }
}

}  // namespace

// Resolves an href against the folder of the package document. With "OEBPS/content.opf" and
// "../Text/a%20b.xhtml#p1", the ".." removes OEBPS and the result is "Text/a b.xhtml".
std::string resolve_package_path(std::string_view package_path, std::string_view href) {
    // The fragment is cut before decoding, so an encoded "%23" stays part of the file name.
    href = href.substr(0, href.find('#'));
    const std::string decoded = percent_decode(href);
    std::vector<std::string> segments;
    const std::size_t slash = package_path.rfind('/');
    auto add = [&](std::string_view piece) {
        if (piece.empty() || piece == ".") return;
        if (piece == "..") {
            // Surplus ".." pieces stop at the package root.
            if (!segments.empty()) segments.pop_back();
            return;
        }
        segments.emplace_back(piece);
    };
    auto split = [&](std::string_view text, bool keep_all) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('/', start);
            if (end == std::string_view::npos) end = text.size();
            if (keep_all) {
                segments.emplace_back(text.substr(start, end - start));
            } else {
                add(text.substr(start, end - start));
            }
            start = end + 1;
        }
    };
    // Folders of the package path are kept as written; only the pieces of the href are normalised.
    if (slash != std::string_view::npos) split(package_path.substr(0, slash), true);
    split(decoded, false);
    std::string path;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) path += '/';
        path += segments[i];
    }
    return path;
}

ImportedText read_epub(std::span<const uint8_t> bytes) {
    archive::ZipReader package(bytes);
    const xml::Tree container = xml::parse_tree(required_package_part(package, "META-INF/container.xml"));
    const xml::Node* rootfile = first_element(container, "rootfile", "full-path");
    if (!rootfile) throw archive::ReadFailure("the container names no package document");
    const std::string package_path = *xml::attribute(rootfile->attributes, "full-path");
    const xml::Tree opf = xml::parse_tree(required_package_part(package, package_path));

    ImportedText text;
    // Set without a check, because the loop below makes each document it adds open with a heading.
    text.has_headings = true;
    if (auto title = first_element_text(opf, "title")) text.title = std::string(text_helpers::trim_white_space(*title));
    const auto items = manifest(opf, package_path);
    std::set<std::string> seen;
    uint32_t chapters = 0;
    for (const xml::Node& node : opf.nodes) {
        if (node.is_text || node.name != "itemref") continue;
        const std::string* idref = xml::attribute(node.attributes, "idref");
        if (!idref) continue;
        const auto item = items.find(*idref);
        // An id missing from the manifest is passed over, and a file referenced twice is read only
        // the first time.
        if (item == items.end() || !seen.insert(item->second).second) continue;
        const std::string document = required_package_part(package, item->second);
        std::vector<ImportBlock> blocks = html::fragment_blocks(document, true);
        if (blocks.empty()) continue;
        // Counted after the empty check, so documents without blocks leave no gap in the numbers.
        ++chapters;
        // The added heading takes the text of the first heading further down, else the document's
        // title, else a number: the third document with blocks becomes "Chapter 3".
        if (blocks.front().kind != Kind::heading) {
            std::optional<std::string> heading;
            for (const ImportBlock& block : blocks)
                if (block.kind == Kind::heading) {
                    heading = joined_text(block);
                    break;
                }
            if (!heading) heading = document_title(document);
            if (!heading) heading = "Chapter " + std::to_string(chapters);
            text.blocks.push_back({blocks::merge_runs({{std::move(*heading), false, false}}), Kind::heading, 1});
        }
        for (ImportBlock& block : blocks) text.blocks.push_back(std::move(block));
    }
    return text;
}

}  // namespace quenbar::import
