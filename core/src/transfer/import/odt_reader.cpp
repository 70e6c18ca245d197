/*
 * Reads an OpenDocument package into blocks in document order. Styles from styles.xml and then
 * content.xml go into one table, after which BodyWalk passes over the flat node list of
 * content.xml and turns p and h elements outside skipped subtrees into runs. The marks of a piece
 * of text start from the paragraph's style and are refined by the styled elements around it. A
 * node's end index lies just past its subtree, which lets loops stay inside an element or jump
 * over it.
 */
#include "transfer/import/odt_reader.h"

#include <charconv>
#include <optional>
#include <unordered_map>

#include "transfer/archive/zip_reader.h"
#include "transfer/import/package_part.h"
#include "shared/xml/xml_reader.h"

namespace quenbar::import {
namespace {

using Kind = ImportBlock::Kind;

// An unset mark means the style says nothing about it, so the lookup goes on to the parent; false
// is a definite no and settles it.
struct Style {
    std::optional<std::string> parent;
    std::optional<bool> italic;
    std::optional<bool> bold;
};

using StyleTable = std::unordered_map<std::string, Style>;

struct Marks {
    bool italic = false;
    bool bold = false;
};

// Bounds the walk up the parents, so styles that name each other as parent cannot loop forever.
constexpr std::size_t style_chain_limit = 64;

// Accepts digits alone, with one optional plus sign: "+3" gives 3, while "12pt", "-1", an empty
// string or a value past 32 bits gives none.
std::optional<uint32_t> unsigned_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void collect_styles(const xml::Tree& tree, StyleTable& table) {
    const auto& nodes = tree.nodes;
    for (uint32_t i = 1; i < nodes.size(); ++i) {
        const xml::Node& node = nodes[i];
        if (node.is_text || node.name != "style") continue;
        const std::string* name = xml::attribute(node.attributes, "name");
        if (!name) continue;
        Style style;
        if (const std::string* parent = xml::attribute(node.attributes, "parent-style-name")) style.parent = *parent;
        for (uint32_t j = i + 1; j < node.end; ++j) {
            if (nodes[j].is_text || nodes[j].name != "text-properties") continue;
            const xml::Attributes& props = nodes[j].attributes;
            if (const std::string* font_style = xml::attribute(props, "font-style"))
                style.italic = *font_style == "italic" || *font_style == "oblique";
            if (const std::string* weight = xml::attribute(props, "font-weight")) {
                const auto number = unsigned_number(*weight);
                // Numeric weights count as bold from 600 up, so "700" is bold and "400" is an
                // explicit not-bold.
                style.bold = *weight == "bold" || (number && *number >= 600);
            }
            break;
        }
        table[*name] = std::move(style);
    }
}

// Takes each mark from the nearest style in the chain that sets it. If a style sets only italic
// and its parent only bold, the text gets both; a mark that no style sets keeps the inherited
// value, as do both marks for an unknown name.
Marks resolve(const StyleTable& table, const std::string& name, Marks inherited) {
    std::optional<bool> italic;
    std::optional<bool> bold;
    const std::string* current = &name;
    for (std::size_t step = 0; step < style_chain_limit && current; ++step) {
        const auto it = table.find(*current);
        if (it == table.end()) break;
        if (!italic) italic = it->second.italic;
        if (!bold) bold = it->second.bold;
        current = it->second.parent ? &*it->second.parent : nullptr;
    }
    return {italic.value_or(inherited.italic), bold.value_or(inherited.bold)};
}

bool is_skipped(const xml::Node& node) {
    if (node.is_text) return false;
    const std::string& n = node.name;
    return n == "note" || n == "frame" || n == "forms" || n == "annotation" || n == "binary-data" ||
           n == "tracked-changes";
}

xml::Tree parse_part(archive::ZipReader& package, std::string_view name) {
    return xml::parse_tree(required_package_part(package, name));
}

// Keeps references to the tree and the table, so both must outlive it. read moves the blocks out,
// so one walk serves one call.
class BodyWalk {
public:
    BodyWalk(const xml::Tree& tree, const StyleTable& styles) : nodes_(tree.nodes), styles_(styles) {}

    std::vector<ImportBlock> read() {
        for (uint32_t i = 1; i < nodes_.size();) {
            const xml::Node& node = nodes_[i];
            if (is_skipped(node)) {
                // Jumping to the end drops the whole subtree, so paragraphs inside a note or frame
                // do not surface as body text.
                i = node.end;
                continue;
            }
            if (!node.is_text && (node.name == "p" || node.name == "h")) paragraph(i);
            ++i;
        }
        return std::move(blocks_);
    }

private:
    // With a bold outer span and an inner one whose style sets the weight to normal, the inner is
    // resolved last and the text is not bold.
    Marks marks_of(uint32_t node, uint32_t paragraph, Marks base) const {
        // Styles apply from the outermost element inward, so the chain is gathered first.
        std::vector<uint32_t> chain;
        for (uint32_t at = nodes_[node].parent; at != paragraph && at != 0; at = nodes_[at].parent) chain.push_back(at);
        Marks marks = base;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (const std::string* style = xml::attribute(nodes_[*it].attributes, "style-name"))
                marks = resolve(styles_, *style, marks);
        return marks;
    }

    void paragraph(uint32_t index) {
        const xml::Node& element = nodes_[index];
        Marks base;
        if (const std::string* style = xml::attribute(element.attributes, "style-name"))
            base = resolve(styles_, *style, {});
        std::vector<ImportRun> runs;
        for (uint32_t i = index + 1; i < element.end;) {
            const xml::Node& node = nodes_[i];
            if (is_skipped(node)) {
                i = node.end;
                continue;
            }
            std::string piece;
            if (node.is_text) {
                piece = node.text;
            } else if (node.name == "s" || node.name == "tab") {
                piece = " ";
            } else if (node.name == "line-break") {
                piece = "\n";
            }
            if (!piece.empty()) {
                const Marks marks = marks_of(i, index, base);
                push_run(runs, std::move(piece), marks.italic, marks.bold);
            }
            ++i;
        }
        const bool heading = element.name == "h";
        uint8_t level = 1;
        if (heading) {
            const std::string* outline = xml::attribute(element.attributes, "outline-level");
            const auto number = outline ? unsigned_number(*outline) : std::nullopt;
            // Levels 1 to 3 stay and 4 to 255 become 3; a missing or unreadable number, or one
            // outside that range, leaves 1.
            if (number && *number >= 1 && *number <= 255) level = static_cast<uint8_t>(std::min<uint32_t>(*number, 3));
        }
        end_block(std::move(runs), heading ? Kind::heading : Kind::paragraph, level, {.heading_may_break = true},
                  blocks_);
    }

    const std::vector<xml::Node>& nodes_;
    const StyleTable& styles_;
    std::vector<ImportBlock> blocks_;
};

}  // namespace

ImportedText read_odt(std::span<const uint8_t> bytes) {
    archive::ZipReader package(bytes);
    StyleTable styles;
    if (package.contains("styles.xml")) collect_styles(parse_part(package, "styles.xml"), styles);
    const xml::Tree content = parse_part(package, "content.xml");
    // Collected second, so a style in content.xml replaces one of the same name from styles.xml.
    collect_styles(content, styles);
    ImportedText text;
    text.blocks = BodyWalk(content, styles).read();
    text.has_headings = any_heading(text.blocks);
    return text;
}

}  // namespace quenbar::import
