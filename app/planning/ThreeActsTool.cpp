/*
 * Shows how a book divides over three acts: bars, one text line per act card, a note on unassigned
 * chapters, and a row with an act picker per chapter. Each reload replaces acts_ and then brings
 * the widgets into line with it. Bars and cards are reused by position, chapter rows by chapter
 * id. A picker's choice is stored through the host, and a refused one is redrawn from acts_.
 */
#include "planning/ThreeActsTool.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/LabelledBar.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "planning/PageColumn.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int pageWidth = 960;

QString joined(const std::vector<std::string>& parts) {
    // Right to left each part is isolated: the interface's digits in an English part would
    // otherwise swap places with the next part's figures.
    const bool isolated = QGuiApplication::isRightToLeft();
    QStringList texts;
    for (const auto& part : parts) {
        const QString text = QString::fromStdString(part);
        // U+2068 opens an isolate that takes its direction from the part's own first strong
        // character, and U+2069 closes it.
        texts << (isolated ? QStringLiteral("\u2068") + text + QStringLiteral("\u2069") : text);
    }
    return texts.join(QStringLiteral(" \u00b7 "));
}

// The placeholder is replaced as plain text because QString::arg knows only markers like %1. The
// number is written in the default locale's digits.
QString actLabel(int act) { return uiText("Act %lld").replace(QStringLiteral("%lld"), QLocale().toString(act)); }

}  // namespace

ThreeActsTool::ThreeActsTool(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("threeActs");
    const PageColumn layout = makePageColumn(this, uiText("Three Acts"), Space::m);
    page_ = layout.page;
    QVBoxLayout* column = layout.column;
    // Bars and cards get a column each, so bars added by a later reload still stand above the
    // cards.
    for (QVBoxLayout** part : {&barColumn_, &cardColumn_}) {
        *part = new QVBoxLayout;
        (*part)->setSpacing(Space::s);
        column->addLayout(*part);
    }
    unassigned_ = new QLabel(page_);
    alignToLeadingEdge(unassigned_);
    unassigned_->setFont(Type::body());
    column->addWidget(unassigned_);
    rowColumn_ = new QVBoxLayout;
    rowColumn_->setSpacing(Space::s);
    column->addLayout(rowColumn_);

    // Recolours the labels that exist at that moment; those made later take the current palette
    // where they are made.
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setTextColor(unassigned_, colors.warning);
        for (auto* card : cards_) setTextColor(card, colors.ink2);
        for (auto& [id, row] : rows_) setTextColor(row.label, colors.ink2);
    });
    connect(&host_, &PlanningView::reload, this, &ThreeActsTool::reload);
    reload();
}

QSize ThreeActsTool::sizeHint() const { return {pageWidth, QWidget::sizeHint().height()}; }

// Null for a chapter without a row. The pointer holds only until a reload drops that chapter.
QComboBox* ThreeActsTool::picker(const std::string& chapterId) const {
    const auto found = rows_.find(chapterId);
    return found == rows_.end() ? nullptr : found->second.picker;
}

QLabel* ThreeActsTool::pickerLabel(const std::string& chapterId) const {
    const auto found = rows_.find(chapterId);
    return found == rows_.end() ? nullptr : found->second.label;
}

void ThreeActsTool::reload() {
    // Emptied first, so a read that yields nothing hides the page. The widgets stay behind it and
    // are reused once a read succeeds.
    acts_.reset();
    host_.read([&](PlanningView::Library& library) { acts_ = library.matrixThreeActs(host_.book().id); });
    page_->setVisible(acts_.has_value());
    if (!acts_) return;

    // The bars only grow in number and surplus ones are hidden: after three bars, a record with
    // two hides the third, and a later record with three shows it again. The cards below work the
    // same way.
    while (bars_.size() < acts_->bars.size()) {
        bars_.push_back(new LabelledBar(QString(), 0, page_));
        barColumn_->addWidget(bars_.back());
    }
    for (size_t i = 0; i < bars_.size(); ++i) {
        bars_[i]->setVisible(i < acts_->bars.size());
        if (i < acts_->bars.size())
            bars_[i]->setValue(QString::fromStdString(acts_->bars[i].legend), acts_->bars[i].fraction);
    }

    while (cards_.size() < acts_->cards.size()) {
        auto* card = new QLabel(page_);
        alignToLeadingEdge(card);
        card->setFont(Type::body());
        setTextColor(card, currentPalette().ink2);
        cards_.push_back(card);
        cardColumn_->addWidget(card);
    }
    for (size_t i = 0; i < cards_.size(); ++i) {
        cards_[i]->setVisible(i < acts_->cards.size());
        if (i >= acts_->cards.size()) continue;
        const quenbar::ActCard& card = acts_->cards[i];
        std::vector<std::string> parts{card.title, card.pctLabel, card.idealLabel};
        if (card.diffLabel) parts.push_back(*card.diffLabel);
        cards_[i]->setText(joined(parts));
    }

    unassigned_->setVisible(acts_->unassigned.has_value());
    unassigned_->setText(QString::fromStdString(acts_->unassigned.value_or("")));

    // Rows move from rows_ to kept as the record names them, so what remains in rows_ belongs to
    // chapters that are gone. With rows a, b, c and a record of c, a, the page shows c, a and
    // drops b. Emptying the layout deletes its items, not the row widgets, which are then added
    // back in the record's order.
    std::map<std::string, Row> kept;
    while (rowColumn_->count()) delete rowColumn_->takeAt(0);
    for (const auto& act : acts_->rows) {
        // A copy of the three pointers, because the erase below would leave a reference into rows_
        // dangling.
        Row row = rowFor(act.chapterId);
        showRow(row, act);
        rowColumn_->addWidget(row.line);
        row.line->show();
        rows_.erase(act.chapterId);
        kept[act.chapterId] = row;
    }
    for (auto& [id, gone] : rows_) {
        // Hidden at once, since a widget outside the layout would stay drawn at its old place
        // until the deferred deletion. Deferring it lets a handler still running on the row's
        // picker finish.
        gone.line->hide();
        gone.line->deleteLater();
    }
    rows_ = std::move(kept);
}

// Finds the chapter's row or builds it on first use, with an empty label and picker that showRow
// must fill. The reference ends when the entry is erased from rows_.
ThreeActsTool::Row& ThreeActsTool::rowFor(const std::string& chapterId) {
    Row& row = rows_[chapterId];
    if (row.line) return row;
    row.line = new QWidget(page_);
    auto* layout = new QHBoxLayout(row.line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::s);
    row.label = new QLabel(row.line);
    row.label->setFont(Type::body());
    setTextColor(row.label, currentPalette().ink2);
    row.picker = new QComboBox(row.line);
    row.picker->setMinimumWidth(140);
    // The picker stays beside its chapter rather than across the page.
    row.label->setMinimumWidth(300);
    layout->addWidget(row.label);
    layout->addWidget(row.picker);
    layout->addStretch(1);
    QComboBox* picker = row.picker;
    // activated comes from the user's choice and not from setCurrentIndex, so refilling the picker
    // in showRow stores nothing.
    connect(picker, &QComboBox::activated, this, [this, chapterId, picker](int index) {
        const uint32_t act = picker->itemData(index).toUInt();
        // Act 0 is the data of the "Unassigned" item, which is there for display and is not
        // stored.
        if (act == 0) return;
        const bool stored = host_.run([&](PlanningView::Library& library) { library.chapterSetAct(chapterId, act); });
        // A refused change goes back to the act drawn.
        if (!stored && acts_)
            for (const auto& drawn : acts_->rows)
                if (drawn.chapterId == chapterId) showRow(rows_[chapterId], drawn);
    });
    return row;
}

// Refills the picker each time because its items depend on the act: a chapter without one has four
// items, a chapter in an act has three.
void ThreeActsTool::showRow(Row& row, const quenbar::ActRow& act) {
    row.label->setText(joined({act.title, act.words}));
    row.picker->setAccessibleName(row.label->text());
    const QSignalBlocker quiet(row.picker);
    row.picker->clear();
    // A chapter already in an act offers no way back to none.
    if (!act.act) row.picker->addItem(uiText("Unassigned"), 0u);
    for (uint32_t number = 1; number <= 3; ++number) row.picker->addItem(actLabel(int(number)), number);
    // For act 2 the items are acts 1, 2, 3 and findData gives index 1; without an act it finds
    // "Unassigned" at index 0. An act outside 1 to 3 gives -1, which is raised to 0 so that the
    // first item shows.
    row.picker->setCurrentIndex(std::max(0, row.picker->findData(act.act ? uint32_t(*act.act) : 0u)));
}
