/*
 * Shows how many chapters are planned and one editable row for each. reload reads the planner into
 * planner_ and lets syncRows build rows through makeRow and refresh them through showRow. The
 * planned switch and the two pickers write through edit, which repaints the row if the change is
 * refused; the text fields save through callbacks of their own. showRow takes the picker options
 * from planner_, so it may be called only while that holds a value.
 */
#include "planning/ScenePlanTool.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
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

using quenbar::ScenePlanEdit;

ScenePlanTool::ScenePlanTool(PlanningView& host) : TrackerToolPage(host, uiText("Scene Plan"), "scenePlan") {
    progress_ = new LabelledBar(QString(), 0, page());
    column_->addWidget(progress_);
    column_->addLayout(rows_.column);
    connect(&host_, &PlanningView::reload, this, &ScenePlanTool::reload);
    reload();
}

// The count is recovered from the share and rounded, since the product may fall just short of a
// whole number. A progress of 0.4 over 5 rows gives 2, so the text reads 2 of 5.
QString ScenePlanTool::progressText(double progress, size_t rows) {
    const auto planned = static_cast<long long>(std::llround(progress * double(rows)));
    QString text = uiText("Chapters planned · %lld of %lld");
    // Each placeholder takes its own number, in order.
    for (const long long value : {planned, static_cast<long long>(rows)}) {
        // Each pass replaces the first placeholder still left, whose length is 4 characters. A
        // text with fewer placeholders simply leaves out the remaining numbers.
        const auto at = text.indexOf(QStringLiteral("%lld"));
        if (at >= 0) text.replace(at, 4, QLocale().toString(value));
    }
    return text;
}

void ScenePlanTool::reload() {
    // Reset first, so a missing library and a failed read end alike: planner_ stays empty, the
    // page is marked unreadable and the rows are not touched.
    planner_.reset();
    if (const auto library = host_.model().library()) {
        try {
            planner_ = library->chapterBoardScenes(host_.book().id);
        } catch (const std::exception&) {
            // A record that cannot be read shows nothing.
        }
    }
    setReadable(planner_.has_value());
    if (!planner_) return;
    progress_->setValue(progressText(planner_->progress, planner_->rows.size()), planner_->progress);
    // Built in the order of planner_->rows, because the callbacks below use their index directly
    // on those rows; the two must stay parallel.
    std::vector<std::pair<std::string, QString>> ids;
    for (const auto& row : planner_->rows) ids.emplace_back(row.chapterId, QString());
    syncRows(
        rows_, ids, [this](size_t i) { return joined({planner_->rows[i].number, planner_->rows[i].title}); },
        [this](size_t i) { return makeRow(planner_->rows[i]); },
        [this](size_t i, QWidget* content) { showRow(content, planner_->rows[i]); });
}

QWidget* ScenePlanTool::makeRow(const quenbar::ScenePlanRow& row) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    // Copied for the callbacks, which outlive row: each reload replaces planner_ and the rows in
    // it.
    const std::string chapter = row.chapterId;
    auto* planned = new QCheckBox(uiText("Planned"), content);
    planned->setObjectName("planned");
    // clicked, like activated on the pickers below, comes only from the user, so showRow can set
    // the values without causing an edit.
    connect(planned, &QCheckBox::clicked, this, [this, chapter, content](bool on) {
        edit(chapter, ScenePlanEdit{ScenePlanEdit::done{on}}, content);
    });
    stack->addWidget(planned);
    // The names serve as keys: showRow finds the pickers by them, so a name changed here must
    // change there too.
    for (const char* name : {"sceneType", "conflictType"}) {
        auto* picker = new QComboBox(content);
        picker->setObjectName(name);
        const bool scene = std::string_view(name) == "sceneType";
        picker->setAccessibleName(uiText(scene ? "Scene type" : "Conflict type"));
        connect(picker, &QComboBox::activated, this, [this, chapter, content, picker, scene](int index) {
            const std::string value = picker->itemData(index).toString().toStdString();
            edit(chapter,
                 scene ? ScenePlanEdit{ScenePlanEdit::sceneType{value}} : ScenePlanEdit{ScenePlanEdit::conflictType{value}},
                 content);
        });
        stack->addLayout(pickerLine(picker, content));
    }
    // Adds one text field whose save wraps the typed text with makeEdit. The initial value is
    // given only here, as showRow does not write to these fields, so a reload leaves unsaved
    // typing in place. The untranslated label doubles as the object name.
    const auto field = [&](const char* label, const std::string& value, auto makeEdit) {
        auto save = host_.textSave([this, chapter, makeEdit](Library& library, const std::string& text) {
            library.chapterBoardEditScene(host_.book().id, chapter, makeEdit(text));
        });
        auto* plan = new PlanField(host_.model(), uiText(label), value, PlanField::Style::labeled, std::move(save), {},
                                   content);
        plan->setObjectName(label);
        stack->addWidget(plan);
    };
    field(QB_TEXT("POV"), row.pov, [](const std::string& t) { return ScenePlanEdit{ScenePlanEdit::pov{t}}; });
    field(QB_TEXT("Location"), row.location, [](const std::string& t) { return ScenePlanEdit{ScenePlanEdit::location{t}}; });
    field(QB_TEXT("Objective"), row.objective, [](const std::string& t) { return ScenePlanEdit{ScenePlanEdit::objective{t}}; });
    field(QB_TEXT("Opening hook"), row.hook, [](const std::string& t) { return ScenePlanEdit{ScenePlanEdit::hook{t}}; });
    field(QB_TEXT("Exit point"), row.exitPoint, [](const std::string& t) { return ScenePlanEdit{ScenePlanEdit::exitPoint{t}}; });
    auto* note = new QLabel(content);
    note->setObjectName("povNote");
    note->setFont(Type::caption());
    stack->addWidget(note);
    // Fills the switch, pickers and note, which were created without values.
    showRow(content, row);
    return content;
}

// Expects content to come from makeRow: the children are looked up by object name and used without
// a null check.
void ScenePlanTool::showRow(QWidget* content, const quenbar::ScenePlanRow& row) {
    auto* planned = content->findChild<QCheckBox*>("planned");
    planned->setChecked(row.done);
    fillTextOptions(content->findChild<QComboBox*>("sceneType"), planner_->sceneTypes, row.sceneType);
    fillTextOptions(content->findChild<QComboBox*>("conflictType"), planner_->conflictTypes, row.conflictType);
    auto* note = content->findChild<QLabel*>("povNote");
    note->setVisible(row.povNote.has_value());
    note->setText(QString::fromStdString(row.povNote.value_or("")));
}

void ScenePlanTool::edit(const std::string& chapterId, const ScenePlanEdit& edit, QWidget* content) {
    // A stored change is not painted here. After a refusal the row is searched by chapter id in
    // planner_, which still holds the values last read.
    const bool stored = host_.run([&](Library& library) { library.chapterBoardEditScene(host_.book().id, chapterId, edit); });
    // A refused change goes back to the values drawn.
    if (!stored && planner_)
        for (const auto& row : planner_->rows)
            if (row.chapterId == chapterId) showRow(content, row);
}
