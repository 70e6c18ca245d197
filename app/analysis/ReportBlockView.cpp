/*
 * Turns one report block into widgets stacked in a single vertical layout, with a branch of the
 * constructor for each kind of block and small helpers for the rows they share. Input controls do
 * not keep a new state themselves: they pass an id and a value to the ManuscriptReports screen,
 * whose next report replaces these views. Handlers copy the strings they need, because the screen
 * overwrites its stored report, and with it the block, before it deletes the views. Changes in a
 * count table go to the planning host instead.
 */
#include "analysis/ReportBlockView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "analysis/ColumnChart.h"
#include "analysis/ManuscriptReports.h"
#include "analysis/SegmentBar.h"
#include "analysis/ToneColor.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "controls/ProgressBar.h"
#include "library/LibraryModel.h"
#include "planning/CountTableView.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

using namespace quenbar;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont headline() { return Type::headline(); }

// Plain text is forced because QLabel otherwise guesses the format, and a text that looks like
// markup would be rendered as such instead of shown as written.
QLabel* textLine(const QString& text, QWidget* parent, QFont font = Type::body()) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    alignToLeadingEdge(label);
    return label;
}

void tint(QLabel* label, Tone tone) {
    // toneColor looks up the palette in use at the moment of the call, so the colour is worked out
    // inside the callback. Only the text role is replaced; the rest of the label's palette stays.
    followTheme(label, [label, tone] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, toneColor(tone));
        label->setPalette(palette);
    });
}

// The margins are zero so that nested groups of rows keep the same leading edge as their parent.
QVBoxLayout* rows(QWidget* widget, int spacing = Space::s) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A text above a determinate bar of 0 to 1.
QWidget* progressRow(const QString& label, double value, Tone tone, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = rows(row, Space::xs);
    layout->addWidget(textLine(label, row));
    // The finite check has to come before the clamp, since NaN fails both comparisons in
    // std::clamp and would come out unchanged. So 1.3 is drawn as 1, -0.2 as 0, and both NaN and
    // infinity as 0.
    auto* bar = new ProgressBar(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0, toneRole(tone),
                                &Palette::bgSunken, 6, row);
    bar->setAccessibleName(label);
    layout->addWidget(bar);
    return row;
}

// Parts are stacked in a fixed order: title, stats, lines, groups, then the empty text, which is
// drawn whenever it is set. The texts are copied into labels, so the view does not need the detail
// afterwards.
QWidget* detailView(const ReportDetail& detail, QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* layout = rows(view, Space::xs);
    if (detail.title) layout->addWidget(textLine(qs(*detail.title), view, Type::bodyStrong()));
    for (const auto& stat : detail.stats)
        layout->addWidget(textLine(ReportBlockView::joined(qs(stat.label), qs(stat.value)), view));
    for (const auto& line : detail.lines) {
        QFont font = Type::body();
        font.setItalic(line.italic);
        auto* label = textLine(qs(line.text), view, font);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    for (const auto& group : detail.groups) {
        if (group.title) layout->addWidget(textLine(qs(*group.title), view, Type::bodyStrong()));
        QStringList chips;
        for (const auto& chip : group.chips) chips << qs(chip);
        // The chips of a group become one wrapping line, so "storm" and "harbor" read "storm,
        // harbor".
        layout->addWidget(textLine(chips.join(QStringLiteral(", ")), view));
        if (group.more) layout->addWidget(textLine(qs(*group.more), view));
    }
    if (detail.empty) layout->addWidget(textLine(qs(*detail.empty), view));
    return view;
}

// The heading joins label, value and badge, as in "Act 1 · 1200 · long". With a fraction it
// becomes the caption of a progress bar coloured by row.tone; without one it is a plain line
// coloured by row.valueTone. Segments, stats and the folding details follow below when present.
QWidget* barRow(const BarRow& row, QWidget* parent) {
    auto* view = new QWidget(parent);
    auto* layout = rows(view, Space::xs);
    QString heading = ReportBlockView::joined(qs(row.label), qs(row.value));
    if (row.badge) heading = ReportBlockView::joined(heading, qs(*row.badge));
    if (row.fraction) {
        layout->addWidget(progressRow(heading, *row.fraction, row.tone, view));
    } else if (!row.label.empty() || !row.value.empty()) {
        // Reached only when the label or the value has text. With both empty, joined would leave a
        // line holding just the separator.
        auto* label = textLine(heading, view);
        tint(label, row.valueTone);
        layout->addWidget(label);
    }
    if (!row.segments.empty()) layout->addWidget(new SegmentBar(row.segments, view));
    for (const auto& stat : row.stats) layout->addWidget(textLine(ReportBlockView::joined(qs(stat.label), qs(stat.value)), view));
    if (row.detail) {
        auto* group =
            new DisclosureGroup(uiFormat("{label} details", {{"label", qs(row.label)}}), detailView(*row.detail, view), view);
        layout->addWidget(group);
    }
    return view;
}

// Items in one row while they fit, else one line of all labels.
class LegendRow : public QWidget {
public:
    // Both forms are built once, and resizeEvent only switches which one is visible. The single
    // row keeps a colour per label; the joined line can wrap but has one colour for all its
    // labels.
    LegendRow(const std::vector<LegendItem>& items, QWidget* parent) : QWidget(parent) {
        auto* layout = rows(this, 0);
        row_ = new QWidget(this);
        auto* line = new QHBoxLayout(row_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Space::m);
        QStringList labels;
        for (const auto& item : items) {
            auto* label = new QLabel(qs(item.label), row_);
            label->setFont(Type::caption());
            tint(label, item.tone);
            line->addWidget(label);
            labels << qs(item.label);
        }
        line->addStretch(1);
        joined_ = textLine(labels.join(QStringLiteral(" · ")), this, Type::caption());
        layout->addWidget(row_);
        layout->addWidget(joined_);
        joined_->hide();
        // The width the row asks for, with its labels and gaps, is measured once, after the labels
        // have their fonts and are in the layout.
        needed_ = line->sizeHint().width();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The width compared is that of the whole legend, not of row_, so the answer does not
        // depend on which form is showing. With needed_ at 300, a width of 300 shows the row and
        // 299 shows the joined line.
        const bool fits = event->size().width() >= needed_;
        row_->setVisible(fits);
        joined_->setVisible(!fits);
        QWidget::resizeEvent(event);
    }

private:
    QWidget* row_;
    QLabel* joined_;
    int needed_;
};

}  // namespace

QString ReportBlockView::joined(const QString& first, const QString& second) {
    return first + QStringLiteral(" · ") + second;
}

ReportBlockView::ReportBlockView(const ReportBlock& block, ManuscriptReports& screen, QWidget* parent)
    : QWidget(parent) {
    auto* layout = rows(this, Space::s);
    // if constexpr keeps just the matching branch for each kind, which lets every branch use
    // fields that other kinds lack. There is no final else, so a kind without a branch still
    // compiles and gives an empty view.
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, ReportBlock::note>) {
                setObjectName("reportNote");
                if (kind.title) layout->addWidget(textLine(qs(*kind.title), this, Type::bodyStrong()));
                layout->addWidget(textLine(qs(kind.text), this));
            } else if constexpr (std::is_same_v<Kind, ReportBlock::stats>) {
                setObjectName("reportStats");
                for (const auto& card : kind.cards) {
                    QString text = joined(qs(card.label), qs(card.value));
                    if (card.detail) text = joined(text, qs(*card.detail));
                    // A card with an input to select becomes a button; other cards are tinted
                    // headline text.
                    if (card.select) {
                        auto* button = new QPushButton(text, this);
                        button->setFlat(true);
                        button->setCursor(Qt::PointingHandCursor);
                        alignToLeadingEdge(button);
                        // Copied into the handler, since the click comes long after the
                        // constructor's reference to the block has ended. The screen is the
                        // context object, so the connection ends with it.
                        const ToolInput select = *card.select;
                        connect(button, &QPushButton::clicked, &screen,
                                [&screen, select] { screen.setInput(select.id, select.value); });
                        layout->addWidget(button);
                    } else {
                        auto* label = textLine(text, this, headline());
                        tint(label, card.tone);
                        layout->addWidget(label);
                    }
                }
            } else if constexpr (std::is_same_v<Kind, ReportBlock::bars>) {
                setObjectName("reportBars");
                if (kind.title) layout->addWidget(textLine(qs(*kind.title), this, headline()));
                for (const auto& row : kind.rows) layout->addWidget(barRow(row, this));
                if (kind.more) {
                    // The screen's own literal.
                    auto* more = new QPushButton(kind.moreLabel ? qs(*kind.moreLabel) : QStringLiteral("Show more"), this);
                    // The button adds no rows by itself. It sets an input, and the rows change
                    // only when the report of the new run is drawn.
                    const ToolInput input = *kind.more;
                    connect(more, &QPushButton::clicked, &screen, [&screen, input] { screen.setInput(input.id, input.value); });
                    layout->addWidget(more, 0, Qt::AlignLeft);
                }
            } else if constexpr (std::is_same_v<Kind, ReportBlock::columns>) {
                setObjectName("reportColumns");
                layout->addWidget(textLine(qs(kind.title), this, headline()));
                auto* scroll = new QScrollArea(this);
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                // The scroll area takes over the chart through setWidget. Its widget is not
                // resizable by default, so the chart keeps its own size and scrolls sideways when
                // it is wider than the area.
                auto* chart = new ColumnChart(kind.columns, scroll);
                scroll->setWidget(chart);
                // Room for the horizontal scroll bar is reserved from the start, so that it does
                // not cover part of the chart when it appears. A chart 160 high with a bar of 14
                // gives 176.
                scroll->setFixedHeight(chart->height() + scroll->horizontalScrollBar()->sizeHint().height() + 2);
                scroll->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
                connect(chart, &ColumnChart::chosen, &screen, [&screen](const std::string& key) { screen.chooseColumn(key); });
                layout->addWidget(scroll);
                // The range line needs both ends; a single one is not drawn.
                if (kind.axisStart && kind.axisEnd)
                    layout->addWidget(textLine(qs(*kind.axisStart) + QStringLiteral(" \u2013 ") + qs(*kind.axisEnd), this,
                                               Type::caption()));
                // The chosen key lives in the screen because this view is replaced on each redraw.
                // A key that matches no column of this chart draws nothing, and the first match
                // ends the search.
                if (const auto& key = screen.columnKey()) {
                    for (const auto& column : kind.columns) {
                        if (column.key != *key) continue;
                        auto* chosen = textLine(qs(column.tooltip), this);
                        chosen->setObjectName("chosenColumn");
                        layout->addWidget(chosen);
                        if (column.detail) layout->addWidget(detailView(*column.detail, this));
                        break;
                    }
                }
            } else if constexpr (std::is_same_v<Kind, ReportBlock::legend>) {
                setObjectName("reportLegend");
                layout->addWidget(new LegendRow(kind.items, this));
            } else if constexpr (std::is_same_v<Kind, ReportBlock::quotes>) {
                setObjectName("reportQuotes");
                for (const auto& card : kind.cards) {
                    auto* quote = new QWidget(this);
                    auto* column = rows(quote, Space::xs);
                    // The number is optional: number "3" and title "Storm" give "3 Storm", and
                    // without a number the title stands alone.
                    const QString heading = (card.number ? qs(*card.number) + QStringLiteral(" ") : QString()) + qs(card.title);
                    column->addWidget(textLine(heading, quote, Type::bodyStrong()));
                    if (card.meta) column->addWidget(textLine(qs(*card.meta), quote, Type::caption()));
                    // The card's text comes first, then its empty text; with neither, the label is
                    // blank.
                    auto* body = textLine(card.text ? qs(*card.text) : card.empty ? qs(*card.empty) : QString(), quote,
                                          Font::serif(15));
                    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
                    column->addWidget(body);
                    if (card.copy) {
                        auto* copy = new QPushButton(uiText("Copy"), quote);
                        const QString text = qs(*card.copy);
                        // Copying needs nothing from the screen, so the button itself is the
                        // context and the handler carries its own copy of the text.
                        connect(copy, &QPushButton::clicked, copy, [text] {
                            QGuiApplication::clipboard()->clear();
                            QGuiApplication::clipboard()->setText(text);
                        });
                        column->addWidget(copy, 0, Qt::AlignLeft);
                    }
                    layout->addWidget(quote);
                }
            } else if constexpr (std::is_same_v<Kind, ReportBlock::list>) {
                setObjectName("reportList");
                if (kind.emptyText) layout->addWidget(textLine(qs(*kind.emptyText), this));
                for (const auto& row : kind.rows) {
                    // Created without a parent; addLayout below hands it to the block's layout.
                    // The labels belong to this view from the start.
                    auto* line = new QHBoxLayout;
                    line->addWidget(textLine(qs(row.text), this));
                    line->addStretch(1);
                    line->addWidget(textLine(qs(row.trailing), this));
                    layout->addLayout(line);
                }
            } else if constexpr (std::is_same_v<Kind, ReportBlock::choice>) {
                setObjectName("reportChoice");
                const std::string input = kind.input;
                if (kind.style == ChoiceStyle::buttons) {
                    if (kind.label) layout->addWidget(textLine(qs(*kind.label), this, headline()));
                    for (const auto& option : kind.options) {
                        // The chosen option wears the primary look; the look follows the report, not the click.
                        const bool on = kind.selected == option.value;
                        auto* button = new StyledButton(on ? ButtonKind::primary : ButtonKind::secondary,
                                                        qs(option.label), this);
                        button->setCheckable(true);
                        button->setChecked(on);
                        const std::string value = option.value;
                        connect(button, &StyledButton::clicked, &screen, [&screen, button, input, value, on] {
                            // A checkable button has already flipped itself when clicked is
                            // emitted, so the state from the report is put back before the input
                            // is sent. Clicking the option already shown starts a run only if that
                            // value is not yet stored in the screen's inputs.
                            button->setChecked(on);
                            screen.setInput(input, value);
                        });
                        layout->addWidget(button, 0, Qt::AlignLeft);
                    }
                } else {
                    auto* line = new QHBoxLayout;
                    // "Show" is the screen's own literal.
                    line->addWidget(textLine(kind.label ? qs(*kind.label) : QStringLiteral("Show"), this));
                    auto* picker = new QComboBox(this);
                    // Stays -1 when the selected value matches no option, which leaves the picker
                    // blank.
                    int current = -1;
                    for (const auto& option : kind.options) {
                        // The count is read before the item is added, so it is the index this item
                        // will get. With options "all" and "scenes" and "scenes" selected, the
                        // count is 1 at the second option and current becomes 1.
                        if (option.value == kind.selected) current = picker->count();
                        picker->addItem(qs(option.label), qs(option.value));
                    }
                    // Needed even for the -1 case, because a combo box selects its first item by
                    // itself when it is added to an empty list.
                    picker->setCurrentIndex(current);
                    // Like the buttons, the picker shows the report's choice until the new report comes.
                    connect(picker, &QComboBox::activated, &screen, [&screen, picker, input, current](int index) {
                        const std::string value = picker->itemData(index).toString().toStdString();
                        picker->setCurrentIndex(current);
                        screen.setInput(input, value);
                    });
                    line->addWidget(picker);
                    line->addStretch(1);
                    layout->addLayout(line);
                }
            } else if constexpr (std::is_same_v<Kind, ReportBlock::toggle>) {
                setObjectName("reportToggle");
                auto* toggle = new QCheckBox(qs(kind.label), this);
                toggle->setChecked(kind.on);
                const std::string input = kind.input;
                // clicked carries the new state after the box has flipped, and setChecked does not
                // emit it again. Ticking an empty box gives on = true and was = false: the box
                // goes back to empty, "1" is stored, and the next report decides how it is drawn.
                connect(toggle, &QCheckBox::clicked, &screen, [&screen, toggle, input, was = kind.on](bool on) {
                    toggle->setChecked(was);
                    screen.storeInput(input, on ? "1" : "0");
                });
                layout->addWidget(toggle);
            } else if constexpr (std::is_same_v<Kind, ReportBlock::field>) {
                setObjectName("reportField");
                const std::string input = kind.input;
                // The prefix serves as the field's label, or the placeholder when there is none.
                // The field may commit while the screen is being destroyed, so the callback holds
                // a raw pointer to the screen and checks the shared flag before using it.
                auto* field = new PlanField(screen.host().model(), qs(kind.prefix.value_or(kind.placeholder)), kind.value,
                                            PlanField::Style::labeled,
                                            [screen = &screen, alive = screen.alive(), input](const std::string& text) {
                                                if (*alive) screen->storeInput(input, text);
                                            },
                                            {}, this);
                // ManuscriptReports reads this property to find the same field again after a
                // redraw and give it the focus back. The name must match the one used there.
                field->setProperty("input", qs(input));
                layout->addWidget(field);
                if (kind.suffix) layout->addWidget(textLine(qs(*kind.suffix), this, Type::caption()));
            } else if constexpr (std::is_same_v<Kind, ReportBlock::empty>) {
                setObjectName("reportEmpty");
                layout->addWidget(textLine(qs(kind.text), this));
            } else if constexpr (std::is_same_v<Kind, ReportBlock::table>) {
                setObjectName("reportTable");
                PlanningView* host = &screen.host();
                // Edits in the table are run by the planning host and its result is returned to
                // the table. They do not pass through the report's inputs, so they start no
                // analysis run from here.
                auto* table = new CountTableView([host](const auto& change) { return host->run(change); }, this);
                table->setTable(kind.table);
                layout->addWidget(table);
            }
        },
        block.value);
}
