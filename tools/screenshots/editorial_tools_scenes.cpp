// The review's tools and workflows: the panel after the quick checks ran, the panel while
// an AI check waits for its model, the workbench layout form and the workflow editor.

#include <quenbar/bindings.h>

#include <QLineEdit>
#include <QTcpServer>

#include "Backstage.h"
#include "editorial/EditorWorkflowForm.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialToolsPanel.h"
#include "editorial/EditorialWorkbenchForm.h"
#include "scenes.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Stages the review's tools panel in two states, after a finished run and during one held open,
// and then two forms that edit workbench settings and workflows. Both panel scenes take in the
// same manuscript and start a workflow through the model's runner before the panel is made, so the
// panel opens on a run already in the wanted state. The forms need no manuscript, only the library
// and the settings or template prepared for them.
quenbar::ReviewHeader harbourLights(LibraryModel& model, bool aiAllowed) {
    quenbar::ManuscriptIntake intake;
    intake.title = "Harbour Lights";
    intake.clientReference = "Maren Olsen";
    intake.manuscriptLanguage = "en";
    intake.consent = true;
    intake.aiAllowed = aiAllowed;
    // The first chapter repeats "the" and has two spaces after "dusk.", which gives the quick
    // checks something to find.
    const auto id = model.library()->editorialIntakeCreate(
        intake, {{"The Lighthouse", "<p>The keeper climbed to the the lamp at dusk.  Fog lay on the harbour.</p>"},
                 {"Storm Warning", "<p>Wind rose over the bay before dawn.</p>"}});
    return model.library()->editorialReviewHeader(id);
}

// Made through the stage rather than as a local, because the panel is given both members and lives
// on after panel() returns.
struct PanelState {
    EditorialToolsPanel::State tools;
    QString query;
};

EditorialToolsPanel& panel(Backstage& stage, LibraryModel& model, const quenbar::ReviewHeader& header) {
    auto& state = stage.make<PanelState>();
    return stage.make<EditorialToolsPanel>(model, header, state.tools, header.chapters.front().id, state.query);
}

}  // namespace

QWidget& editorialTools(Backstage& stage) {
    LibraryModel& model = stage.model();
    const auto header = harbourLights(model, false);
    model.editorialRunner().start(header, "workflow:quick", quenbar::CheckScope{quenbar::CheckScope::manuscript{}});
    waitFor([&] { return !model.editorialRunner().running(); }, "the quick checks");
    auto& tools = panel(stage, model, header);
    stage.show(tools, QSize(760, 1100));
    settle(100);
    return tools;
}

QWidget& editorialToolsRunning(Backstage& stage) {
    LibraryModel& model = stage.model();
    // A model server that takes the request and never answers, so the step stays under way.
    auto& silent = stage.make<QTcpServer>();
    // No port is named, so Qt picks a free one. Listening must come before serverPort() is read
    // below, which would otherwise give 0.
    silent.listen(QHostAddress::LocalHost);
    WritingConfiguration config = model.writingAI().configuration();
    config.enabled = true;
    config.service = ModelService::ollama;
    config.setModel(QStringLiteral("llama3"));
    config.setPort(silent.serverPort());
    model.writingAI().setConfiguration(config);
    // This review allows AI, unlike the one for the quick checks, because its workflow includes a
    // step that asks the model.
    const auto header = harbourLights(model, true);
    model.editorialRunner().start(header, "workflow:line", quenbar::CheckScope{quenbar::CheckScope::manuscript{}});
    // The wait compares the end of the runner's message letter for letter, so rewording that
    // message or renaming the step means changing this text too.
    waitFor([&] { return model.editorialRunner().checkMessage().endsWith(QStringLiteral("Prose consistency · Running…")); },
            "the prose check to wait for its model");
    auto& tools = panel(stage, model, header);
    stage.show(tools, QSize(760, 1100));
    settle(100);
    return tools;
}

QWidget& editorialWorkbench(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto settings = quenbar::bindings::editorialDefaultWorkflow();
    settings.chapterPins = {"workflow:quick", "tool:style"};
    model.library()->editorialCatalogSaveSettings(settings);
    auto& form = stage.make<EditorialWorkbenchForm>(model.library());
    // With this attribute set, Qt deletes a widget when it closes. Clearing it leaves the form's
    // lifetime to the stage that made it.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    stage.show(form, std::nullopt);
    settle(100);
    return form;
}

QWidget& editorialWorkflowEditor(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto seed = quenbar::bindings::editorialTemplate("workflow:copyedit");
    // The seed starts as a built-in template. Without its id and with a copy's name, it reaches
    // the form as a new workflow instead of the template itself.
    seed->id.clear();
    seed->name = quenbar::bindings::editorialTemplateCopyName(seed->name);
    auto& form = stage.make<EditorWorkflowForm>(model.library(), "en", seed);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    stage.show(form, std::nullopt);
    settle(100);
    return form;
}
