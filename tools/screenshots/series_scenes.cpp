// The series section: the empty list, a list of cards, the page of a series on each of
// its four views, and the continuity sheet with the findings of a model's reply.

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "OneReplyServer.h"
#include "scenes.h"
#include "series/SeriesContinuityView.h"
#include "series/SeriesLibrary.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// What the scenes need after the library is filled. The model is a reference to the stage's own,
// so a Saga must not outlive its stage; series is the id of the saga with the three books, not its
// title.
struct Saga {
    LibraryModel& model;
    std::string series;
};

// Three books of a lighthouse saga with their people, places, rules, chapters and threads,
// and a second series without books.
Saga lighthouseSaga(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto& library = *model.library();
    const std::string series =
        library.seriesCreate("The Lighthouse Saga", "Three winters on Gull Island, told by the keepers who stayed.").id;
    library.seriesCreate("Short Stories", "");
    QThread::msleep(3);
    // The text members are bare pointers and own nothing. That works because the table below is
    // filled from string literals, which live as long as the program; a pointer into a temporary
    // string would dangle.
    struct Book {
        const char* title;
        std::vector<std::pair<const char*, const char*>> chapters;  // title, summary
        std::vector<std::pair<quenbar::EntryType, const char*>> entries;
        std::vector<const char*> threads;
    };
    const std::vector<Book> books = {
        {"The Keeper's Daughter",
         {{"Arrival", "Mara Quill lands on Gull Island; her eyes are grey like her father's."},
          {"The Log", "Ansel shows Mara the log that stops in March."},
          {"Storm", "The jetty is lost; the lamp is lit by hand."}},
         {{quenbar::EntryType::character, "Mara Quill"},
          {quenbar::EntryType::character, "Ansel"},
          {quenbar::EntryType::location, "Gull Island"},
          {quenbar::EntryType::worldRule, "The lamp never goes dark"}},
         {"Teodor's disappearance", "The missing log pages"}},
        {"Salt and Signal",
         {{"Return", "Mara comes back a year later; her green eyes sting in the salt wind."},
          {"The Bell", "The Amalia's bell rings with no ship in sight."}},
         {{quenbar::EntryType::character, "Mara Quill"},
          {quenbar::EntryType::character, "Ilse Varga"},
          {quenbar::EntryType::location, "Gull Island"}},
         {"The Amalia's bell"}},
        {"The Last Lamp", {{"Winter", "Ilse keeps the light alone."}}, {}, {}},
    };
    // The books are added to the series in the order of the table, which is what makes The
    // Keeper's Daughter the first and Salt and Signal the second. The canned continuity reply
    // refers to them as Book 1 and Book 2, so reordering the table would break that match.
    for (const Book& b : books) {
        const auto book = library.booksCreate({b.title, "en"});
        library.seriesAddBook(series, book.id);
        // A new book is expected to have a chapter already, so the first title is put on that one
        // and the loop below starts at index 1. The three chapters of the first book thus take one
        // rename and two additions. Each addition goes after the id held here, which then moves on
        // to the new chapter and keeps the order. Both calls to front need at least one element,
        // so a book in the table must list a chapter.
        std::string after = library.libraryChapterRows(book.id).front().id;
        library.libraryRenameChapter(after, b.chapters.front().first);
        library.chapterSetSummary(after, b.chapters.front().second);
        library.librarySaveText(after, "The wind came off the water and did not stop.");
        for (std::size_t i = 1; i < b.chapters.size(); ++i) {
            after = library.libraryAddChapter(book.id, b.chapters[i].first, after).id;
            library.chapterSetSummary(after, b.chapters[i].second);
            library.librarySaveText(after, "She climbed the ninety-one steps and counted every one of them twice.");
        }
        // An entry is created with its type alone and gets its name in a second call. The last
        // book lists no entries or threads, so these two loops do nothing for it.
        for (const auto& [type, name] : b.entries) library.bibleRenameEntry(library.bibleCreateEntry(book.id, type).id, name);
        for (const char* thread : b.threads) library.threadAdd(book.id, thread, "", "#6366f1");
    }
    library.booksCreate({"Unplaced Novel", "en"});
    // The books were written straight to the library, past the model, so the model has to read its
    // list again before a screen is built on it.
    model.reloadBooks();
    return {model, series};
}

SeriesLibrary& seriesScreen(Backstage& stage, LibraryModel& model, QSize size) {
    auto& screen = stage.make<SeriesLibrary>(model);
    stage.show(screen, size);
    return screen;
}

QWidget& seriesPage(Backstage& stage, quenbar::SeriesPageTab section) {
    Saga saga = lighthouseSaga(stage);
    SeriesLibrary& screen = seriesScreen(stage, saga.model, {1100, 820});
    // The saga is found by id because the library holds two series and the order of the cards is
    // not relied on. If no card matches, no page opens and the check below stops the scene.
    for (const auto& card : screen.tab()->cards)
        if (card.id == saga.series) screen.openSeries(card);
    if (!screen.page()) throw SceneError("the series page did not open");
    screen.setSection(section);
    settle();
    return screen;
}

}  // namespace

QWidget& seriesEmpty(Backstage& stage) {
    LibraryModel& model = stage.model();
    SeriesLibrary& screen = seriesScreen(stage, model, {1100, 600});
    // Checks the state behind the screen as well as its presence, so a library that unexpectedly
    // holds a series cannot pass for the empty picture.
    if (!screen.tab() || !screen.tab()->empty) throw SceneError("an empty library shows no empty series state");
    return screen;
}

QWidget& seriesList(Backstage& stage) {
    Saga saga = lighthouseSaga(stage);
    return seriesScreen(stage, saga.model, {1100, 820});
}

QWidget& seriesPageCharacters(Backstage& stage) { return seriesPage(stage, quenbar::SeriesPageTab::characters); }
QWidget& seriesPageWorld(Backstage& stage) { return seriesPage(stage, quenbar::SeriesPageTab::world); }
QWidget& seriesPageTimeline(Backstage& stage) { return seriesPage(stage, quenbar::SeriesPageTab::timeline); }
QWidget& seriesPageThreads(Backstage& stage) { return seriesPage(stage, quenbar::SeriesPageTab::threads); }

QWidget& seriesContinuity(Backstage& stage) {
    Saga saga = lighthouseSaga(stage);
    // A local server plays the language model with this fixed reply. The quotes repeat the saga's
    // own summaries and entry names word for word, such as the grey eyes from Arrival and the
    // green eyes from Return, so a change to one text needs the same change in the other. The
    // second issue leaves out its books and has an empty suggestion, which shows the sheet with a
    // sparse finding beside a full one.
    auto& server = stage.make<OneReplyServer>(OneReplyServer::chatReply(QStringLiteral(
        R"({"issues":[{"type":"character","severity":"high","books":["The Keeper's Daughter","Salt and Signal"],)"
        R"("description":"Mara's eye colour changes between the first two books.",)"
        R"("suggestion":"Settle on grey or green and carry it through both books.",)"
        R"("evidence":[{"book":"Book 1","quote":"her eyes are grey like her father's"},)"
        R"({"book":"Book 2","quote":"her green eyes sting in the salt wind"}]},)"
        R"({"type":"world_rule","severity":"low","description":"The lamp is lit by hand although it never goes dark.",)"
        R"("suggestion":"","evidence":[{"book":"Book 1","quote":"The lamp never goes dark"},)"
        R"({"book":"Book 1","quote":"the lamp is lit by hand"},{"book":"Book 2","quote":"Gull Island"}]}],)"
        R"("summary":"The series holds together well. One character detail and one rule of the lighthouse need a decision."})")));
    // The settings are changed on a copy and take effect when it is handed back. The port is the
    // local server's, and all of this is in place before the check starts, so the request goes to
    // the fixed reply.
    WritingConfiguration c = saga.model.writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("llama3.2:3b"));
    c.setPort(server.serverPort());
    saga.model.writingAI().setConfiguration(c);
    auto& sheet = stage.make<SeriesContinuityView>(saga.model.library(), QString::fromStdString(saga.series),
                                                   QStringLiteral("The Lighthouse Saga"), saga.model);
    stage.show(sheet, QSize(560, 620));
    // The sheet prepares its request after it is shown, and the check must not start before the
    // request is there. The second wait ends when the check stops running, whether it worked or
    // not, which is why the result is tested afterwards and the sheet's own message goes into the
    // error.
    waitFor([&] { return sheet.request().has_value(); }, "the continuity request");
    sheet.startCheck();
    waitFor([&] { return !sheet.running(); }, "the continuity check");
    if (!sheet.result()) throw SceneError(("the check found nothing: " + sheet.message().toStdString()).c_str());
    settle();
    return sheet;
}
