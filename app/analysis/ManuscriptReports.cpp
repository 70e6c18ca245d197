/*
 * Holds the input values of one analysis, runs it with them and rebuilds a column of widgets from
 * what comes back. Controls in the drawn blocks call setInput or storeInput; a changed value leads
 * to runTool, whose outcome arrives in apply, which stores it and calls render. Choosing a chart
 * column only redraws, since the column's details are already in the report. The count in
 * generation_ ties each outcome to its run.
 */
#include "analysis/ManuscriptReports.h"

#include <variant>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "analysis/ReportBlockView.h"
#include "controls/LeadingEdge.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

// takeAt passes the item to the caller, so both the item and its widget are freed here. Only
// widgets held directly by the layout are deleted; their children go with them. A commit caused by
// the hide can reach storeInput and start another run while render is still working.
void clearLayout(QLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        // Hidden first, so a field still being typed in commits its text.
        if (auto* widget = item->widget()) {
            widget->hide();
            delete widget;
        }
        delete item;
    }
}

// The input id of the report field being typed in, so a redraw can hand it the focus back.
std::optional<std::string> focusedField(QWidget* root) {
    for (auto* field : root->findChildren<PlanField*>())
        if (field->editor()->hasFocus()) return field->property("input").toString().toStdString();
    return std::nullopt;
}

}  // namespace

ManuscriptReports::ManuscriptReports(PlanningView& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("manuscriptReports");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::m);
    // With no report or error yet, this first render draws the waiting row, which stays until a
    // run reports back.
    render();
    runTool();
}

// The child fields are deleted later, by the QWidget destructor, when inputs_ and the other
// members are already gone. Their callbacks hold their own share of the flag, so they can still
// read it then.
ManuscriptReports::~ManuscriptReports() { *alive_ = false; }

void ManuscriptReports::setInput(const std::string& id, const std::string& value) {
    // The change is made on a copy so that dropping "custom" and setting the new value count as
    // one change. With wpm 250 and custom 300 stored, choosing 250 again still starts a run,
    // because "custom" goes.
    Inputs next = inputs_;
    if (id == "wpm") next.erase("custom");
    next[id] = value;
    if (next == inputs_) return;
    inputs_ = std::move(next);
    runTool();
}

void ManuscriptReports::storeInput(const std::string& id, const std::string& value) {
    const auto found = inputs_.find(id);
    // An id not stored yet counts as a change, even when its value is empty.
    if (found != inputs_.end() && found->second == value) return;
    inputs_[id] = value;
    runTool();
}

void ManuscriptReports::chooseColumn(const std::string& key) {
    if (columnKey_ == key) return;
    columnKey_ = key;
    // The press comes from inside a chart that the redraw replaces.
    QMetaObject::invokeMethod(this, &ManuscriptReports::render, Qt::QueuedConnection);
}

void ManuscriptReports::runTool() {
    // Each run keeps its own number. If runs 5 and 6 overlap, the outcome of 5 finds generation_
    // at 6 and is dropped by apply.
    const int generation = ++generation_;
    const auto library = host_.model().library();
    if (!library) return;
    std::vector<quenbar::ToolInput> inputs;
    for (const auto& [id, value] : inputs_) inputs.push_back(quenbar::ToolInput{id, value});
    using Outcome = std::variant<quenbar::ToolReport, std::string>;
    // The worker gets copies of the ids and inputs and does not touch this widget. An exception
    // becomes the string side of the outcome, so apply can show its message.
    quenbar::background::run(this, [library, book = host_.book().id, screen = host_.screen().id,
                       inputs = std::move(inputs)]() -> Outcome {
        try {
            return library->analysisRun(book, screen, inputs);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    }, [this, generation](const Outcome& outcome) {
        apply(generation, std::get_if<quenbar::ToolReport>(&outcome), std::get_if<std::string>(&outcome));
    });
}

void ManuscriptReports::apply(int generation, const quenbar::ToolReport* report, const std::string* error) {
    // Only the newest request's outcome reaches the screen.
    if (generation != generation_) return;
    // The pointers lead into the outcome of this call, so the content is copied. A failure leaves
    // the old report_ in place; render shows the error first until a later run succeeds.
    if (report) {
        error_.reset();
        report_ = *report;
    } else {
        error_ = *error;
    }
    render();
    emit shown();
}

void ManuscriptReports::render() {
    // Read before the column is cleared, because deleting the field also loses its focus.
    const auto focused = focusedField(this);
    clearLayout(column_);
    if (error_) {
        auto* text = new QLabel(QString::fromStdString(*error_), this);
        text->setWordWrap(true);
        text->setObjectName("reportError");
        alignToLeadingEdge(text);
        column_->addWidget(text);
        return;
    }
    if (!report_) {
        // Spinner and label sit in one row widget, so clearLayout removes both by deleting the
        // row.
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new Spinner(row);
        spinner->setAccessibleName(uiText("Analyzing manuscript…"));
        line->addWidget(spinner);
        auto* waiting = new QLabel(uiText("Analyzing manuscript…"), row);
        waiting->setObjectName("reportWaiting");
        waiting->setFont(Type::body());
        line->addWidget(waiting);
        line->addStretch(1);
        column_->addWidget(row);
        return;
    }
    if (report_->title) {
        auto* title = new QLabel(QString::fromStdString(*report_->title), this);
        title->setObjectName("reportTitle");
        title->setFont(Type::pageTitle());
        title->setWordWrap(true);
        alignToLeadingEdge(title);
        column_->addWidget(title);
    }
    if (report_->subtitle) {
        auto* subtitle = new QLabel(QString::fromStdString(*report_->subtitle), this);
        subtitle->setObjectName("reportSubtitle");
        subtitle->setFont(Type::body());
        subtitle->setWordWrap(true);
        alignToLeadingEdge(subtitle);
        column_->addWidget(subtitle);
    }
    for (const auto& block : report_->blocks) column_->addWidget(new ReportBlockView(block, *this, this));
    if (!focused) return;
    for (auto* field : findChildren<PlanField*>()) {
        if (field->property("input").toString().toStdString() != *focused) continue;
        field->editor()->setFocus();
        // A new editor starts with its cursor at the beginning; moving it to the end lets typing
        // go on after the text.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(field->editor())) edit->moveCursor(QTextCursor::End);
    }
}
