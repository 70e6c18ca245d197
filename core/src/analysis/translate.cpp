/*
 * Puts a finished tool report into the interface language and rewrites the figures in its texts.
 * translate_report works on its own copy: it handles the title and subtitle, then visits each
 * block with BlockTranslator, whose overload for that kind of block edits it in place. Where a
 * text gets both steps, translate runs first and shown_figures after it, so the lookup sees the
 * wording the report was built with. Texts that come from the book, such as chapter titles used as
 * row labels, are left alone.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "analysis/mod.h"
#include "analysis/report_detail.h"
#include "planning/count_table.h"
#include "localization/localization.h"

namespace quenbar::analysis {

namespace {

using localization::translate;
using count_table::shown_figures;

// An absent text stays absent, so no empty field appears in the report.
void show_figures(std::optional<std::string>& text) {
    if (text) text = shown_figures(*text);
}

void translate_optional(std::optional<std::string>& text) {
    if (text) text = translate(*text);
}

// Bars whose row labels are the system's own words rather than chapter titles.
bool labels_are_interface_text(const std::optional<std::string>& title) {
    // The match is exact and against the untranslated titles, so rewording one of these titles
    // where the report is built means changing it here too.
    static constexpr std::array<std::string_view, 4> titles{QB_TEXT("Vocabulary metrics"), QB_TEXT("Overall sensory balance"),
                                                            QB_TEXT("Most common telling patterns"),
                                                            QB_TEXT("Overall sentence length distribution")};
    return title && std::find(titles.begin(), titles.end(), *title) != titles.end();
}

// std::visit needs a matching overload for each kind a block can hold, so a new kind does not
// compile until it is handled here.
struct BlockTranslator {
    void operator()(ReportBlock::note& note) {
        translate_optional(note.title);
        note.text = shown_figures(translate(note.text));
    }
    void operator()(ReportBlock::stats& stats) {
        for (auto& card : stats.cards) {
            card.value = shown_figures(translate(card.value));
            card.label = translate(card.label);
            translate_optional(card.detail);
            show_figures(card.detail);
        }
    }
    void operator()(ReportBlock::bars& bars) {
        // This must be decided before the next line translates the title; afterwards the title
        // would no longer match in another language.
        const bool labels = labels_are_interface_text(bars.title);
        translate_optional(bars.title);
        translate_optional(bars.moreLabel);
        for (auto& row : bars.rows) {
            translate_optional(row.badge);
            show_figures(row.badge);
            // Values, tooltips and segment labels of a bar get their figures rewritten but are not
            // looked up for translation.
            row.value = shown_figures(row.value);
            for (auto& segment : row.segments) {
                segment.tooltip = shown_figures(segment.tooltip);
                show_figures(segment.label);
            }
            for (auto& sub : row.stats) {
                sub.label = translate(sub.label);
                sub.value = shown_figures(sub.value);
            }
            if (row.detail) translate_report_detail(*row.detail);
            // Otherwise the label is kept, so a chapter whose title happens to equal an interface
            // text is not translated.
            if (labels) row.label = translate(row.label);
        }
    }
    void operator()(ReportBlock::columns& columns) {
        columns.title = translate(columns.title);
        show_figures(columns.axisStart);
        show_figures(columns.axisEnd);
        for (auto& column : columns.columns) {
            column.value = shown_figures(column.value);
            if (column.detail) translate_report_detail(*column.detail);
        }
    }
    void operator()(ReportBlock::legend& legend) {
        for (auto& item : legend.items) item.label = translate(item.label);
    }
    // Just the text for an empty card is translated; the quoted passages stay as they are.
    void operator()(ReportBlock::quotes& quotes) {
        for (auto& card : quotes.cards) translate_optional(card.empty);
    }
    void operator()(ReportBlock::list& list) { translate_optional(list.emptyText); }
    void operator()(ReportBlock::choice& choice) {
        translate_optional(choice.label);
        for (auto& option : choice.options) option.label = translate(option.label);
    }
    void operator()(ReportBlock::toggle& toggle) { toggle.label = translate(toggle.label); }
    void operator()(ReportBlock::field& field) {
        field.placeholder = translate(field.placeholder);
        translate_optional(field.prefix);
        translate_optional(field.suffix);
    }
    void operator()(ReportBlock::empty& empty) { empty.text = translate(empty.text); }
    // Apart from the title, subtitle, empty text and column headings, the table is left as it
    // came.
    void operator()(ReportBlock::table& table) {
        table.table.title = translate(table.table.title);
        table.table.subtitle = translate(table.table.subtitle);
        translate_optional(table.table.empty);
        for (auto& column : table.table.columns) column.label = translate(column.label);
    }
};

}  // namespace

ToolReport translate_report(ToolReport report) {
    translate_optional(report.title);
    // The pacing subtitle is the book's own title.
    if (report.surfaceId != "analysis:pacing") translate_optional(report.subtitle);
    // The loop takes blocks by reference, so the edits land in the report that is returned.
    for (auto& block : report.blocks) std::visit(BlockTranslator{}, block.value);
    return report;
}

}  // namespace quenbar::analysis
