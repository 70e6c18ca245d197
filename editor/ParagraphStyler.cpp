/*
 * Works out how paragraphs in lists and quotes are indented, numbered and spaced. styles walks the
 * paragraphs in order with a stack of open containers, compares each paragraph's containers with
 * it from the outside in, and takes number and marker from the innermost list. Its numbers depend
 * on the paragraphs before, so a run that begins in the middle of a list counts from there.
 * applyMetrics needs no such history and fills one block format from a paragraph's kind and
 * containers; both use indent for the nesting.
 */
#include "ParagraphStyler.h"

#include <cmath>
#include <memory>

namespace quenbar::editor {

namespace {

struct OpenList {
    ParagraphStyler::Kind kind;
    // Starts at 1 because a list is opened together with its first item.
    int64_t items = 1;
    int64_t base() const { return kind.tag == ParagraphStyler::Kind::Tag::numbers ? kind.start : 1; }
};

struct Open {
    ParagraphStyler::Kind kind;
    // Null for a quote, which has no items to count.
    std::shared_ptr<OpenList> list;
};

bool startsSomething(const Container& c) {
    if (auto* q = std::get_if<Container::blockquote>(&c.value)) return q->startsQuote;
    if (auto* b = std::get_if<Container::bulletItem>(&c.value)) return b->startsList;
    return std::get<Container::orderedItem>(c.value).startsList;
}

bool startsItem(const Container& c) {
    if (auto* b = std::get_if<Container::bulletItem>(&c.value)) return b->startsItem;
    if (auto* o = std::get_if<Container::orderedItem>(&c.value)) return o->startsItem;
    return false;
}

bool isList(const Container& c) { return !std::holds_alternative<Container::blockquote>(c.value); }

// Letters have no zero, hence the decrement before each division. 28 becomes 27, which gives 'b'
// and leaves 1; that becomes 0 and gives 'a', so the result is "ab". 26 gives "z" and 27 gives
// "aa".
QString alpha(int64_t number, char first) {
    QString text;
    while (number > 0) {
        --number;
        text.prepend(QChar(first + static_cast<int>(number % 26)));
        number /= 26;
    }
    return text;
}

QString roman(int64_t number) {
    // The values fall and include the subtractive pairs, so taking the largest that fits is
    // enough: 1994 gives m, cm, xc and iv. The order of the table must be kept.
    static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                        {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                        {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                        {1, "i"}};
    QString text;
    for (auto [value, letters] : parts) {
        while (number >= value) {
            text += QLatin1String(letters);
            number -= value;
        }
    }
    return text;
}

}  // namespace

ParagraphStyler::Kind ParagraphStyler::Kind::of(const Container& container) {
    if (std::holds_alternative<Container::blockquote>(container.value)) return {Tag::quote, 0, std::nullopt};
    if (std::holds_alternative<Container::bulletItem>(container.value)) return {Tag::bullets, 0, std::nullopt};
    const auto& item = std::get<Container::orderedItem>(container.value);
    std::optional<std::string> type = item.listType;
    // An empty type and "1" are stored as no type, so that items written either way compare equal
    // and stay in one list.
    if (type && (type->empty() || *type == "1")) type.reset();
    return {Tag::numbers, item.start, type};
}

// depth counts enclosing lists of both sorts, so bullets inside a numbered list have depth 1 and
// get the circle. Numbered lists ignore it, and an unknown type falls back to decimal.
MarkerFormat ParagraphStyler::markerFormat(const Kind& kind, int depth) {
    if (kind.tag == Kind::Tag::bullets) {
        return depth == 0 ? MarkerFormat::disc : depth == 1 ? MarkerFormat::circle : MarkerFormat::square;
    }
    if (kind.type == "a") return MarkerFormat::lowerAlpha;
    if (kind.type == "A") return MarkerFormat::upperAlpha;
    if (kind.type == "i") return MarkerFormat::lowerRoman;
    if (kind.type == "I") return MarkerFormat::upperRoman;
    return MarkerFormat::decimal;
}

QString ParagraphStyler::markerText(MarkerFormat format, int64_t number) {
    switch (format) {
    case MarkerFormat::disc: return QStringLiteral("\u2022");
    case MarkerFormat::circle: return QStringLiteral("\u25E6");
    case MarkerFormat::square: return QStringLiteral("\u25AA");
    default: break;
    }
    // Letters and numerals exist only from 1 on; other numbers are written in digits.
    QString text = QString::number(number);
    if (number >= 1) {
        if (format == MarkerFormat::lowerAlpha) text = alpha(number, 'a');
        if (format == MarkerFormat::upperAlpha) text = alpha(number, 'A');
        if (format == MarkerFormat::lowerRoman) text = roman(number);
        if (format == MarkerFormat::upperRoman) text = roman(number).toUpper();
    }
    return text + u'.';
}

double ParagraphStyler::indent(const std::vector<Container>& containers) const {
    double total = 0;
    // With a body size of 16, a list inside a quote is indented by 19 + 36 = 55.
    for (const Container& c : containers) total += isList(c) ? 36 : bodySize_ + 3;
    return total;
}

std::vector<ParagraphStyle> ParagraphStyler::styles(const std::vector<BlockInfo>& infos) const {
    std::vector<ParagraphStyle> result;
    result.reserve(infos.size());
    std::vector<Open> open;
    for (const BlockInfo& info : infos) {
        const auto& c = info.containers;
        size_t n = 0;
        while (n < open.size() && n < c.size()) {
            // Counts the outer containers that carry on unchanged from the paragraph before. The
            // kind includes the start number, so a numbered list with another start is another
            // list.
            if (startsSomething(c[n]) || !(Kind::of(c[n]) == open[n].kind) || startsItem(c[n])) break;
            ++n;
        }
        // True when the loop stopped because the next item of the same list begins. That list then
        // stays open and counts on, while everything deeper is closed; otherwise whatever stood at
        // n is closed as well.
        bool continues = n < open.size() && n < c.size() && !startsSomething(c[n]) && Kind::of(c[n]) == open[n].kind;
        std::vector<bool> newItem(c.size(), false);
        open.resize(continues ? n + 1 : n);
        if (continues) {
            if (open[n].list) ++open[n].list->items;
            newItem[n] = true;
        }
        // What the stack still lacks is opened here, each list with its first item.
        for (size_t j = open.size(); j < c.size(); ++j) {
            Kind kind = Kind::of(c[j]);
            std::shared_ptr<OpenList> list;
            if (isList(c[j])) list = std::make_shared<OpenList>(OpenList{kind, 1});
            open.push_back({kind, list});
            newItem[j] = true;
        }
        ParagraphStyle style;
        style.indent = indent(c);
        int innermost = -1;
        int depth = -1;
        for (size_t j = 0; j < open.size(); ++j) {
            if (open[j].list) {
                innermost = static_cast<int>(j);
                ++depth;
            }
        }
        // Only the innermost list gives a marker, and only where an item begins; a second
        // paragraph in the same item gets none. In a list that starts at 3, the second item has
        // the number 3 + 2 - 1 = 4 and the marker "4.".
        if (innermost >= 0 && newItem[innermost]) {
            const OpenList& list = *open[innermost].list;
            style.itemNumber = list.base() + list.items - 1;
            style.marker = markerText(markerFormat(list.kind, depth), style.itemNumber);
            style.items = list.items;
            style.listDepth = depth;
        }
        result.push_back(std::move(style));
    }
    return result;
}

void ParagraphStyler::applyMetrics(QTextBlockFormat& format, const BlockInfo& info) const {
    const double s = bodySize_;
    double in = indent(info.containers);
    bool inList = false;
    for (const Container& c : info.containers) inList = inList || isList(c);
    double lineSpacing = 2 * s / 3;
    double before = 0;
    // With a body size of 12 this leaves 4 below a list paragraph and 9 below one outside lists.
    double after = inList ? s / 3 : 0.75 * s;
    Qt::Alignment alignment = Qt::AlignLeading;
    if (auto* h = std::get_if<BlockType::heading>(&info.kind.value)) {
        static constexpr double scale[] = {1.6, 1.35, 1.15};
        static constexpr double factor[] = {1.5, 1.25, 1.0};
        // Guards the two tables; other levels use the body size and a factor of 1. With a body
        // size of 10, a level 1 heading has size 16, with 24 above it, 8 below it and 4 between
        // its lines.
        bool known = h->level >= 1 && h->level <= 3;
        double size = known ? s * scale[h->level - 1] : s;
        lineSpacing = 0.25 * size;
        before = (known ? factor[h->level - 1] : 1.0) * size;
        after = 0.5 * size;
    } else if (std::holds_alternative<BlockType::codeBlock>(info.kind.value)) {
        lineSpacing = 0.25 * s;
        in += 12;
    } else if (std::holds_alternative<BlockType::horizontalRule>(info.kind.value)) {
        alignment = Qt::AlignHCenter;
        before = 0.75 * s;
        after = 0.5 * s;
    }
    // An indent, unlike a margin, stands on the paragraph's leading side, so right-to-left
    // items get their room on the right; the document counts indents in points.
    format.setIndent(static_cast<int>(std::lround(in)));
    // Values are written even where they are the defaults, so a format reused from another kind of
    // paragraph does not keep, say, a rule's centring.
    format.setTextIndent(0);
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setTopMargin(before);
    format.setBottomMargin(after);
    format.setAlignment(alignment);
}

}  // namespace quenbar::editor
