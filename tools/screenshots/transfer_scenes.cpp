// The typeset preview of the sample book in each typeface, and its read-through.

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "planning/PlanningView.h"
#include "scenes.h"
#include "transfer/ManuscriptPreviewView.h"
#include "transfer/ReadThroughView.h"

namespace {

// Opens the sample book in the typeset preview, brings it to the wanted typeface and returns it
// showing the first chapter. Work runs in stages that must each finish before the next:
// typesetting, a second typesetting if the typeface differs, then loading of the pages. The three
// typeface scenes return the window around that preview, and the read-through scene opens its
// reader from it.
ManuscriptPreviewView& previewOf(Backstage& stage, quenbar::PreviewTypeface typeface) {
    LibraryModel& model = stage.model();
    // The sample book comes from the library directly, so the model reloads its books before it
    // can select this one.
    const std::string book = model.library()->sampleBook().book.id;
    model.reloadBooks();
    model.selectBook(book);
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{"preview:", "preview", std::nullopt, "Preview", false});
    stage.show(host, QSize(1000, 820));
    auto* preview = qobject_cast<ManuscriptPreviewView*>(host.content());
    if (!preview) throw SceneError("the preview did not open");
    waitFor([&] { return !preview->loading() && preview->result(); }, "the typeset pages");
    if (typeface != preview->style().typeface) {
        // A copy of the current style with one field changed, so the other settings stay as they
        // were. The wait below relies on setStyle having started the new load.
        quenbar::PreviewStyle style = preview->style();
        style.typeface = typeface;
        preview->setStyle(style);
        waitFor([&] { return !preview->loading() && preview->result(); }, "the pages in the new typeface");
    }
    // A finished result is not enough: the document made from it must also be loaded before a
    // chapter can be shown.
    waitFor([&] { return preview->pdf() && preview->pdf()->ready(); },
            "the pages to load");
    // The first chapter's opening page, where the typeface shows best.
    preview->showChapter(0);
    settle(300);
    return *preview;
}

}  // namespace

QWidget& previewTimes(Backstage& stage) {
    return *previewOf(stage, quenbar::PreviewTypeface::timesNewRoman).window();
}

QWidget& previewCourier(Backstage& stage) {
    return *previewOf(stage, quenbar::PreviewTypeface::courierNew).window();
}

QWidget& previewGeorgia(Backstage& stage) {
    return *previewOf(stage, quenbar::PreviewTypeface::georgia).window();
}

QWidget& readThrough(Backstage& stage) {
    ManuscriptPreviewView& preview = previewOf(stage, quenbar::PreviewTypeface::timesNewRoman);
    preview.openReadThrough();
    // The reader exists only after openReadThrough, and it is a window of its own, shown here at
    // its own size.
    auto* window = qobject_cast<ReadThroughView*>(preview.readerWindow());
    if (!window) throw SceneError("the reading view did not open");
    stage.show(*window, QSize(850, 720));
    settle(200);
    return *window;
}
