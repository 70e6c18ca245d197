/*
 * Shows the controls for running checks on one manuscript and follows the run that the model's
 * EditorialRunner holds. The constructor builds the fixed parts, which are the scope, the passage,
 * the search field and two empty containers; refreshStatus and refreshLibrary then clear and
 * refill those containers. The runner's changed signal refreshes both, while an edit to the
 * search, task or scope refreshes the library. A click on a tool or workflow goes through start,
 * which builds the scope from the current choices. Choices are written straight into the State and
 * query the owner passed in, so they outlast this widget.
 */
#include "editorial/EditorialToolsPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "controls/Sheet.h"
#include "editorial/EditorWorkflowForm.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialShortcuts.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Core names on buttons keep their ampersands ("Plot Holes & Logic").
QString buttonText(const std::string& text) { return qs(text).replace(u'&', QStringLiteral("&&")); }

// The muted colour is written into the style sheet as text when the label is made, so a palette
// change shows in captions made afterwards.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Type::footnote());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().muted.name()));
    alignToLeadingEdge(label);
    return label;
}

// Empties a column so that it can be filled again. This can run inside a signal of one of the
// widgets being removed, so they are deleted later, from the event loop, and hidden now so that
// old and new rows are not seen together.
void clear(QVBoxLayout* column) {
    while (auto* item = column->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // Rows are nested layouts. Their widgets belong to the container and not to the layout, so
        // deleting the layout alone would leave them on screen. One level of nesting is handled,
        // which is what addWorkflows and the task row use.
        if (auto* layout = item->layout()) {
            while (auto* inner = layout->takeAt(0)) {
                if (auto* widget = inner->widget()) {
                    widget->hide();
                    widget->deleteLater();
                }
                delete inner;
            }
        }
        // takeAt hands the item to the caller, so it must be deleted here; for a row this deletes
        // the layout itself.
        delete item;
    }
}

// These untranslated texts are also the values kept in State::checkScope. The combo box shows a
// translation and carries the original as item data, so the comparisons hold in any interface
// language.
const QStringList& scopes() {
    // English ids: the runner compares them.
    static const QStringList names{QB_TEXT("Whole manuscript"), QB_TEXT("Current chapter"), QB_TEXT("Selected passage")};
    return names;
}

}  // namespace

// The header and chapter are the panel's own copies, but state and query are kept as references
// and written to, so the owner must keep both alive for as long as the panel.
EditorialToolsPanel::EditorialToolsPanel(LibraryModel& model, quenbar::ReviewHeader header, State& state,
                                         std::string chapter, QString& query, QWidget* parent)
    : QWidget(parent), model_(model), header_(std::move(header)), state_(state), chapter_(std::move(chapter)),
      query_(query) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(new QLabel(uiText("Review scope"), this));
    auto* scope = new QComboBox(this);
    scope->setObjectName(QStringLiteral("reviewScope"));
    scope->setAccessibleName(uiText("Review scope"));
    for (const auto& name : scopes()) scope->addItem(uiText(name), name);
    // An unknown scope gives -1 from indexOf, which becomes 0, the whole manuscript.
    scope->setCurrentIndex(std::max(0, int(scopes().indexOf(state_.checkScope))));
    scopeRow->addWidget(scope);
    scopeRow->addStretch(1);
    column->addLayout(scopeRow);

    auto* passage = new QLineEdit(query_, this);
    passage->setObjectName(QStringLiteral("selectedPassage"));
    passage->setPlaceholderText(uiText("Selected passage"));
    passage->setAccessibleName(uiText("Selected passage"));
    passage->setVisible(state_.checkScope == QLatin1String("Selected passage"));
    // textEdited fires for typing and not for setText, so query_ changes only when the user edits
    // the field.
    connect(passage, &QLineEdit::textEdited, this, [this](const QString& text) { query_ = text; });
    column->addWidget(passage);
    connect(scope, &QComboBox::activated, this, [this, scope, passage] {
        state_.checkScope = scope->currentData().toString();
        passage->setVisible(state_.checkScope == QLatin1String("Selected passage"));
        // The scope decides which tools may run.
        QTimer::singleShot(0, this, &EditorialToolsPanel::refreshLibrary);
    });

    status_ = new QWidget(this);
    statusColumn_ = new QVBoxLayout(status_);
    statusColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(status_);

    if (!aiReady())
        column->addWidget(caption(header_.aiAllowed ? uiText("Set up a provider in Writing AI Settings to run AI checks.")
                                                    : uiText("Enable AI checks in Manuscript settings to review with a model."),
                                  this));
    auto* search = new QLineEdit(state_.toolSearch, this);
    search->setObjectName(QStringLiteral("quenbar-tour-editor-tools"));
    search->setPlaceholderText(uiText("Search tools"));
    search->setAccessibleName(uiText("Search tools"));
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.toolSearch = text;
        // The search field lies outside library_, so it keeps its focus and cursor while the
        // results below are rebuilt on each keystroke.
        refreshLibrary();
    });
    column->addWidget(search);

    library_ = new QWidget(this);
    libraryColumn_ = new QVBoxLayout(library_);
    libraryColumn_->setContentsMargins(0, 0, 0, 0);
    libraryColumn_->setSpacing(Space::s);
    column->addWidget(library_);
    column->addStretch(1);

    // The library is rebuilt along with the status because its run buttons are disabled while a
    // run is under way.
    connect(&model_.editorialRunner(), &EditorialRunner::changed, this, [this] {
        refreshStatus();
        refreshLibrary();
    });
    refreshStatus();
    refreshLibrary();
}

// The permission comes from the header copied at construction, while the provider's configuration
// is read anew on each call. Both must hold.
bool EditorialToolsPanel::aiReady() const {
    return header_.aiAllowed && model_.writingAI().configuration().isReady();
}

void EditorialToolsPanel::refreshStatus() {
    clear(statusColumn_);
    const auto& runner = model_.editorialRunner();
    // The runner is shared by the whole model, so a run for another manuscript leaves this status
    // empty. The project id stays set after a run ends, which keeps its last message visible here.
    if (runner.runProject() != header_.projectId) return;
    auto* message = new QLabel(runner.checkMessage(), status_);
    message->setObjectName(QStringLiteral("checkMessage"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusColumn_->addWidget(message);
    if (runner.running()) {
        auto* stop = new QPushButton(runner.stopRequested() ? uiText("Stopping after current tool…")
                                                            : uiText("Stop after current tool"),
                                     status_);
        // A second click would have no effect, so the button stays as a disabled notice until the
        // current step ends.
        stop->setEnabled(!runner.stopRequested());
        connect(stop, &QPushButton::clicked, this, [this] { model_.editorialRunner().requestStop(); });
        statusColumn_->addWidget(stop, 0, Qt::AlignLeft);
    } else if (!runner.checkMessage().isEmpty()) {
        // Reached when a run has ended with a message, whether it finished, was stopped or failed,
        // since earlier steps may have stored findings.
        auto* review = new QPushButton(uiText("Review findings"), status_);
        review->setObjectName(QStringLiteral("quenbar-tour-editor-findings"));
        connect(review, &QPushButton::clicked, this, &EditorialToolsPanel::reviewFindings);
        statusColumn_->addWidget(review, 0, Qt::AlignLeft);
    }
}

void EditorialToolsPanel::refreshLibrary() {
    clear(libraryColumn_);
    const auto& language = header_.manuscriptLanguage;
    // With AI ready the list comes from editorialToolFilters; otherwise editorialToolLibrary is
    // asked for all tools, so those that need a model still appear, disabled by addToolRow.
    const quenbar::ToolLibrary tools =
        aiReady() ? quenbar::bindings::editorialToolFilters(state_.toolTask, state_.toolSearch.toStdString(), language)
                  : quenbar::bindings::editorialToolLibrary(quenbar::ToolFilter::all, state_.toolTask,
                                                            state_.toolSearch.toStdString(), language);
    auto* taskRow = new QHBoxLayout;
    taskRow->addWidget(new QLabel(uiText("Task"), library_));
    auto* task = new QComboBox(library_);
    task->setAccessibleName(uiText("Task"));
    for (const auto& chip : tools.tasks) task->addItem(qs(chip.label), qs(chip.task));
    // findData gives -1 for a stored task that is not among the chips, and max turns that into the
    // first entry.
    task->setCurrentIndex(std::max(0, task->findData(qs(state_.toolTask))));
    connect(task, &QComboBox::activated, this, [this, task] {
        state_.toolTask = task->currentData().toString().toStdString();
        // The rebuild removes this very combo box, so it waits until the box's own signal has
        // returned.
        QTimer::singleShot(0, this, &EditorialToolsPanel::refreshLibrary);
    });
    taskRow->addWidget(task);
    taskRow->addStretch(1);
    libraryColumn_->addLayout(taskRow);
    for (const auto& tool : tools.tools) addToolRow(libraryColumn_, tool);
    addWorkflows(libraryColumn_);
}

void EditorialToolsPanel::addToolRow(QVBoxLayout* column, const quenbar::ToolInfo& tool) {
    // A comparison of drafts needs two of them: at revision 1 the button is disabled, at revision
    // 2 it can run.
    const bool secondDraft = tool.preset == quenbar::Preset::revision && header_.revision < 2;
    // Continuity and revision checks run on the whole manuscript, so a chapter or passage scope
    // blocks them.
    const bool wrongScope = (tool.preset == quenbar::Preset::continuity || tool.preset == quenbar::Preset::revision) &&
                            state_.checkScope != QLatin1String("Whole manuscript");
    auto* button = new QPushButton(buttonText(tool.label), library_);
    // A free tool runs without a provider, but a language note, a run under way, a missing draft
    // or a wrong scope still disables it.
    button->setEnabled((aiReady() || tool.free) && !tool.languageNote && !model_.editorialRunner().running() &&
                       !secondDraft && !wrongScope);
    connect(button, &QPushButton::clicked, this, [this, pin = tool.pinId] { start(pin); });
    column->addWidget(button, 0, Qt::AlignLeft);
    // One reason is shown, in this order. A revision tool at revision 1 with the chapter scope
    // asks for the second draft first and mentions the scope once that draft exists.
    const QString text = secondDraft ? uiText("Import a second draft in Revisions to compare the two versions.")
                         : wrongScope ? uiText("Choose Whole manuscript to run this check.")
                         : tool.languageNote ? qs(*tool.languageNote)
                                             : qs(tool.description);
    column->addWidget(caption(text, library_));
    column->addWidget(new EditorialShortcuts(model_, tool.pinId, [this] { emit changed(); }, library_), 0, Qt::AlignLeft);
}

void EditorialToolsPanel::addWorkflows(QVBoxLayout* column) {
    quenbar::WorkflowLibrary workflows;
    try {
        const auto settings = model_.library()->editorialProjectSettings(header_.projectId);
        workflows = model_.library()->editorialCatalogWorkflows(settings.service, aiReady());
    } catch (const std::exception&) {
        // Without the catalogue the whole section is left out, its title and save button included;
        // the tool rows above are already in place.
        return;
    }
    auto* title = new QLabel(uiText("Workflows"), library_);
    title->setObjectName(QStringLiteral("quenbar-tour-editor-workflows"));
    title->setFont(Type::headline());
    column->addWidget(title);
    auto cards = workflows.saved;
    cards.insert(cards.end(), workflows.starters.begin(), workflows.starters.end());
    for (const auto& card : cards) {
        auto* row = new QHBoxLayout;
        auto* run = new QPushButton(buttonText(card.name), library_);
        // Unlike a tool button, this one does not ask for aiReady. A workflow can hold steps that
        // need no model, and the runner itself fails a step that needs AI when the manuscript does
        // not allow it.
        run->setEnabled(!model_.editorialRunner().running());
        connect(run, &QPushButton::clicked, this, [this, pin = card.pinId] { start(pin); });
        row->addWidget(run);
        row->addWidget(new EditorialShortcuts(model_, card.pinId, [this] { emit changed(); }, library_));
        auto* duplicate = new QPushButton(uiText("Duplicate"), library_);
        connect(duplicate, &QPushButton::clicked, this, [this, pin = card.pinId] { openWorkflowEditor(pin, true); });
        row->addWidget(duplicate);
        // The prefix marks a workflow the user stored; a starter offers no edit or delete.
        if (card.pinId.starts_with("saved:")) {
            auto* edit = new QPushButton(uiText("Edit workflow"), library_);
            connect(edit, &QPushButton::clicked, this, [this, pin = card.pinId] { openWorkflowEditor(pin, false); });
            row->addWidget(edit);
            auto* remove = new SheetButton(SheetAction::destructive, uiText("Delete workflow"), library_);
            // Deletion takes the bare id without the six characters of the prefix: "saved:12"
            // gives "12".
            connect(remove, &QPushButton::clicked, this, [this, id = card.pinId.substr(6)] {
                // A failed deletion does not emit changed, so the owner reads again only after
                // something was removed.
                if (model_.runAlerting([&] { model_.library()->editorialCatalogDeleteTemplate(id); }))
                    emit changed();
            });
            row->addWidget(remove);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    auto* save = new QPushButton(uiText("Save a workflow"), library_);
    connect(save, &QPushButton::clicked, this, [this] { openWorkflowEditor({}, false); });
    column->addWidget(save, 0, Qt::AlignLeft);
}

void EditorialToolsPanel::start(const std::string& pinId) {
    // The scope is built at the click, so it holds the latest choice and passage text. The runner
    // ignores the call if a run is already under way.
    model_.editorialRunner().start(header_, pinId, EditorialRunner::scopeFor(state_.checkScope, chapter_, query_));
}

void EditorialToolsPanel::openWorkflowEditor(const std::string& pinId, bool duplicate) {
    auto* form = EditorWorkflowForm::forPin(model_.library(), header_.manuscriptLanguage, pinId, duplicate, this);
    if (!form) return;
    connect(form, &EditorWorkflowForm::saved, this, &EditorialToolsPanel::changed);
    form->open();
}
