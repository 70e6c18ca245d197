/*
 * Shows the tension arc of the host's book as a stack of bars with one row per chapter below.
 * reload() reads the arc into arc_, fits the bars to the curve and gives syncRows the callbacks
 * that title, build and refresh a row. A chosen level is written through the host and a note
 * through its field's save function. arc_ stays in place between reloads, because a level that
 * could not be stored is drawn again from it.
 */
#include "planning/TensionTool.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "controls/LabelledBar.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

TensionTool::TensionTool(PlanningView& host) : TrackerToolPage(host, uiText("Tension Arc"), "tensionTool") {
    curveColumn_ = new QVBoxLayout;
    curveColumn_->setSpacing(Space::s);
    column_->addLayout(curveColumn_);
    column_->addLayout(rows_.column);
    connect(&host_, &PlanningView::reload, this, &TensionTool::reload);
    reload();
}

void TensionTool::reload() {
    // Emptied before the read, so a missing library or a failed read doesn't leave the previous
    // arc in place.
    arc_.reset();
    if (const auto library = host_.model().library()) {
        try {
            arc_ = library->chapterBoardTension(host_.book().id);
        } catch (const std::exception&) {
            // A record that cannot be read shows nothing.
        }
    }
    setReadable(arc_.has_value());
    if (!arc_) return;
    // Bars are added but never removed: if the curve shrinks from 12 points to 9, the last three
    // are hidden below and used again when it grows.
    while (bars_.size() < arc_->curve.size()) {
        bars_.push_back(new LabelledBar(QString(), 0, page()));
        curveColumn_->addWidget(bars_.back());
    }
    for (size_t i = 0; i < bars_.size(); ++i) {
        bars_[i]->setVisible(i < arc_->curve.size());
        if (i < arc_->curve.size())
            bars_[i]->setValue(QString::fromStdString(arc_->curve[i].tooltip), arc_->curve[i].fraction);
    }
    std::vector<std::pair<std::string, QString>> ids;
    for (const auto& row : arc_->rows) ids.emplace_back(row.chapterId, QString());
    // The callbacks get a position and look it up in arc_->rows, so ids has to keep the order of
    // those rows.
    syncRows(
        rows_, ids, [this](size_t i) { return joined({arc_->rows[i].number, arc_->rows[i].title}); },
        [this](size_t i) { return makeRow(arc_->rows[i]); },
        [this](size_t i, QWidget* content) { showRow(content, arc_->rows[i]); });
}

QWidget* TensionTool::makeRow(const quenbar::TensionRow& row) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    // Copied because the row lies in arc_, which the next reload replaces while the handlers live
    // on.
    const std::string chapter = row.chapterId;
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(uiText("Tension"), content);
    caption->setFont(Type::body());
    auto* picker = new QComboBox(content);
    picker->setObjectName("tension");
    picker->setAccessibleName(uiText("Tension"));
    // activated reports only the user's choices, so refilling the picker in showRow() stores
    // nothing.
    connect(picker, &QComboBox::activated, this, [this, chapter, content, picker](int index) {
        const int level = picker->itemData(index).toInt();
        // 0 is the value of the "Unrated" entry, so choosing it writes nothing.
        if (level == 0) return;
        const bool stored = host_.run([&](Library& library) {
            library.chapterBoardSetTension(host_.book().id, chapter, static_cast<uint8_t>(level));
        });
        // The picker already shows the refused level, so it is set back to the one last read.
        if (!stored && arc_)
            for (const auto& drawn : arc_->rows)
                if (drawn.chapterId == chapter) showRow(content, drawn);
    });
    line->addWidget(caption);
    line->addWidget(picker);
    line->addStretch(1);
    stack->addLayout(line);
    auto save = host_.textSave([this, chapter](Library& library, const std::string& text) {
        library.chapterBoardSetTensionNote(host_.book().id, chapter, text);
    });
    stack->addWidget(
        new PlanField(host_.model(), uiText("Note"), row.note, PlanField::Style::labeled, std::move(save), {}, content));
    // The picker is still empty here; filling it through showRow() keeps a new row and a refreshed
    // one alike.
    showRow(content, row);
    return content;
}

void TensionTool::showRow(QWidget* content, const quenbar::TensionRow& row) {
    // Found by the object name given in makeRow(), so the two names have to stay the same.
    auto* picker = content->findChild<QComboBox*>("tension");
    picker->clear();
    if (!row.level) picker->addItem(uiText("Unrated"), 0);
    for (int level = 1; level <= 10; ++level)
        picker->addItem(uiText("%lld").replace(QStringLiteral("%lld"), QLocale().toString(level)), level);
    // A level of 7 is found at index 6, since a rated chapter's list starts at 1. An unrated
    // chapter looks for 0 and finds the extra entry at index 0. findData() gives -1 when nothing
    // matches, and max() turns that into the first entry.
    picker->setCurrentIndex(std::max(0, picker->findData(row.level ? int(*row.level) : 0)));
}
