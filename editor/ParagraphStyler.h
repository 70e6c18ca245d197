#pragma once
// Nesting, numbering and metrics of paragraphs from their kind and containers. A
// paragraph can sit in several nested lists at once, so numbering is worked out here
// over a run of paragraphs rather than kept in platform list objects.

#include <QString>
#include <QTextBlockFormat>
#include <optional>
#include <vector>

#include "AttributedDocument.h"

namespace quenbar::editor {

enum class MarkerFormat { disc, circle, square, decimal, lowerAlpha, upperAlpha, lowerRoman, upperRoman };

struct ParagraphStyle {
    double indent = 0;
    // The list item's marker ("2.", "•"); none for paragraphs that are no new item.
    std::optional<QString> marker;
    // Items seen so far in the innermost list, this one included; 0 for no new item.
    int64_t items = 0;
    // For a new item, as screen readers announce it: its number counted from the list's
    // start, and how deep its list is nested (0 for a list in no other); -1 for no new item.
    int64_t itemNumber = 0;
    int listDepth = -1;
    bool operator==(const ParagraphStyle&) const = default;
};

class ParagraphStyler {
public:
    struct Kind {
        enum class Tag { numbers, quote, bullets } tag = Tag::quote;
        uint32_t start = 0;
        std::optional<std::string> type;
        bool operator==(const Kind&) const = default;
        static Kind of(const Container& container);
    };

    explicit ParagraphStyler(double bodySize) : bodySize_(bodySize) {}

    std::vector<ParagraphStyle> styles(const std::vector<BlockInfo>& infos) const;
    // Indents and spacing of one paragraph; the document's indent width must be one point.
    void applyMetrics(QTextBlockFormat& format, const BlockInfo& info) const;
    double indent(const std::vector<Container>& containers) const;

    static MarkerFormat markerFormat(const Kind& kind, int depth);
    static QString markerText(MarkerFormat format, int64_t number);

private:
    double bodySize_;
};

}  // namespace quenbar::editor
