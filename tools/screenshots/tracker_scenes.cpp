// The research canvas, the relationship map and the story trackers of the plan stage,
// over a book of six chapters.

#include <QLocale>
#include <QRegularExpression>
#include <QToolButton>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "controls/DisclosureGroup.h"
#include "planning/PlanningView.h"
#include "scenes.h"

namespace {

using quenbar::bindings::BookLibrary;

// Carries a prepared book from the shared setup to the scenes that picture the plan stage's tools.
// Each scene calls trackedBook first, writes its tool's data straight into the library, and only
// then calls screen, so the view is built over finished data. Where a group should be unfolded,
// open comes last, because it searches the widgets of a page that is already shown. Chapters are
// addressed by index or title from the table in trackedBook, and some headings also contain its
// word counts, so changes there reach many scenes.
struct TrackedBook {
    // This reference and the next point to objects reached through the stage, so a TrackedBook is
    // usable only while the stage's model lives.
    LibraryModel& model;
    BookLibrary& library;
    std::string book;
    // Ids in reading order, counted from 0: chapters[2] is "Storm", which a numbered heading shows
    // as 3.
    std::vector<std::string> chapters;
};

// Makes the book through the model, then adds chapters and text through the library, and brings
// the model's chapter list up to date at the end.
TrackedBook trackedBook(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    // A new book already has an open chapter, so that one becomes index 0. The loop below
    // therefore starts at 1, and the first title is given by renaming.
    std::vector<std::string> ids{*model.openChapterID()};
    const char* titles[] = {"Arrival", "The Keeper", "Storm", "The Log", "Wreck", "Lamp Room"};
    // Each chapter is added with the previous id as its anchor, which keeps the ids in the same
    // order as the titles.
    for (size_t i = 1; i < std::size(titles); ++i) ids.push_back(library.libraryAddChapter(book, titles[i], ids.back()).id);
    library.libraryRenameChapter(ids[0], titles[0]);
    // One count for each title. Headings looked up by open contain some of these figures, such as
    // "1,840w" for 1840, so both must change together.
    const int words[] = {1840, 2310, 3120, 960, 2750, 1400};
    for (size_t i = 0; i < ids.size(); ++i) {
        std::string text;
        // The first word has no space before it and the full stop joins the last one, so a count
        // of 3 gives "Tide tide tide." and the word count comes out exact.
        for (int w = 0; w < words[i]; ++w) text += w ? " tide" : "Tide";
        library.librarySaveDocument(ids[i], quenbar::bindings::documentFromHtml("<p>" + text + ".</p>"));
    }
    // The chapters were added and renamed through the library, so the model's list is reloaded
    // before a view reads it.
    model.chapterList().reload();
    return {model, library, book, ids};
}

// Builds the planning view for the selected book and shows it before returning, so a caller can go
// on to open groups in it. The data must be in the library by then.
PlanningView& screen(Backstage& stage, LibraryModel& model, const char* id, const char* mode, const char* label,
                     QSize size) {
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{id, mode, std::nullopt, label, false});
    stage.show(host, size);
    return host;
}

// The label's figures ("1,840") as the interface language writes them.
QString inInterfaceDigits(const QString& label) {
    // A figure starts with a digit and runs on through digits and commas, so "1,840" is one match
    // and not two. The pattern is compiled once and kept.
    static const QRegularExpression figure(QStringLiteral("\\d[\\d,]*"));
    QString out;
    qsizetype from = 0;
    // Copies the text before each figure, then the figure rewritten by the default locale.
    // "Arrival · 1,840w" gives "Arrival · ", then 1840 formatted, which is "1.840" in German, and
    // the tail "w" is added after the loop. A label without figures comes back unchanged.
    for (const auto& match : figure.globalMatch(label)) {
        out += label.mid(from, match.capturedStart() - from);
        out += QLocale().toString(match.captured().remove(u',').toULongLong());
        from = match.capturedEnd();
    }
    return out + label.mid(from);
}

// Opens the first folded group of the page headed by the label.
void open(QWidget& page, const QString& label) {
    const QString shown = inInterfaceDigits(label);
    // The search goes through all descendants, and the first match ends it, so a later group with
    // the same heading stays as it was.
    for (auto* group : page.findChildren<DisclosureGroup*>()) {
        // Right to left the heading's parts are isolated; the marks are not part of the label.
        const QString heading = group->heading()->text().remove(u'\u2068').remove(u'\u2069');
        // Both spellings are accepted, since a heading may show its figures as written in the
        // label or in the locale's form.
        if (heading == label || heading == shown) {
            group->setExpanded(true);
            settle();
            return;
        }
    }
    // Reached only when no heading matched, so a renamed heading or changed word count stops the
    // scene instead of giving a picture with the group folded.
    throw SceneError(("no group " + label).toStdString());
}

}  // namespace

QWidget& researchCanvas(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    // A node is created with its type and place only; label and content follow in a second call.
    // The returned id is what the connections below need.
    const auto add = [&](quenbar::CanvasNodeType type, double x, double y, const char* label, const char* content) {
        const auto node = library.canvasAddNode(book.book, type, x, y);
        library.canvasUpdateNode(node.id, label, content);
        return node.id;
    };
    const auto letter = add(quenbar::CanvasNodeType::question, 110, 90, "Who wrote the letter?", "");
    const auto keeper = add(quenbar::CanvasNodeType::character, 380, 70, "The old keeper", "Gone since spring.");
    const auto wreck = add(quenbar::CanvasNodeType::plot, 300, 250, "The wreck of the Amalia", "");
    const auto tides = add(quenbar::CanvasNodeType::research, 620, 300, "Tide tables, 1911", "");
    const auto lamp = add(quenbar::CanvasNodeType::idea, 140, 340, "The lamp goes out", "");
    // The id is dropped because this note stays unconnected, giving the canvas one loose node.
    add(quenbar::CanvasNodeType::note, 560, 150, "Check the logbook dates", "");
    // Connections come after all nodes exist. The wreck is the hub: the keeper and the lamp lead
    // to it, and it leads to the tide tables.
    library.canvasConnect(book.book, letter, keeper);
    library.canvasConnect(book.book, keeper, wreck);
    library.canvasConnect(book.book, wreck, tides);
    library.canvasConnect(book.book, lamp, wreck);
    PlanningView& host = screen(stage, book.model, "outline:canvas", "outline", "Canvas", QSize(1000, 1100));
    open(host, "The old keeper");
    return host;
}

QWidget& researchCanvasEmpty(Backstage& stage) {
    auto book = trackedBook(stage);
    // The same book with no nodes added, which is what brings up the empty canvas.
    return screen(stage, book.model, "outline:canvas", "outline", "Canvas", QSize(900, 360));
}

QWidget& relationshipMap(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    // Filled in the order of the names, so the numbers passed to relate are positions here: 0 is
    // Mara Quist and 4 is Captain Aurelio Vance.
    std::vector<std::string> cast;
    for (const char* name : {"Mara Quist", "Elias Brandt", "Old Tomas", "Ines", "Captain Aurelio Vance"}) {
        const std::string id = library.bibleCreateEntry(book.book, quenbar::EntryType::character).id;
        library.bibleRenameEntry(id, name);
        cast.push_back(id);
    }
    // Adds a relation and then advances its kind by the given number of steps. The new relation is
    // taken to be the last edge in the list, so this relies on new edges being appended. With 0
    // steps, as for the last pair, it keeps the kind it was added with.
    const auto relate = [&](size_t a, size_t b, int steps) {
        library.canvasRelationAdd(book.book, cast[a], cast[b]);
        const auto edges = library.castMapRelations(book.book).edges;
        for (int i = 0; i < steps; ++i) library.canvasRelationKind(book.book, edges.back().id);
    };
    relate(0, 1, 4);
    relate(0, 2, 5);
    relate(1, 4, 2);
    relate(3, 0, 3);
    relate(2, 4, 0);
    // Only Ines is placed by hand; the other four keep the positions the map gives them.
    library.castMapMoveEntry(book.book, cast[3], 690, 120);
    return screen(stage, book.model, "characters:relationships", "characters", "Relationship Map", QSize(1000, 900));
}

QWidget& scenePlan(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    using quenbar::ScenePlanEdit;
    // One edit carries one field, so the first chapter's full plan takes seven calls, while the
    // second and third get a single field each and the last three stay empty.
    const auto edit = [&](size_t chapter, ScenePlanEdit change) {
        library.chapterBoardEditScene(book.book, book.chapters[chapter], change);
    };
    edit(0, ScenePlanEdit{ScenePlanEdit::objective{"Mara reaches the island and finds the keeper gone."}});
    edit(0, ScenePlanEdit{ScenePlanEdit::sceneType{"Setup"}});
    edit(0, ScenePlanEdit{ScenePlanEdit::conflictType{"Person vs Nature"}});
    edit(0, ScenePlanEdit{ScenePlanEdit::pov{"Mara"}});
    edit(0, ScenePlanEdit{ScenePlanEdit::location{"The landing stage"}});
    edit(0, ScenePlanEdit{ScenePlanEdit::hook{"The lamp is lit, but nobody answers."}});
    edit(0, ScenePlanEdit{ScenePlanEdit::done{true}});
    edit(1, ScenePlanEdit{ScenePlanEdit::hook{"A letter under the door."}});
    edit(2, ScenePlanEdit{ScenePlanEdit::exitPoint{"The storm cuts the island off."}});
    PlanningView& host = screen(stage, book.model, "outline:planner", "outline", "Scene Plan", QSize(1000, 1040));
    // The heading counts from 1, so this is the chapter edited above as index 0.
    open(host, "1 \u00b7 Arrival");
    return host;
}

QWidget& moodBoard(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    // Five moods for six chapters, so "Lamp Room" is left without one. The levels below are paired
    // with the moods by index and must be as many.
    const quenbar::Mood moods[] = {quenbar::Mood::hopeful, quenbar::Mood::mysterious, quenbar::Mood::tense,
                                   quenbar::Mood::melancholic, quenbar::Mood::fearful};
    const uint8_t levels[] = {5, 6, 8, 4, 9};
    for (size_t i = 0; i < std::size(moods); ++i) {
        library.chapterBoardSetMood(book.book, book.chapters[i], moods[i]);
        library.chapterBoardSetMoodIntensity(book.book, book.chapters[i], levels[i]);
    }
    library.chapterBoardSetMoodNote(book.book, book.chapters[0], "rain on the crossing");
    PlanningView& host = screen(stage, book.model, "outline:mood", "outline", "Mood", QSize(1000, 900));
    // The two opened groups show both cases: the first chapter has a mood, an intensity and a
    // note, the last has none of them.
    open(host, "Arrival \u00b7 1,840w");
    open(host, "Lamp Room \u00b7 1,400w");
    return host;
}

QWidget& tensionArc(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    // The sixth chapter gets no level. "Storm", at index 2, gets 7 and the note, and is the group
    // opened below.
    const uint8_t levels[] = {3, 4, 7, 5, 9};
    for (size_t i = 0; i < std::size(levels); ++i) library.chapterBoardSetTension(book.book, book.chapters[i], levels[i]);
    library.chapterBoardSetTensionNote(book.book, book.chapters[2], "the storm breaks");
    PlanningView& host = screen(stage, book.model, "outline:tension", "outline", "Tension Arc", QSize(1000, 860));
    open(host, "3 \u00b7 Storm");
    return host;
}

QWidget& beatSheet(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    // The template is picked before the note is written, because the note is filed under a beat's
    // name, "Hook", and not under an id.
    library.storyTrackPickTemplate(book.book, 1);
    library.storyTrackSetBeatNote(book.book, "Hook", "The lamp is lit in an empty tower.");
    library.storyTrackSetChapterBeat(book.book, book.chapters[0], "Find the keeper", quenbar::BeatField::goal);
    library.storyTrackSetChapterBeat(book.book, book.chapters[0], "The island is empty", quenbar::BeatField::conflict);
    PlanningView& host = screen(stage, book.model, "outline:beats", "outline", "Beat Sheet", QSize(1000, 1100));
    // Two kinds of group are opened on one page: a chapter, headed by title and word count, and a
    // beat, headed by its number and name.
    open(host, "Arrival \u00b7 1,840w");
    open(host, "1 \u00b7 Hook");
    return host;
}

QWidget& themesTool(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    using quenbar::ThemeEdit;
    // Creates a blank theme and fills it by its id, one field per edit. Chapters are named by
    // title here, so the strings must match the titles in trackedBook.
    const auto theme = [&](const char* name, const char* description, const char* motifs,
                           std::initializer_list<const char*> chapters) {
        const std::string id = library.storyTrackAddTheme(book.book);
        library.storyTrackEditTheme(book.book, id, ThemeEdit{ThemeEdit::name{name}});
        library.storyTrackEditTheme(book.book, id, ThemeEdit{ThemeEdit::description{description}});
        library.storyTrackEditTheme(book.book, id, ThemeEdit{ThemeEdit::motifs{motifs}});
        for (const char* chapter : chapters)
            library.storyTrackEditTheme(book.book, id, ThemeEdit{ThemeEdit::toggleChapter{chapter}});
    };
    theme("Isolation", "What the island takes from those who stay.", "fog, the unanswered bell", {"Arrival", "Storm"});
    theme("Inheritance", "", "the logbook", {"The Log"});
    PlanningView& host = screen(stage, book.model, "outline:themes", "outline", "Themes", QSize(1000, 1000));
    open(host, "Isolation");
    return host;
}

QWidget& foreshadowing(Backstage& stage) {
    auto book = trackedBook(stage);
    auto& library = book.library;
    using quenbar::ClueEdit;
    // Creates a blank clue, sets its fields one by one and then advances its payoff state by the
    // given steps; 0 leaves it as created. The id is returned for callers with more to edit.
    const auto clue = [&](const char* text, const char* payoff, int steps, const char* tags) {
        const std::string id = library.storyTrackAddClue(book.book);
        library.storyTrackEditClue(book.book, id, ClueEdit{ClueEdit::clue{text}});
        library.storyTrackEditClue(book.book, id, ClueEdit{ClueEdit::payoffChapter{payoff}});
        library.storyTrackEditClue(book.book, id, ClueEdit{ClueEdit::tags{tags}});
        for (int i = 0; i < steps; ++i) library.storyTrackCluePayoff(book.book, id);
        return id;
    };
    clue("A second cup on the keeper's table", "", 0, "keeper");
    clue("The logbook's torn page", "Wreck", 2, "logbook, Amalia");
    const std::string ring = clue("The gull with a ring on its leg", "Lamp Room", 1, "");
    // "Prologue" is not among the six titles, so this clue is set in a chapter the book does not
    // have, while its payoff, "Lamp Room", is one it does have.
    library.storyTrackEditClue(book.book, ring, ClueEdit{ClueEdit::chapter{"Prologue"}});
    PlanningView& host = screen(stage, book.model, "outline:foreshadowing", "outline", "Foreshadowing", QSize(1000, 900));
    open(host, "The gull with a ring on its leg");
    return host;
}
