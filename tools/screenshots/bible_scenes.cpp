// The story bible, its AI sheets and the count tables over a book with a small cast; the
// writer's model, where one answers, is a socket on 127.0.0.1.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCursor>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "OneReplyServer.h"
#include "bible/BibleFieldAssistant.h"
#include "bible/BibleImpactView.h"
#include "bible/DraftReferencePanel.h"
#include "bible/StoryBibleScan.h"
#include "bible/PlanningDockView.h"
#include "draft/ChapterEditor.h"
#include "draft/SelectionToolbar.h"
#include "ProseEditor.h"
#include "ProseTextView.h"
#include "controls/DisclosureGroup.h"
#include "planning/CharacterAppearancesTool.h"
#include "planning/PlanningView.h"
#include "scenes.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Fills a new library with a small four-chapter story and its bible, then opens one planning
// screen, dock, editor or sheet over it for each picture. castBook comes first in every scene and
// hands back the model with the ids it made, which later steps use to pick a chapter or an entry.
// Scenes that need a model's answer call answering before they build their sheet. Many scenes
// check that the expected content is really there and throw a SceneError if not.
struct Cast {
    LibraryModel& model;
    std::string book;
    std::vector<std::string> chapters;
    std::vector<std::string> entries;
};

// Four chapters of a lighthouse story and the people and places in it.
Cast castBook(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    // Making a book also selects it and opens a first chapter, which is why both ids can be read
    // without a check.
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    // The chapter that came with the book is renamed and three more follow, each placed after the
    // last one, so the order is Arrival, The Keeper, Storm, Lamp Room.
    std::vector<std::string> chapters{*model.openChapterID()};
    library.libraryRenameChapter(chapters[0], "Arrival");
    for (const char* title : {"The Keeper", "Storm", "Lamp Room"})
        chapters.push_back(library.libraryAddChapter(book, title, chapters.back()).id);
    const char* texts[] = {
        "Mara Quill stepped off the ferry at dusk. The keeper, Ansel, did not wave. Mara carried her brother's "
        "letter in her coat and the brass compass in her fist.",
        "Ansel showed her the log. Mara read the last entry twice; Quill was the name on every page after March. "
        "Ansel said nothing about the Amalia.",
        "The storm took the jetty. Mara and Ansel climbed to the lamp while the Amalia's bell rang below. "
        "Mara counted the seconds between flashes. Ansel lit the reserve wick. Mara held the ladder.",
        "In the lamp room the compass swung north, then south. Quill, said a voice from the stairs."};
    // The texts are matched to chapters by position and the loop runs over the chapters, 1 + 3 =
    // 4. A chapter added above needs a text here too, or the loop reads past the array.
    for (size_t i = 0; i < chapters.size(); ++i) library.librarySaveText(chapters[i], texts[i]);
    std::vector<std::string> entries;
    // Makes an entry in three steps, since it is created with a type only, and notes its id. The
    // ids keep the order of the calls: 0 is Mara Quill, 1 Ansel, 2 Teodor, 3 the lighthouse and 4
    // the compass. Scenes use entries[0], so Mara has to stay first.
    const auto add = [&](quenbar::EntryType type, const char* name, std::vector<quenbar::FieldValue> values) {
        const std::string id = library.bibleCreateEntry(book, type).id;
        library.bibleRenameEntry(id, name);
        library.bibleSetData(id, values);
        entries.push_back(id);
    };
    // The full name stands only in the first chapter; the others say "Mara" or "Quill", the two
    // aliases given here. Teodor, by contrast, is named in no chapter.
    add(quenbar::EntryType::character, "Mara Quill",
        {{"notes", "Came to the island to find out what happened to her brother."},
         {"aliases", "Mara, Quill"},
         {"age", "31"},
         {"occupation", "Cartographer"}});
    add(quenbar::EntryType::character, "Ansel", {{"notes", "The keeper. Says little, writes everything down."}});
    add(quenbar::EntryType::character, "Teodor", {{"notes", "Mara's brother, gone since March."}});
    add(quenbar::EntryType::location, "The lighthouse", {{"description", "Ninety-one steps to the lamp."}});
    add(quenbar::EntryType::item, "The brass compass", {{"owner", "Mara Quill"}});
    // The chapters were added and renamed straight in the library, so the model's own list is read
    // again before a screen uses it.
    model.chapterList().reload();
    return {model, book, chapters, entries};
}

// Puts a local server in place of the writer's model and points the configuration at its port.
// Every request gets this same answer, however many a sheet sends. Call it before making the
// sheet: the sheet then starts with the right configuration, and the server, being older, is
// destroyed after it.
void answering(Backstage& stage, LibraryModel& model, const QString& answer) {
    auto& server = stage.make<OneReplyServer>(
        QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", answer}}}}).toJson(QJsonDocument::Compact));
    WritingConfiguration c = model.writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("llama3.2:3b"));
    c.setPort(server.serverPort());
    model.writingAI().setConfiguration(c);
}

// Shows a planning screen for the selected book, so castBook must have run. The host is returned
// as it is after showing; a scene that needs something opened in it does that afterwards.
PlanningView& planningScreen(Backstage& stage, LibraryModel& model, const char* id, const char* mode,
                             const char* label, QSize size) {
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{id, mode, std::nullopt, label, false});
    stage.show(host, size);
    return host;
}

}  // namespace

QWidget& characterScreenTime(Backstage& stage) {
    Cast cast = castBook(stage);
    return planningScreen(stage, cast.model, "characters:screentime", "characters", "Screen Time", QSize(900, 520));
}

QWidget& chapterLengthBalance(Backstage& stage) {
    Cast cast = castBook(stage);
    return planningScreen(stage, cast.model, "outline:length-balance", "outline", "Length Balance", QSize(900, 480));
}

QWidget& characterAppearances(Backstage& stage) {
    Cast cast = castBook(stage);
    PlanningView& host =
        planningScreen(stage, cast.model, "characters:arcs", "characters", "Character Arcs", QSize(900, 640));
    // The tool is the page's content, and the cast gives null if another screen opened. An empty
    // list is refused as well, since the first group is opened next.
    auto* tool = qobject_cast<CharacterAppearancesTool*>(host.content());
    if (!tool || tool->groups().empty()) throw SceneError("the character appearances did not open");
    tool->groups().front()->setExpanded(true);
    settle();
    return host;
}

QWidget& storyBible(Backstage& stage) {
    Cast cast = castBook(stage);
    return planningScreen(stage, cast.model, "story-bible:", "story-bible", "Story Bible", QSize(900, 760));
}

QWidget& storyBibleEntry(Backstage& stage) {
    Cast cast = castBook(stage);
    // The entry is changed and chosen before the screen is built, so the story bible finds both
    // when it opens.
    cast.model.library()->bibleSetData(cast.entries[0], {{"role", "Narrator"}});
    cast.model.setPlanningEntry(cast.entries[0]);
    return planningScreen(stage, cast.model, "story-bible:", "story-bible", "Story Bible", QSize(900, 1300));
}

QWidget& planningDockBible(Backstage& stage) {
    Cast cast = castBook(stage);
    auto& dock = stage.make<PlanningDockView>(cast.model, quenbar::RailPanel::bible);
    stage.show(dock, QSize(280, 560));
    if (dock.rows().isEmpty()) throw SceneError("the dock lists no entries");
    // Only a row that is a disclosure group can be opened; any other kind of first row is left as
    // it is.
    if (auto* group = qobject_cast<DisclosureGroup*>(dock.rows().front())) group->setExpanded(true);
    settle();
    return dock;
}

QWidget& planningDockOutline(Backstage& stage) {
    Cast cast = castBook(stage);
    auto& library = *cast.model.library();
    library.chapterSetSummary(cast.chapters[0], "Mara lands on the island and meets the keeper.");
    const auto card = library.outlineAddCard(cast.book);
    // A CardEdit carries one change, so the chapter, the point of view and the story date take
    // three calls on the same card.
    library.outlineEditCard(card.id, quenbar::CardEdit{quenbar::CardEdit::chapter{cast.chapters[0]}});
    library.outlineEditCard(card.id, quenbar::CardEdit{quenbar::CardEdit::pov{"Mara"}});
    library.outlineEditCard(card.id, quenbar::CardEdit{quenbar::CardEdit::storyDate{"Day 1"}});
    auto& dock = stage.make<PlanningDockView>(cast.model, quenbar::RailPanel::outline);
    stage.show(dock, QSize(280, 560));
    return dock;
}

QWidget& draftReferencePanel(Backstage& stage) {
    Cast cast = castBook(stage);
    // "Quill" is not the name of an entry but an alias of Mara Quill, so the panel has to find her
    // through it; the missing fact title checked below would mean it did not.
    auto& panel = stage.make<DraftReferencePanel>(cast.model, "Quill");
    stage.show(panel, QSize(DraftReferencePanel::panelWidth, DraftReferencePanel::panelHeight));
    if (!panel.factTitle()) throw SceneError("the look-up found no entry for the selection");
    return panel;
}

QWidget& selectionToolbar(Backstage& stage) {
    Cast cast = castBook(stage);
    // castBook saved the text straight into the library when the first chapter was already open.
    // Letting the chapter go and selecting it again makes the model open it anew, with its text.
    cast.model.selectChapter(std::nullopt);
    cast.model.selectChapter(cast.chapters[0]);
    auto& screen = stage.make<ChapterEditor>(cast.model, stage.theme());
    stage.show(screen, QSize(960, 480));
    auto* view = screen.proseEditor()->textView();
    QTextCursor cursor = view->textCursor();
    // The first call places both ends of the selection at 40; the second moves only the cursor and
    // keeps the anchor, which selects 44 - 40 = 4 characters. The chapter's text must be at least
    // 44 characters long for this.
    cursor.setPosition(40);
    cursor.setPosition(44, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    settle(200);
    // The bar is looked for under the viewport, where it floats over the text, and only after a
    // longer settle, since it does not have to appear at once with the selection.
    auto* bar = view->viewport()->findChild<SelectionToolbar*>();
    if (!bar || !bar->isVisible()) throw SceneError("the selection bar did not appear over the selection");
    return screen;
}

QWidget& storyBibleScan(Backstage& stage) {
    Cast cast = castBook(stage);
    // The evidence and quotes repeat sentences of the story word for word: the jetty from the
    // third chapter, the Amalia from the second. Whoever edits those texts should change the
    // quotes here with them.
    answering(stage, cast.model, QStringLiteral(
        R"({"entities":[{"type":"location","name":"jetty","evidence":"The storm took the jetty.",)"
        R"("attributes":[{"attribute":"condition","value":"Lost in the storm","quote":"The storm took the jetty."}]},)"
        R"({"type":"item","name":"Amalia","evidence":"Ansel said nothing about the Amalia.",)"
        R"("attributes":[{"attribute":"kept from Mara","value":"Ansel avoids it","quote":"Ansel said nothing about the Amalia."}]}]})"));
    auto& sheet = stage.make<StoryBibleScan>(cast.model, cast.book, [] {});
    stage.show(sheet, std::nullopt);
    // The plan is worked out through the event loop after the sheet opens, and a scan may start
    // only once canScan holds.
    waitFor([&] { return sheet.canScan(); }, "the scan plan");
    sheet.startScan();
    // A scan stops running when it fails too, so the proposals decide, and the sheet's status goes
    // into the error.
    waitFor([&] { return !sheet.running(); }, "the quick scan");
    if (sheet.proposals().empty()) throw SceneError("the scan found nothing: " + sheet.status().toStdString());
    settle();
    return sheet;
}

QWidget& bibleFieldAssistant(Backstage& stage) {
    Cast cast = castBook(stage);
    answering(stage, cast.model, QStringLiteral(
        "  A cartographer who trusts maps more than people. She keeps her brother's letters folded into the "
        "back of her survey book and counts lighthouse flashes when she cannot sleep.\n"));
    // The assistant gets Mara's entry as read from the library now, after castBook has filled in
    // her fields.
    auto& sheet = stage.make<BibleFieldAssistant>(cast.model, cast.book, cast.model.library()->bibleById(cast.entries[0]),
                                                  [] {});
    stage.show(sheet, std::nullopt);
    sheet.suggest();
    // The end of the run says nothing about its success; an empty text is taken as the failure.
    waitFor([&] { return !sheet.running(); }, "the field suggestion");
    if (sheet.text().isEmpty()) throw SceneError("no suggestion: " + sheet.status().toStdString());
    settle();
    return sheet;
}

QWidget& bibleImpact(Backstage& stage) {
    Cast cast = castBook(stage);
    auto& sheet = stage.make<BibleImpactView>(cast.model, *cast.model.selectedBook(),
                                              cast.model.library()->bibleById(cast.entries[0]));
    stage.show(sheet, std::nullopt);
    // The view starts looking for passages by itself, so there is no call to start it, and no
    // model answers in this scene. Loading also ends when nothing is found, hence the check on the
    // hits.
    waitFor([&] { return !sheet.loading(); }, "the passages of the entry");
    if (sheet.hits().empty()) throw SceneError("no passages: " + sheet.message().toStdString());
    settle();
    return sheet;
}
