// The book workspace and what stands around it: the draft of a book of three
// chapters with the research panel open, the milestone banner across the draft,
// the plan stage, the book form sheet for
// settings and for a new book, and the book's header at its widths.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "scenes.h"
#include "workspace/BookFormSheet.h"
#include "progress/ManuscriptMilestoneBanner.h"
#include "workspace/BookView.h"
#include "workspace/ProjectHeader.h"
#include "workspace/SaveStatusView.h"

namespace {

const char* const arrival =
    "<p>The boat put her ashore at the foot of the cliff an hour before dark, with two crates of oil, a sack of "
    "flour and a letter she had read so often the folds had gone soft.</p>"
    "<p>Above her the lighthouse stood white against a sky the colour of slate. Its lamp was not yet lit. Somewhere "
    "up there a door banged, and banged again, as if nobody had thought to latch it for a long while.</p>"
    "<p>She began to climb.</p>";

// A book of three chapters, the first one written and open on the draft screen.
LibraryModel& threeChapters(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    std::vector<std::string> chapters{*model.openChapterID()};
    library.libraryRenameChapter(chapters[0], "Arrival");
    library.librarySaveDocument(chapters[0], quenbar::bindings::documentFromHtml(arrival));
    for (const char* title : {"The Keeper", "Storm"})
        chapters.push_back(library.libraryAddChapter(book, title, chapters.back()).id);
    model.chapterList().reload();
    // Opened again, so the editor shows what was stored behind its back.
    model.selectChapter(std::nullopt);
    model.selectChapter(chapters[0]);
    return model;
}

QWidget& workspace(Backstage& stage, LibraryModel& model) {
    auto& view = stage.make<BookView>(model, stage.theme(), *model.selectedBook());
    stage.show(view, QSize(1240, 768));
    return view;
}

// The host the content view gives the sheet, over the library model.
BookFormHost formHost(LibraryModel& model) {
    BookFormHost host;
    host.bookSettingsForm = [&model](const std::string& id) { return model.bookSettings(id); };
    host.saveBookSettings = [&model](const std::string& id, const quenbar::BookSettings& settings) {
        return model.saveBookSettings(id, settings);
    };
    host.createBook = [&model](const std::string& title, const std::string& language) { model.createBook(title, language); };
    host.alert = [&model]() -> std::optional<QString> {
        if (!model.alert()) return std::nullopt;
        return QString::fromStdString(*model.alert());
    };
    host.books = [&model] { return model.books(); };
    host.presentDeleteBook = [](const quenbar::ProjectSummary&) {};
    // As the sheet's test offered one: the import button shows.
    host.showImporter = [] {};
    return host;
}

QWidget& bookForm(Backstage& stage, bool settings) {
    LibraryModel& model = stage.model();
    auto& library = *model.library();
    const std::string book = library.booksCreate(quenbar::NewBook{"The Long Field", "en"}).id;
    library.booksUpdate(book, quenbar::BookSettings{"The Long Field", "Two sisters and a farm.",
                                                    {"Literary Fiction", "Sea Shanties"}, 80000, "fr"});
    model.reloadBooks();
    auto& form = stage.make<BookFormSheet>(settings ? LibraryModel::BookForm::settings(book)
                                                    : LibraryModel::BookForm::newBook(),
                                           formHost(model));
    stage.show(form, std::nullopt);
    return form;
}

// Headers of a long-titled book at these widths, one under the other, and below them the given row.
QWidget& headers(Backstage& stage, std::initializer_list<int> widths, const std::function<QLayout*()>& below,
                 QSize size) {
    LibraryModel& model = stage.model();
    model.createBook("A Study in Scarlet and Other Long Stories", "en");
    const quenbar::ProjectSummary book = *model.selectedBook();
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (int width : widths) {
        auto* header = new ProjectHeader(model, stage.theme(), book);
        header->setFixedWidth(width);
        column->addWidget(header, 0, Qt::AlignLeft);
    }
    if (below) column->addLayout(below());
    column->addStretch();
    stage.show(window, size);
    return window;
}

}  // namespace

QWidget& bookWorkspace(Backstage& stage) {
    LibraryModel& model = threeChapters(stage);
    model.togglePanel(quenbar::RailPanel::research);
    return workspace(stage, model);
}

// A book past its first 500 words: the core's next step spans the draft.
QWidget& bookWorkspaceMilestone(Backstage& stage) {
    LibraryModel& model = threeChapters(stage);
    QStringList words;
    for (int i = 0; i < 60; ++i) words << QStringLiteral("The keeper climbed the stairs and lit the lamp.");
    const std::string keeper = model.chapterList().chapters().at(1).id;
    model.library()->librarySaveDocument(
        keeper, quenbar::bindings::documentFromHtml("<p>" + words.join(u' ').toStdString() + "</p>"));
    model.reloadBooks();
    model.chapterList().reload();
    auto& view = static_cast<BookView&>(workspace(stage, model));
    waitFor([&view] { return view.milestoneBanner() && view.milestoneBanner()->offer().has_value(); },
            "the milestone offer");
    settle(100);
    return view;
}

// A screen that is not part of the app yet, with the stage's outline panel.
QWidget& bookWorkspacePlan(Backstage& stage) {
    LibraryModel& model = threeChapters(stage);
    model.selectStage(quenbar::Stage::plan);
    return workspace(stage, model);
}

QWidget& bookFormSettings(Backstage& stage) { return bookForm(stage, true); }

QWidget& bookFormNew(Backstage& stage) { return bookForm(stage, false); }

// The default window and the narrowest wide bar.
QWidget& projectHeaderWide(Backstage& stage) { return headers(stage, {1240, ProjectHeader::wideWidth}, nullptr, {1240, 116}); }

// The widest compact bar and a small window, then the save states that show in words or colour alone.
QWidget& projectHeaderCompact(Backstage& stage) {
    const auto statuses = [] {
        using SaveState = LibraryModel::SaveState;
        auto* failed = new SaveStatusView(true);
        failed->setState(SaveState::failed);
        auto* unsaved = new SaveStatusView(false);
        unsaved->setState(SaveState::unsaved);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(84, 0, 0, 0);
        row->setSpacing(24);
        row->addWidget(unsaved);
        row->addWidget(failed);
        row->addStretch();
        return row;
    };
    return headers(stage, {ProjectHeader::wideWidth - 1, 700}, statuses, {1240, 160});
}
