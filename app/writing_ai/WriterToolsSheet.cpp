/*
 * Shows a writer's tools in one sheet, either as a list with the selected tool's details and
 * output or as a form that builds or edits a tool. The members are the only lasting state:
 * handlers change them, and rebuild() throws the body away and makes a new one from them, choosing
 * list or form by building_. Form controls write each edit straight back into the members, so a
 * rebuild loses no input. Drafting a definition and running a tool share one task slot, task_, so
 * starting one cancels the other. Their callbacks empty that slot, store the result or failure
 * text and rebuild.
 */
#include "writing_ai/WriterToolsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ai_reports/ReportContent.h"
#include "ai_reports/ReportContents.h"
#include "controls/ButtonStyles.h"
#include "controls/DeleteConfirmation.h"
#include "controls/LeadingEdge.h"
#include "controls/Segmented.h"
#include "controls/Sheet.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {


QString qs(const std::string& text) { return QString::fromStdString(text); }

// restyle() recognises dividers by the HLine shape and colours them through WindowText, the role
// that a Plain frame is drawn with. Changing shape or shadow here breaks that.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

// The fallback covers a missing key and a value of another type. A string that is present but
// empty is returned as it is, so {"metric": ""} gives "" and not the fallback.
QString text(const QJsonObject& definition, const char* key, const QString& fallback = {}) {
    const QJsonValue v = definition.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// Anything but a JSON true counts as off, including a missing key, the number 1 or the string
// "true".
bool flag(const QJsonObject& definition, const char* key) {
    const QJsonValue v = definition.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// A multi-line field that grows with its text between a minimum and a maximum of lines.
QPlainTextEdit* multiLine(const QString& placeholder, const QString& value, int minLines, int maxLines, QWidget* parent) {
    auto* edit = new QPlainTextEdit(value, parent);
    edit->setPlaceholderText(placeholder);
    // Tab moves to the next control instead of typing a tab character, so the form can be walked
    // by keyboard.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // With a line spacing of 16 pixels, a field of 2 to 6 lines may be 44 to 108 pixels high.
    edit->setMinimumHeight(minLines * line + 12);
    edit->setMaximumHeight(maxLines * line + 12);
    return edit;
}

}  // namespace

WriterToolsSheet::WriterToolsSheet(LibraryModel& model, std::shared_ptr<Library> db, std::string project,
                                   WritingConnection& connection, QWidget* parent)
    : Sheet(uiText("Your tools"), parent), model_(model), db_(std::move(db)), project_(std::move(project)),
      connection_(connection) {
    setObjectName(QStringLiteral("writer-tools-sheet"));
    setWindowTitle(uiText("Your tools"));
    setMinimumSize(510, 440);
    resize(590, 560);

    QVBoxLayout* column = body();
    setCloseControl(uiText("Close"))->setObjectName(QStringLiteral("close"));
    column->addWidget(divider(this));
    auto* build = addActionButton(SheetAction::secondary, uiText("Build a tool"));
    build->setObjectName(QStringLiteral("build-tool"));
    buildButton_ = build;
    connect(build, &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });

    // This layout stays for the sheet's lifetime and holds one replaceable widget, bodyWidget_.
    // The spinner and message line sit outside it, so they survive a rebuild.
    body_ = new QVBoxLayout;
    body_->setSpacing(Space::m);
    column->addLayout(body_, 1);

    auto* spinner = new Spinner(this);
    spinner_ = spinner;
    column->addWidget(spinner, 0, Qt::AlignLeft);
    messageLine_ = new QLabel(this);
    messageLine_->setObjectName(QStringLiteral("message"));
    messageLine_->setWordWrap(true);
    messageLine_->setFont(Type::caption());
    messageLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(messageLine_);

    followTheme(this, [this] { restyle(); });
    // Must come after the widgets above exist: a failure writes to messageLine_, and a successful
    // load selects a tool, which rebuilds and so uses buildButton_, body_, spinner_ and
    // messageLine_.
    load();
    // Still needed after load(), which builds no body when there are no tools or when reading them
    // failed.
    rebuild();
}

// The callback of a running task captures this, so the task is cancelled before the members go.
WriterToolsSheet::~WriterToolsSheet() {
    if (task_) task_->cancel();
}

// Closing the sheet also ends a running draft or tool run. With no task, stop() returns before it
// rebuilds anything.
void WriterToolsSheet::hideEvent(QHideEvent* event) {
    stop();
    Sheet::hideEvent(event);
}

// Selects the first tool so that the sheet opens with its details and saved output on show. On
// failure the error text goes to the message line and nothing is selected.
void WriterToolsSheet::load() {
    try {
        metrics_ = CustomTools::toolMetricCatalog();
        tools_ = db_->customTools();
    } catch (const std::exception& error) {
        setMessage(CustomTools::failureText(error));
        return;
    }
    if (!tools_.empty()) select(tools_.front());
}

void WriterToolsSheet::stop() {
    if (!task_) return;
    task_->cancel();
    // Emptied before the rebuild, because rebuild() reads task_ to decide on the spinner, the Stop
    // button and which buttons are enabled. Message and output stay as they were.
    task_.reset();
    rebuild();
}

// Makes the tool current and shows its saved output. A task still running was started for the
// earlier selection, so it is cancelled before selected_ changes. building_ is left alone: a
// caller coming from the form must clear it first, as save() does.
void WriterToolsSheet::select(const quenbar::WriterTool& tool) {
    if (task_) {
        task_->cancel();
        task_.reset();
    }
    selected_ = tool;
    message_.clear();
    output_.clear();
    try {
        // Output is looked up by project, tool and version together. No saved output gives an
        // empty string, which makes buildList() leave out the output area.
        output_ = qs(db_->customToolOutputSaved(project_, tool.id, tool.version).value_or(""));
    } catch (const std::exception& error) {
        message_ = CustomTools::failureText(error);
    }
    rebuild();
}

// Opens the form. With a tool, selected_ tells save() which id and version to update; with nullopt
// it is empty, and save() installs a new tool.
void WriterToolsSheet::edit(const std::optional<quenbar::WriterTool>& tool) {
    if (task_) {
        task_->cancel();
        task_.reset();
    }
    selected_ = tool;
    message_.clear();
    output_.clear();
    descriptionForAI_.clear();
    building_ = true;
    QJsonObject definition;
    if (tool) {
        try {
            definition = CustomTools::parseToolJSON(qs(tool->definition));
        } catch (const std::exception&) {
            // A definition that cannot be read fills an empty form.
        }
    }
    // Runs for a new tool as well: the empty object resets every form field to its default, so
    // nothing remains from the form opened before.
    fill(definition);
    rebuild();
}

// Replaces all the form's definition fields at once, for edit() and for a finished draft. An empty
// object gives an AI tool with empty texts, the metric "wordsPerChapter", chapter material
// "digest" and the three context switches off.
void WriterToolsSheet::fill(const QJsonObject& definition) {
    name_ = text(definition, "name");
    details_ = text(definition, "description");
    instructions_ = text(definition, "instructions");
    outputHint_ = text(definition, "outputHint");
    // Only the exact string "computed" selects counting; a missing or unknown kind is treated as
    // an AI tool.
    computed_ = definition.value(QStringLiteral("kind")) == QLatin1String("computed");
    metric_ = text(definition, "metric", QStringLiteral("wordsPerChapter"));
    terms_ = text(definition, "metricInput");
    const QJsonObject context = definition.value(QStringLiteral("context")).toObject();
    depth_ = text(context, "chapters", QStringLiteral("digest"));
    bible_ = flag(context, "storyBible");
    characters_ = flag(context, "characters");
    outline_ = flag(context, "outline");
    const QJsonValue schema = definition.value(QStringLiteral("outputSchema"));
    // The form has no control for the schema. It is carried here so that save() can put it back
    // instead of losing it when a tool is edited.
    outputSchema_ = schema.isObject() ? std::optional(schema.toObject()) : std::nullopt;
}

// Nothing is written to the library. The typed values remain in the members, but edit() refills
// them before the form opens again.
void WriterToolsSheet::cancelForm() {
    building_ = false;
    message_.clear();
    rebuild();
}

void WriterToolsSheet::save() {
    // The fields of both tool types go in, whichever type is chosen; computed_ only decides the
    // kind. What gets stored is the text that validatedToolDefinition() returns, not this object.
    QJsonObject definition{{"kind", computed_ ? "computed" : "ai"},
                     {"metric", metric_},
                     {"metricInput", terms_},
                     {"name", name_},
                     {"description", details_},
                     {"instructions", instructions_},
                     {"context", QJsonObject{{"chapters", depth_}, {"characters", characters_}, {"storyBible", bible_},
                                             {"outline", outline_}}},
                     {"outputHint", outputHint_}};
    if (outputSchema_) definition.insert(QStringLiteral("outputSchema"), *outputSchema_);
    // Validation comes before the install, so a rejected definition never reaches the library. On
    // an exception only the message line changes: there is no rebuild, and the form stays open
    // with its text and cursor in place.
    try {
        auto context = CustomTools::makeToolContext();
        const QString source = CustomTools::validatedToolDefinition(definition, *context);
        // Id and version are either both given, for an edit, or both absent, for a new tool.
        const quenbar::WriterTool saved =
            db_->customToolInstall(selected_ ? std::optional(selected_->id) : std::nullopt,
                                   selected_ ? std::optional(selected_->version) : std::nullopt, source.toStdString());
        tools_ = db_->customTools();
        // Must be cleared before select(), whose rebuild would otherwise show the form again
        // instead of the list.
        building_ = false;
        select(saved);
    } catch (const std::exception& error) {
        setMessage(CustomTools::failureText(error));
    }
}

// Asks for a definition made from the description and fills the form with it. Nothing is saved,
// and selected_ is kept, so a draft made while editing still updates that same tool on save.
void WriterToolsSheet::draft() {
    message_.clear();
    if (task_) task_->cancel();
    task_ = CustomTools::draftToolDefinition(descriptionForAI_, connection_, [this](const CustomTools::Outcome<QJsonObject>& outcome) {
        // The slot is emptied first on every path, so the rebuild that follows hides the spinner
        // and enables the buttons again.
        task_.reset();
        if (const auto* failure = std::get_if<CustomTools::Failure>(&outcome)) {
            message_ = failure->message;
            return rebuild();
        }
        const QJsonObject& draft = std::get<QJsonObject>(outcome);
        try {
            auto context = CustomTools::makeToolContext();
            // If normalizing throws, fill() is not reached and the form keeps what it held before
            // the draft.
            fill(CustomTools::normalizeToolDefinition(draft, *context));
            // The question is read from the raw draft, not from the normalized definition, and
            // takes the place of the usual hint to review and save.
            const QJsonValue question = draft.value(QStringLiteral("question"));
            message_ = question.isString() ? question.toString() : uiText("Review the draft, then save the tool.");
        } catch (const std::exception& error) {
            message_ = CustomTools::failureText(error);
        }
        rebuild();
    });
    // Runs with task_ set, which shows the spinner and disables the draft and save buttons while
    // the draft is made.
    rebuild();
}

void WriterToolsSheet::run() {
    if (!selected_) return;
    // Pending changes in the model are written before the run is given db_. If that fails the run
    // does not start, and the message and output on screen stay.
    if (!model_.flushPendingSave()) return;
    message_.clear();
    if (task_) task_->cancel();
    // output_ is not cleared at the start and is replaced only on success, so the previous result
    // stays readable during the run and after a failure.
    task_ = CustomTools::runWriterTool(*selected_, db_, project_, connection_, [this](const CustomTools::Outcome<QString>& outcome) {
        task_.reset();
        if (const auto* failure = std::get_if<CustomTools::Failure>(&outcome))
            message_ = failure->message;
        else
            output_ = std::get<QString>(outcome);
        rebuild();
    });
    rebuild();
}

void WriterToolsSheet::askDelete(const quenbar::WriterTool& tool) {
    // confirmDelete() takes its target from selected_, so the tool has to be selected before the
    // question appears. This also cancels a running task.
    select(tool);
    if (confirm_) confirm_->deleteLater();
    confirm_ = openDeleteConfirmation(this, uiText("Delete this tool and its saved results?"), [this] { confirmDelete(); });
}

void WriterToolsSheet::confirmDelete() {
    if (selected_) {
        try {
            db_->customToolDelete(selected_->id, selected_->version);
        } catch (const std::exception& error) {
            // Leaves early with the tool still selected and listed, since the library refused to
            // delete it.
            return setMessage(CustomTools::failureText(error));
        }
    }
    // No other tool is selected in its place; the list is shown without a details part.
    selected_.reset();
    output_.clear();
    try {
        tools_ = db_->customTools();
    } catch (const std::exception& error) {
        message_ = CustomTools::failureText(error);
    }
    rebuild();
}

// Keeps message_ and its label in step and hides the label when there is no text. Code that
// assigns message_ directly relies on a later rebuild() to show it.
void WriterToolsSheet::setMessage(const QString& text) {
    message_ = text;
    messageLine_->setText(message_);
    messageLine_->setVisible(!message_.isEmpty());
}

// Call this after changing state that the body shows. It replaces every control in the body, which
// loses focus and cursor, so handlers for typed text store the value without calling it.
void WriterToolsSheet::rebuild() {
    // While building, a selected tool means an edit and none means a new tool.
    setTitle(!building_ ? uiText("Your tools") : selected_ ? uiText("Edit tool") : uiText("Build a tool"));
    buildButton_->setVisible(!building_);
    // The old body may hold the button being clicked, so it goes later, but out of sight now.
    if (bodyWidget_) {
        body_->removeWidget(bodyWidget_);
        bodyWidget_->hide();
        bodyWidget_->deleteLater();
    }
    bodyWidget_ = new QWidget(this);
    auto* body = new QVBoxLayout(bodyWidget_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(Space::m);
    if (building_)
        buildForm(body);
    else
        buildList(body);
    body_->addWidget(bodyWidget_, 1);
    spinner_->setVisible(task_.has_value());
    setMessage(message_);
    // Comes last because the labels and dividers just created have no theme colours yet.
    restyle();
}

void WriterToolsSheet::buildList(QVBoxLayout* body) {
    if (tools_.empty()) {
        auto* empty = new QLabel(uiText("Build a tool to count something in your manuscript or ask a question you use across books."),
                                 bodyWidget_);
        empty->setObjectName(QStringLiteral("empty-state"));
        empty->setWordWrap(true);
        body->addWidget(empty);
    }
    for (const quenbar::WriterTool& tool : tools_) {
        auto* row = new QHBoxLayout;
        auto* name = new StyledButton(ButtonKind::quiet, qs(tool.name), bodyWidget_);
        name->setObjectName(QStringLiteral("select-tool"));
        name->setProperty("link", true);
        row->addWidget(name);
        row->addStretch(1);
        auto* editButton = new StyledButton(ButtonKind::secondary, uiText("Edit"), bodyWidget_);
        editButton->setObjectName(QStringLiteral("edit-tool"));
        // The visible label is the same in each row, so the accessible name adds the tool's name
        // to tell the buttons apart for a screen reader.
        editButton->setAccessibleName(uiFormat("Edit {name}", {{"name", qs(tool.name)}}));
        auto* deleteButton = new StyledButton(ButtonKind::quiet, uiText("Delete"), bodyWidget_);
        deleteButton->setObjectName(QStringLiteral("delete-tool"));
        deleteButton->setAccessibleName(uiFormat("Delete {name}", {{"name", qs(tool.name)}}));
        row->addWidget(editButton);
        row->addWidget(deleteButton);
        body->addLayout(row);
        // Each handler holds its own copy of the tool, because tools_ can be reassigned while the
        // row still exists, as confirmDelete() does before it rebuilds.
        connect(name, &QAbstractButton::clicked, this, [this, tool] { select(tool); });
        connect(editButton, &QAbstractButton::clicked, this, [this, tool] { edit(tool); });
        connect(deleteButton, &QAbstractButton::clicked, this, [this, tool] { askDelete(tool); });
    }
    if (selected_) {
        body->addWidget(divider(bodyWidget_));
        auto* name = new QLabel(qs(selected_->name), bodyWidget_);
        name->setObjectName(QStringLiteral("selected-name"));
        name->setFont(Type::headline());
        alignToLeadingEdge(name);
        body->addWidget(name);
        try {
            const QJsonObject definition = CustomTools::parseToolJSON(qs(selected_->definition));
            if (!text(definition, "description").isEmpty()) {
                auto* description = new QLabel(text(definition, "description"), bodyWidget_);
                description->setWordWrap(true);
                alignToLeadingEdge(description);
                body->addWidget(description);
            }
            if (definition.value(QStringLiteral("kind")) == QLatin1String("computed")) {
                auto* local = new QLabel(uiText("Computed on this computer"), bodyWidget_);
                local->setObjectName(QStringLiteral("computed-note"));
                local->setFont(Type::footnote());
                alignToLeadingEdge(local);
                body->addWidget(local);
            }
        } catch (const std::exception&) {
            // An unreadable definition shows the name alone.
        }
        auto* actions = new QHBoxLayout;
        auto* runButton = new StyledButton(ButtonKind::primary, uiText("Run tool"), bodyWidget_);
        runButton->setObjectName(QStringLiteral("run-tool"));
        // Run is disabled while a task exists and Stop is created only then. Both follow task_
        // because each start and end of a task rebuilds the body.
        runButton->setEnabled(!task_);
        actions->addWidget(runButton);
        connect(runButton, &QAbstractButton::clicked, this, &WriterToolsSheet::run);
        if (task_) {
            auto* stopButton = new StyledButton(ButtonKind::secondary, uiText("Stop"), bodyWidget_);
            stopButton->setObjectName(QStringLiteral("stop-tool"));
            actions->addWidget(stopButton);
            connect(stopButton, &QAbstractButton::clicked, this, &WriterToolsSheet::stop);
        }
        actions->addStretch(1);
        body->addLayout(actions);
        if (!output_.isEmpty()) {
            auto* scroll = new QScrollArea(bodyWidget_);
            scroll->setObjectName(QStringLiteral("output"));
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(outputView());
            body->addWidget(scroll, 1);
            // The output area takes the spare height. Going on to the stretch below would make it
            // share that height with empty space.
            return;
        }
    }
    body->addStretch(1);
}

// Output that decodes as a report gets the report view; other text falls back to a plain label.
// The widget has no parent here, as the scroll area takes ownership of it.
QWidget* WriterToolsSheet::outputView() {
    try {
        auto* view = new ReportContents(ReportContent::decode(output_), QString(), QString(), {});
        view->setObjectName(QStringLiteral("report-output"));
        return view;
    } catch (const ReportContent::DecodeError&) {
        auto* plain = new QLabel(output_);
        plain->setObjectName(QStringLiteral("plain-output"));
        plain->setWordWrap(true);
        plain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Keeps Qt from reading tags in the output as rich text, so they appear literally.
        plain->setTextFormat(Qt::PlainText);
        plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return plain;
    }
}

// Each control starts from a member and writes back to it. Switching the tool type or metric
// therefore rebuilds the form without losing what was typed.
void WriterToolsSheet::buildForm(QVBoxLayout* body) {
    auto* scroll = new QScrollArea(bodyWidget_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* formWidget = new QWidget;
    formWidget->setObjectName(QStringLiteral("tool-form"));
    auto* form = new QVBoxLayout(formWidget);
    form->setContentsMargins(Space::hairline, Space::hairline, Space::m, Space::hairline);
    form->setSpacing(Space::m);

    // Drafting needs a configured connection. Without one this part is left out and the tool can
    // still be written by hand.
    if (connection_.configuration().isReady()) {
        auto* describe = multiLine(uiText("Describe the tool you want"), descriptionForAI_, 2, 6, formWidget);
        describe->setObjectName(QStringLiteral("describe"));
        form->addWidget(describe);
        auto* draftButton = new StyledButton(ButtonKind::secondary, uiText("Draft from description"), formWidget);
        draftButton->setObjectName(QStringLiteral("draft"));
        draftButton->setIcon(icons::icon(QStringLiteral("star.fill"), currentPalette().accent, 11));
        // Covers changes to the text, where a description of spaces alone counts as empty. Changes
        // to task_ need no call here, since they come with a rebuild that makes a new button.
        const auto enableDraft = [this, draftButton] { draftButton->setEnabled(!descriptionForAI_.trimmed().isEmpty() && !task_); };
        enableDraft();
        connect(describe, &QPlainTextEdit::textChanged, this, [this, describe, enableDraft] {
            descriptionForAI_ = describe->toPlainText();
            enableDraft();
        });
        connect(draftButton, &QAbstractButton::clicked, this, &WriterToolsSheet::draft);
        form->addWidget(draftButton, 0, Qt::AlignLeft);
        form->addWidget(divider(formWidget));
    }

    auto* fields = new QFormLayout;
    fields->setSpacing(Space::s);
    auto* name = new QLineEdit(name_, formWidget);
    name->setObjectName(QStringLiteral("tool-name"));
    name->setPlaceholderText(uiText("Tool name"));
    auto* details = new QLineEdit(details_, formWidget);
    details->setObjectName(QStringLiteral("tool-description"));
    details->setPlaceholderText(uiText("Description"));
    fields->addRow(uiText("Tool name"), name);
    fields->addRow(uiText("Description"), details);
    connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { name_ = t; });
    connect(details, &QLineEdit::textEdited, this, [this](const QString& t) { details_ = t; });

    auto* type = new Segmented(uiText("Tool type"),
                               {{false, uiText("AI analysis"), std::nullopt, true, {}},
                                {true, uiText("Just count it"), std::nullopt, true, {}}},
                               computed_, false, 12, 12, 4, true, formWidget);
    type->setObjectName(QStringLiteral("tool-type"));
    fields->addRow(uiText("Tool type"), type);
    // The two types show different fields, so the form has to be rebuilt. The members of the
    // hidden type keep their values in case the user switches back.
    connect(type, &Segmented::select, this, [this](const QVariant& choice) {
        computed_ = choice.toBool();
        rebuild();
    });

    if (computed_) {
        auto* metric = new QComboBox(formWidget);
        metric->setObjectName(QStringLiteral("measurement"));
        for (const QJsonValue& entry : metrics_) {
            const QJsonObject o = entry.toObject();
            // A catalog entry without a string id could not be stored as a choice, so it is
            // skipped. One without a label is listed under its id.
            if (!o.value(QStringLiteral("id")).isString()) continue;
            const QString id = o.value(QStringLiteral("id")).toString();
            metric->addItem(text(o, "label", id), id);
        }
        // A metric that is not in the catalog gives index -1: the box shows no choice, and metric_
        // keeps its value until the user picks one.
        metric->setCurrentIndex(metric->findData(metric_));
        fields->addRow(uiText("Measurement"), metric);
        connect(metric, &QComboBox::activated, this, [this, metric](int index) {
            metric_ = metric->itemData(index).toString();
            // The terms field below exists for one metric only, so a new choice may have to add or
            // remove it.
            rebuild();
        });
        if (metric_ == QLatin1String("keywordCount")) {
            auto* terms = new QLineEdit(terms_, formWidget);
            terms->setObjectName(QStringLiteral("terms"));
            terms->setPlaceholderText(uiText("Words or phrases, separated by commas"));
            fields->addRow(QString(), terms);
            connect(terms, &QLineEdit::textEdited, this, [this](const QString& t) { terms_ = t; });
        }
        form->addLayout(fields);
    } else {
        form->addLayout(fields);
        auto* instructions = multiLine(uiText("What should the tool look for?"), instructions_, 3, 8, formWidget);
        instructions->setObjectName(QStringLiteral("instructions"));
        form->addWidget(instructions);
        connect(instructions, &QPlainTextEdit::textChanged, this,
                [this, instructions] { instructions_ = instructions->toPlainText(); });
        auto* materialRow = new QFormLayout;
        auto* depth = new QComboBox(formWidget);
        depth->setObjectName(QStringLiteral("chapter-material"));
        // The second argument is the value stored in the definition and does not depend on the
        // label. Picking "Titles and word counts" sets depth_ to "index", which save() writes as
        // "chapters" inside "context".
        depth->addItem(uiText("None"), QStringLiteral("none"));
        depth->addItem(uiText("Titles and word counts"), QStringLiteral("index"));
        depth->addItem(uiText("Manuscript excerpts"), QStringLiteral("digest"));
        depth->setCurrentIndex(depth->findData(depth_));
        materialRow->addRow(uiText("Chapter material"), depth);
        form->addLayout(materialRow);
        connect(depth, &QComboBox::activated, this, [this, depth](int index) { depth_ = depth->itemData(index).toString(); });
        auto* toggles = new QHBoxLayout;
        const struct {
            const char* label;
            bool* value;
            const char* id;
        } switches[] = {{QB_TEXT("Story bible"), &bible_, "story-bible"},
                        {QB_TEXT("Established characters"), &characters_, "characters"},
                        {QB_TEXT("Outline"), &outline_, "outline"}};
        for (const auto& s : switches) {
            auto* box = new QCheckBox(uiText(s.label), formWidget);
            box->setObjectName(QLatin1String(s.id));
            box->setChecked(*s.value);
            // The handler must copy the pointer itself. The switches array is gone when this
            // method returns, while the member it points to lives as long as the sheet.
            bool* target = s.value;
            connect(box, &QCheckBox::toggled, this, [target](bool on) { *target = on; });
            toggles->addWidget(box);
        }
        toggles->addStretch(1);
        form->addLayout(toggles);
        auto* hint = multiLine(uiText("Desired output"), outputHint_, 2, 6, formWidget);
        hint->setObjectName(QStringLiteral("output-hint"));
        form->addWidget(hint);
        connect(hint, &QPlainTextEdit::textChanged, this, [this, hint] { outputHint_ = hint->toPlainText(); });
    }

    auto* buttons = new QHBoxLayout;
    auto* cancel = new StyledButton(ButtonKind::secondary, uiText("Cancel"), formWidget);
    cancel->setObjectName(QStringLiteral("cancel-form"));
    auto* saveButton = new StyledButton(ButtonKind::primary, uiText("Save tool"), formWidget);
    saveButton->setObjectName(QStringLiteral("save-tool"));
    // Save waits for a running draft, which will refill these fields when it ends.
    saveButton->setEnabled(!task_);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    form->addLayout(buttons);
    form->addStretch(1);
    connect(cancel, &QAbstractButton::clicked, this, &WriterToolsSheet::cancelForm);
    connect(saveButton, &QAbstractButton::clicked, this, &WriterToolsSheet::save);

    // Set only after the form has its layout and controls, as QScrollArea expects. The scroll area
    // then owns the form widget.
    scroll->setWidget(formWidget);
    body->addWidget(scroll, 1);
}

// Runs on theme changes and at the end of each rebuild. It finds labels by object name, so
// renaming "empty-state" or "computed-note" where they are created would leave them without the
// muted colour.
void WriterToolsSheet::restyle() {
    const Palette& palette = currentPalette();
    QPalette p = this->palette();
    p.setColor(QPalette::Window, palette.surface);
    p.setColor(QPalette::WindowText, palette.ink);
    setPalette(p);
    // Without this a child widget does not paint its Window colour, and the surface colour set
    // above would not show.
    setAutoFillBackground(true);
    for (auto* label : findChildren<QLabel*>()) {
        const QString id = label->objectName();
        if (id == QLatin1String("empty-state") || id == QLatin1String("computed-note")) setTextColor(label, palette.muted);
    }
    for (auto* line : findChildren<QFrame*>()) {
        // QLabel and QScrollArea are QFrame types too, so the search also returns them; the shape
        // check leaves just the dividers.
        if (line->frameShape() != QFrame::HLine) continue;
        QPalette lp = line->palette();
        lp.setColor(QPalette::WindowText, palette.border);
        line->setPalette(lp);
    }
}
