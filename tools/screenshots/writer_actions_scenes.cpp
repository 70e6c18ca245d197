// The writer's AI sheets in the draft, over a throwaway library; the writer's model is a
// local server on 127.0.0.1 that answers every chat request with one reply.

#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

#include "Backstage.h"
#include "OneReplyServer.h"
#include "draft/AutocompleteSettingsPopover.h"
#include "draft/CopilotSheet.h"
#include "library/LibraryModel.h"
#include "ProseTextView.h"
#include "scenes.h"
#include "writing_ai/BookCopilot.h"
#include "writing_ai/ChapterTitleSuggestions.h"
#include "writing_ai/RewritePassage.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The chat as the side panel holds it: 12 points in from every edge.
QWidget& panelAround(Backstage& stage, QWidget* chat) {
    auto& panel = stage.make<QWidget>();
    panel.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(12, 12, 12, 12);
    // Adding the chat to the layout makes the panel its parent, so callers pass a bare new and
    // leave the deleting to Qt.
    layout->addWidget(chat);
    stage.show(panel, QSize(320, 580));
    // The panel is shown before this, so the chat has its final width when the scene is handed
    // back.
    settle();
    return panel;
}

// Points the stage's own model at a fresh local server that gives the same answer to whatever is
// asked. The server has to exist before the configuration is filled in, because its port goes into
// it.
LibraryModel& modelAnswering(Backstage& stage, const QString& answer) {
    auto& server = stage.make<OneReplyServer>(OneReplyServer::chatReply(answer));
    LibraryModel& model = stage.model();
    // This is a copy: the edits below reach the connection only through setConfiguration, and the
    // fields not named here keep their values.
    WritingConfiguration c = model.writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("llama3.2:3b"));
    c.setPort(server.serverPort());
    model.writingAI().setConfiguration(c);
    return model;
}

}  // namespace

QWidget& rewriteSheet(Backstage& stage) {
    LibraryModel& model = modelAnswering(
        stage, QStringLiteral("Rain drummed on the slates all night, and by morning the gutters ran like streams."));
    const QString words = QStringLiteral(
        "It was raining very heavily on the roof for the whole of the night, and when the morning came the gutters "
        "were overflowing with all of the water that had fallen.");
    // The selection covers the whole text: it starts at 0 and its second number is the length of
    // words, so the two must change together when the sentence is edited.
    auto& sheet = stage.make<RewritePassage>(SelectedPassage{QUuid::createUuid(), QStringLiteral("scene"), 0,
                                                             int(words.size()), words, nullptr},
                                             model);
    stage.show(sheet, std::nullopt);
    sheet.suggest();
    // suggest() leaves work running, so the scene waits for running() to turn false; returning
    // earlier would picture the sheet half way.
    waitFor([&] { return !sheet.running(); }, "the suggested rewrite");
    settle();
    return sheet;
}

QWidget& titleSheet(Backstage& stage) {
    // The reply is itself JSON inside a string, hence the escaped quotes. The third title carries
    // no rationale, so the scene covers an idea without one as well as two with one.
    LibraryModel& model = modelAnswering(
        stage, QStringLiteral("{\"titles\":[{\"title\":\"The Long Watch\",\"rationale\":\"The keeper's vigil is the "
                              "chapter's spine.\"},{\"title\":\"Salt and Iron\",\"rationale\":\"The sea wears at the "
                              "lamp and at him.\"},{\"title\":\"Before the Storm\"}]}"));
    model.createBook("The Lighthouse", "en");
    // Reading at(0) relies on a new book coming with a chapter, so createBook has to run first.
    // The text is then saved under that chapter's id before the sheet is made.
    const quenbar::ChapterSummary chapter = model.chapters().at(0);
    model.library()->librarySaveText(chapter.id, "The keeper climbed the stairs at dusk and lit the lamp.");
    auto& sheet = stage.make<ChapterTitleSuggestions>(chapter, model);
    stage.show(sheet, std::nullopt);
    // Unlike the rewrite, nothing here asks for the titles; the scene just shows the sheet and
    // waits until it has stopped running.
    waitFor([&] { return !sheet.running(); }, "the title ideas");
    settle();
    return sheet;
}

QWidget& autocompletePopover(Backstage& stage) {
    auto& popover = stage.make<AutocompleteSettingsPopover>(stage.model());
    stage.show(popover, std::nullopt);
    settle();
    return popover;
}

QWidget& copilotSheet(Backstage& stage) {
    // The reply only fills the argument: the question below is set but not sent by this scene, and
    // the conversation pictured comes from the stored turn.
    LibraryModel& model = modelAnswering(stage, QStringLiteral("Unused."));
    model.createBook("The Lighthouse", "en");
    model.library()->librarySaveText(model.chapters().at(0).id,
                                     "The keeper climbed the stairs at dusk and lit the lamp for the last time.");
    // The turn is saved before the sheet is built, so it is there to be read at construction. Its
    // answer mixes bold, italics, a list and paragraph breaks to exercise the formatting.
    model.library()->writerActionSaveTurn(
        *model.selectedBookID(), "Why does the keeper stay on the island?",
        "He stays because the lamp is the **last promise** he made to his wife. Chapter 1 shows it in the way he "
        "counts the stairs:\n\n- he never misses a night\n- he talks to the lamp as if she could hear\n\n"
        "Consider a scene where the promise is *tested*.");
    auto& sheet = stage.make<CopilotSheet>(
        model, QStringLiteral("The keeper climbed the stairs at dusk and lit the lamp for the last time."));
    stage.show(sheet, std::nullopt);
    sheet.copilot()->setQuestion(QStringLiteral("Is the ending of chapter 1 too quiet?"));
    settle();
    return sheet;
}

QWidget& copilotPanel(Backstage& stage) {
    LibraryModel& model = modelAnswering(stage, QStringLiteral("Unused."));
    model.createBook("The Lighthouse", "en");
    // The book id is dereferenced unchecked, which holds only because createBook ran just before
    // and left a book selected.
    return panelAround(stage, new BookCopilot(model, *model.selectedBookID(), QString()));
}

QWidget& copilotCredits(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    model.writingAI().useCredits(true);
    // The copy is taken after useCredits, so whatever that call changed in the configuration is
    // kept; an earlier copy would write the old values back.
    WritingConfiguration c = model.writingAI().configuration();
    c.setModel(QStringLiteral("automatic"));
    model.writingAI().setConfiguration(c);
    QWidget& panel = panelAround(stage, new BookCopilot(model, *model.selectedBookID(), QString()));
    // The controls are looked up by object name and dereferenced at once, so they must already
    // exist when the chat is built. isVisible is true only once the parents are shown too, which
    // is why panelAround comes first.
    waitFor([&] { return panel.findChild<QWidget*>(QStringLiteral("credit-writing-controls"))->isVisible(); },
            "the credit controls");
    settle();
    return panel;
}
