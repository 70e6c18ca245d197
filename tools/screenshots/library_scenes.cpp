// The library home: a library of three books, the same at the narrowest window,
// the empty library, and the sample book just opened from it.

#include <QAbstractButton>
#include <QThread>

#include "Backstage.h"
#include "library_screens/EmptyLibraryView.h"
#include "library_screens/LibraryBookCard.h"
#include "library_screens/LibraryView.h"
#include "scenes.h"

namespace {

// The newest book leads by its edit time, in milliseconds: apart, every picture has them in one order.
LibraryModel& threeBooks(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    auto& library = *model.library();
    const auto first = library.booksCreate({"The Salt Road", "en"});
    library.booksUpdate(first.id, {"The Salt Road", "Two sisters cross a desert that remembers everyone who drowned in it.",
                                   {"Literary"}, 90000, "en"});
    QThread::msleep(3);
    library.booksCreate({"Winter Orchard", "en"});
    QThread::msleep(3);
    library.booksCreate({"A Very Long Title for a Novel About Lighthouses, Storms and the People Who Keep Them", "en"});
    model.reloadBooks();
    return model;
}

QWidget& home(Backstage& stage, LibraryModel& model, QSize size) {
    auto& view = stage.make<LibraryView>(model);
    stage.show(view, size);
    return view;
}

}  // namespace

QWidget& libraryHome(Backstage& stage) { return home(stage, threeBooks(stage), {1240, 820}); }

// The window's narrowest content: two columns of cards.
QWidget& libraryHomeNarrow(Backstage& stage) { return home(stage, threeBooks(stage), {760, 480}); }

QWidget& libraryEmpty(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    QWidget& view = home(stage, model, {1240, 820});
    if (!view.findChild<EmptyLibraryView*>()) throw SceneError("an empty library shows no empty-library panel");
    return view;
}

QWidget& librarySample(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    QWidget& view = home(stage, model, {1240, 820});
    auto* panel = view.findChild<EmptyLibraryView*>();
    auto* sample = panel ? panel->findChild<QAbstractButton*>("exploreSample") : nullptr;
    if (!sample) throw SceneError("the empty library offers no sample book");
    sample->click();
    waitFor([&] { return !model.importing(); }, "the sample book to be imported", 120000);
    waitFor([&] { return !view.findChildren<LibraryBookCard*>().isEmpty(); }, "the sample book's card");
    settle();
    return view;
}
