// The writer's own tools and the voice library, over a book of three chapters, an
// in-memory key store and a writing connection that is switched off.

#include <QPlainTextEdit>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "platform/SecretStore.h"
#include "scenes.h"
#include "writing_ai_service/CustomTools.h"
#include "writing_ai/VoiceLibrarySheet.h"
#include "writing_ai_service/Voices.h"
#include "writing_ai/WriterToolsSheet.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// A computed tool: it names a metric and leaves the instructions empty, so writerToolsOutput can
// measure it without a model.
const char* const counting =
    R"({"kind":"computed","metric":"wordsPerChapter","metricInput":null,"name":"Chapter lengths","description":"Length of every chapter, and its share of the book.","instructions":"","context":{"chapters":"digest","storyBible":false,"characters":false,"outline":false},"outputSchema":null,"outputHint":""})";
// The counterpart that needs a model: metric is null and the instructions carry the task, with the
// story bible and outline in its context but not the characters.
const char* const asking =
    R"({"kind":"ai","metric":null,"metricInput":null,"name":"Promises kept","description":"Which setups the ending pays off, and which it forgets.","instructions":"List every promise the opening chapters make to the reader and say where, if anywhere, the book keeps it.","context":{"chapters":"digest","storyBible":true,"characters":false,"outline":true},"outputSchema":null,"outputHint":"A short list, one promise a line."})";

// The references point at objects obtained from the stage, so a ToolsStage must not outlive it;
// book is a copy of its own.
struct ToolsStage {
    LibraryModel& model;
    WritingConnection& connection;
    std::string book;
};

ToolsStage toolsStage(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse Keeper", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    // Each row is a title followed by the chapter's body as HTML, which documentFromHtml turns
    // into the form the library saves.
    const char* chapters[][2] = {
        {"The Lamp in the Window", "<p>The lamp burned all night. “Who keeps it?” asked the boy, and nobody answered.</p>"},
        {"Salt", "<p>Salt dried white on the rail. She counted the ships, then the gulls, then the hours.</p>"},
        {"The Keeper's Log", "<p>Fog again. The log said only: fog, and a light that would not go out.</p>"}};
    // The new book already has one chapter, so row 0 fills and renames that one instead of adding
    // another.
    const auto first = model.chapters().front();
    library.librarySaveDocument(first.id, quenbar::bindings::documentFromHtml(chapters[0][1]));
    library.libraryRenameChapter(first.id, chapters[0][0]);
    // Starts at 1 because row 0 is used up: two chapters are added to the existing one, making
    // three. The bound has to follow the number of rows.
    for (int i = 1; i < 3; ++i) {
        const auto added = library.libraryAddChapter(book, chapters[i][0], std::nullopt);
        library.librarySaveDocument(added.id, quenbar::bindings::documentFromHtml(chapters[i][1]));
    }
    // The scenes pick tools by position: the output scene takes the front of the library's list,
    // the other two the back of the sheet's. Changing this order or adding a tool can change which
    // one they show.
    library.customToolInstall(std::nullopt, std::nullopt, counting);
    library.customToolInstall(std::nullopt, std::nullopt, asking);
    auto& secrets = stage.keep(SecretStore::inMemory());
    auto& connection = stage.make<WritingConnection>(stage.prefs(), secrets, ModelEndpoints::standard());
    // The values are matched to the members by position, so they must stay in the order the struct
    // declares them.
    return {model, connection, book};
}

WriterToolsSheet& toolsSheet(Backstage& stage, const ToolsStage& s) {
    auto& sheet = stage.make<WriterToolsSheet>(s.model, s.model.library(), s.book, s.connection);
    stage.show(sheet, QSize(590, 560));
    return sheet;
}

}  // namespace

QWidget& writerToolsList(Backstage& stage) {
    const ToolsStage s = toolsStage(stage);
    auto& sheet = toolsSheet(stage, s);
    // Selects the last tool after the sheet is on screen, so the picture shows the list with an
    // entry chosen.
    sheet.select(sheet.tools().back());
    settle();
    return sheet;
}

QWidget& writerToolsForm(Backstage& stage) {
    const ToolsStage s = toolsStage(stage);
    auto& sheet = toolsSheet(stage, s);
    // Takes the same last tool as the list scene, but opens it for editing.
    sheet.edit(sheet.tools().back());
    settle();
    return sheet;
}

QWidget& writerToolsOutput(Backstage& stage) {
    const ToolsStage s = toolsStage(stage);
    const auto tool = s.model.library()->customTools().front();
    // The figures are real: the stored definition is parsed back and measured over the three
    // chapters, so editing their text changes the picture.
    const QString output = CustomTools::measureTool(CustomTools::parseToolJSON(QString::fromStdString(tool.definition)),
                                                    *s.model.library(), s.book);
    // Saved under the tool's id and version before the sheet is made, so the sheet can find the
    // output when it is built.
    s.model.library()->customToolOutputSave(s.book, tool.id, tool.version, output.toStdString());
    auto& sheet = toolsSheet(stage, s);
    settle();
    return sheet;
}

QWidget& voiceLibrary(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse Keeper", "en");
    auto& secrets = stage.keep(SecretStore::inMemory());
    auto& connection = stage.make<WritingConnection>(stage.prefs(), secrets, ModelEndpoints::standard());
    auto& voices = stage.make<Voices>(stage.prefs(), stage.path("library.sqlite"), std::shared_ptr<SecretStore>(SecretStore::inMemory()));
    // Two layers tell "no answer yet" from "answered without a failure". It starts empty; a
    // callback with an empty failure still sets the outer layer, so has_value() becomes true.
    std::optional<std::optional<QString>> saved;
    voices.save(VoiceProfile{{},
                             {"The lamp burned all night. Nobody asked who kept it; nobody needed to.",
                              "Salt dried white on the rail. She counted the ships, then the gulls, then the hours."},
                             "Short declarative sentences, plain Anglo-Saxon words, the sea in every paragraph. Dialogue is "
                             "rare and clipped; feeling shows in what is counted, not what is said.",
                             false},
                "narrator", [&](const std::optional<QString>& failure) { saved = failure; });
    // The callback writes to a local by reference, so the function must not return before it has
    // run. The wait ends on either outcome, as it looks only at the outer layer.
    waitFor([&] { return saved.has_value(); }, "the narrator's voice");
    auto& sheet = stage.make<VoiceLibrarySheet>(model, voices, connection);
    stage.show(sheet, std::nullopt);
    // A second wait, this time for the sheet to load the profile: the voice was saved with two
    // samples, so a non-empty list means it has arrived.
    waitFor([&] { return !sheet.profile().samples.isEmpty(); }, "the stored voice");
    settle();
    return sheet;
}
