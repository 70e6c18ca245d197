/*
 * Turns the XML of a Word package into import blocks. read_docx maps style ids to names, then
 * feeds the events of the main document to DocumentWalk, which gathers runs for the open paragraph
 * and, when it ends, makes them a paragraph, a heading or the book title according to its style.
 * The walk keeps its state between events, so they must arrive in document order, with finish
 * last. XML errors in the styles part are tolerated; those in the main document reach the caller.
 */
#include "transfer/import/docx_reader.h"

#include <charconv>
#include <map>
#include <optional>

#include "transfer/archive/zip_reader.h"
#include "transfer/import/package_part.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "shared/xml/xml_reader.h"

namespace quenbar::import {
namespace {

using Kind = ImportBlock::Kind;

struct ParagraphClass {
    enum class Type { normal, heading, title } type = Type::normal;
    uint8_t level = 1;
};

// Maps style ids to lower-case names. `current` holds the id of the open style element, so a name
// outside one is ignored. Without a styles part the map is empty and classify works from the ids.
std::map<std::string, std::string> style_names(const std::optional<std::string>& styles) {
    std::map<std::string, std::string> names;
    if (!styles) return names;
    std::optional<std::string> current;
    try {
        xml::parse(*styles, [&](const xml::Event& event) {
            if (event.kind == xml::Event::Kind::start && event.name == "style") {
                const std::string* id = xml::attribute(*event.attributes, "styleId");
                current = id ? std::optional<std::string>(*id) : std::nullopt;
            } else if (event.kind == xml::Event::Kind::end && event.name == "style") {
                current.reset();
            } else if (event.kind == xml::Event::Kind::start && event.name == "name" && current) {
                if (const std::string* value = xml::attribute(*event.attributes, "val"))
                    names[*current] = text::to_lower(*value);
            }
        });
    } catch (const xml::ParseError&) {
        // What was read before the error still names styles.
    }
    return names;
}

// Derives a paragraph's role from its style name, or from the id where the map has no name for it.
// With spaces removed, "Heading 2" and "heading2" are the same.
ParagraphClass classify(const std::string& style_id, const std::map<std::string, std::string>& names) {
    std::string name;
    if (auto it = names.find(style_id); !names.empty() && it != names.end()) {
        name = it->second;
    } else {
        name = text::to_lower(style_id);
    }
    std::erase(name, ' ');
    if (name == "title") return {ParagraphClass::Type::title};
    if (name == "subtitle") return {ParagraphClass::Type::heading, 2};
    if (name == "chapter" || name == "chaptertitle") return {ParagraphClass::Type::heading, 1};
    if (name.starts_with("heading") && name.size() > 7) {
        // Levels 1 and 2 are kept and 3 to 9 become 3, so "heading5" gives level 3. "heading0",
        // "heading10" and "heading2a" fail the test and stay normal text.
        std::string_view digits = std::string_view(name).substr(7);
        if (digits.front() == '+') digits.remove_prefix(1);
        uint8_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() && n >= 1 && n <= 9)
            return {ParagraphClass::Type::heading, static_cast<uint8_t>(n <= 2 ? n : 3)};
    }
    return {};
}

// A bold or italic element without a value means on; only these four values turn it off.
bool toggle(const xml::Attributes& attributes) {
    const std::string* value = xml::attribute(attributes, "val");
    return !(value && (*value == "0" || *value == "off" || *value == "none" || *value == "false"));
}

// Elements skipped whole, together with any text inside them.
bool is_picture(std::string_view name) {
    return name == "pict" || name == "object" || name == "drawing" || name == "AlternateContent";
}

class DocumentWalk {
public:
    explicit DocumentWalk(const std::map<std::string, std::string>& names) : names_(names) {}

    void on(const xml::Event& event) {
        // While skipping, only elements of the skipped name move the depth. A del inside a del
        // takes it through 1, 2, 1, 0, so the skip ends at the outer end tag.
        if (skip_) {
            if (event.name == *skip_) {
                if (event.kind == xml::Event::Kind::start) ++skip_depth_;
                if (event.kind == xml::Event::Kind::end && --skip_depth_ == 0) skip_.reset();
            }
            return;
        }
        switch (event.kind) {
        case xml::Event::Kind::start: start(event.name, *event.attributes); break;
        case xml::Event::Kind::end:
            if (event.name == "p") end_paragraph();
            if (event.name == "t") in_text_ = false;
            break;
        case xml::Event::Kind::text:
            if (in_text_) push(std::string(event.text));
            break;
        }
    }

    // Closes a paragraph still open, then moves the blocks and title out, so the walk is spent
    // afterwards.
    ImportedText finish() {
        end_paragraph();
        ImportedText text;
        // Has to look at the blocks before the next line moves them away.
        text.has_headings = any_heading(blocks_);
        text.blocks = std::move(blocks_);
        if (pictures_dropped_) text.notes.push_back(pictures_note);
        text.title = std::move(title_);
        return text;
    }

private:
    void start(std::string_view name, const xml::Attributes& attributes) {
        if (name == "p") {
            end_paragraph();
            paragraph_.emplace();
            paragraph_class_ = {};
        } else if (name == "r") {
            // Each run starts plain, so bold or italic from the run before does not carry over.
            bold_ = italic_ = false;
        } else if (name == "b") {
            bold_ = toggle(attributes);
        } else if (name == "i") {
            italic_ = toggle(attributes);
        } else if (name == "t") {
            in_text_ = true;
        } else if (name == "br") {
            const std::string* type = xml::attribute(attributes, "type");
            // A page break adds nothing; any other break, also one without a type, becomes a
            // newline in the run.
            if (!(type && *type == "page")) push("\n");
        } else if (name == "tab") {
            push(" ");
        } else if (name == "pStyle") {
            const std::string* value = xml::attribute(attributes, "val");
            if (paragraph_ && value) paragraph_class_ = classify(*value, names_);
        } else if (name == "del" || name == "delText" || name == "instrText") {
            skip(name);
        } else if (is_picture(name)) {
            pictures_dropped_ = true;
            skip(name);
        }
    }

    void skip(std::string_view name) {
        skip_ = std::string(name);
        skip_depth_ = 1;
    }

    void push(std::string text) {
        // Text outside a paragraph is dropped.
        if (paragraph_) push_run(*paragraph_, std::move(text), italic_, bold_);
    }

    // Does nothing without an open paragraph, so a new p, an end tag and finish can each call it.
    void end_paragraph() {
        if (!paragraph_) return;
        std::vector<ImportRun> runs = std::move(*paragraph_);
        paragraph_.reset();
        const BlockEnd how{.trim_outer_space = true};
        switch (paragraph_class_.type) {
        case ParagraphClass::Type::normal: end_block(std::move(runs), Kind::paragraph, 1, how, blocks_); break;
        case ParagraphClass::Type::heading:
            end_block(std::move(runs), Kind::heading, paragraph_class_.level, how, blocks_);
            break;
        case ParagraphClass::Type::title:
            // The first title paragraph with text becomes the book title and adds no block; later
            // ones become level 1 headings. A blank one leaves title_ unset, so the next can still
            // supply it.
            if (title_) {
                end_block(std::move(runs), Kind::heading, 1, how, blocks_);
            } else {
                std::string joined;
                for (const ImportRun& run : runs) joined += run.text;
                const std::string_view trimmed = text_helpers::trim_white_space(joined);
                if (!trimmed.empty()) title_ = std::string(trimmed);
            }
            break;
        }
    }

    // Held by reference, so the map must outlive the walk.
    const std::map<std::string, std::string>& names_;
    std::optional<std::vector<ImportRun>> paragraph_;
    ParagraphClass paragraph_class_;
    bool bold_ = false;
    bool italic_ = false;
    bool in_text_ = false;
    std::optional<std::string> skip_;
    int skip_depth_ = 0;
    bool pictures_dropped_ = false;
    std::optional<std::string> title_;
    std::vector<ImportBlock> blocks_;
};

}  // namespace

ImportedText read_docx(std::span<const uint8_t> bytes) {
    archive::ZipReader package(bytes);
    const auto document = read_package_part(package, "word/document.xml");
    if (!document) throw archive::ReadFailure("This Word document has no text in it.");
    const auto names = style_names(read_package_part(package, "word/styles.xml"));
    DocumentWalk walk(names);
    xml::parse(*document, [&](const xml::Event& event) { walk.on(event); });
    return walk.finish();
}

}  // namespace quenbar::import
