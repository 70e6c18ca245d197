// The export sheet of a book, waiting for a choice and while its export runs, and
// the publishing stage's export screen.

#include <quenbar/bindings.h>

#include <QFuture>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

#include "Backstage.h"
#include "planning/PlanningView.h"
#include "scenes.h"
#include "transfer/ManuscriptExportSheet.h"

namespace {

// The book of both sheets, its author remembered from an earlier export.
ManuscriptExportSheet& sheetOf(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    auto& library = *model.library();
    const auto chapter = library.libraryAddChapter(*model.selectedBookID(), "The Keeper", std::nullopt);
    library.librarySaveDocument(chapter.id, quenbar::bindings::documentFromHtml("<p>The lamp turned all night.</p>"));
    quenbar::bindings::JobProgress progress;
    library.exportFile(*model.selectedBookID(), stage.path("earlier.md").toStdString(),
                       quenbar::ExportFormat::markdown, {"Ada Quill"}, progress);
    auto& sheet = stage.make<ManuscriptExportSheet>(model, *model.selectedBook(), quenbar::bindings::exportFormats());
    stage.show(sheet, std::nullopt);
    return sheet;
}

// Keeps the worker pool's one thread busy, so an export started meanwhile waits
// where the picture can catch it; the export then runs before the scene goes.
struct HeldWorkers {
    QThreadPool* pool = QThreadPool::globalInstance();
    int threads = pool->maxThreadCount();
    QSemaphore release;
    QFuture<void> blocker;

    HeldWorkers() {
        pool->setMaxThreadCount(1);
        blocker = QtConcurrent::run([this] { release.acquire(); });
    }
    ~HeldWorkers() {
        release.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }
};

}  // namespace

QWidget& exportSheet(Backstage& stage) { return sheetOf(stage); }

QWidget& exportSheetExporting(Backstage& stage) {
    ManuscriptExportSheet& sheet = sheetOf(stage);
    stage.make<HeldWorkers>();
    sheet.setIndex(1);
    const QString path = stage.path("The Lighthouse.epub");
    sheet.setChooseDestination([path](const QString&, const quenbar::ExportFormatInfo&) { return path; });
    sheet.chooseFile();
    if (!sheet.exporting()) throw SceneError("the export did not start");
    stage.show(sheet, std::nullopt);
    return sheet;
}

QWidget& publishingExport(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{"publishing:export", "publishing", "export", "Export", false});
    stage.show(host, QSize(900, 400));
    return host;
}
