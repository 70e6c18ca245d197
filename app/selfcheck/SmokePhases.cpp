// The order of the self check's phases and what each hands on.

#include <QSettings>
#include <QStandardPaths>

#include "selfcheck/Smoke.h"
#include "selfcheck/SmokePhases.h"
#include "selfcheck/SmokeRun.h"
#include "platform/Preferences.h"

namespace smoke {

namespace {

// The writer's own standard preferences, only ever read.
std::optional<std::string> writersOpenBook() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QSettings standard(*preferences::storeFile(config, QString()), QSettings::IniFormat);
    const QVariant value = standard.value("openBookID");
    // A key that was never stored gives no value, which stays distinct from one stored as empty
    // text.
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

}  // namespace

// The phases share one run and must keep this order. The layout check reads the book that the
// first phase stored and opens the same library file, so running it earlier would find no book.
std::vector<SmokePhase> smokePhases() {
    return {
        [](SmokeRun& run) {
            // Keeps the book, word count and text from the round trip in the run, where later
            // steps can read them.
            CoreRoundTrip trip = checkCoreRoundTrip(run.path("library.sqlite"));
            run.book = trip.book;
            run.words = trip.chapter.wordCount;
            run.text = trip.text;
        },
        [](SmokeRun& run) { run.document = checkDocumentRoundTrip(run.path("document.sqlite")); },
        [](SmokeRun& run) { run.stages = checkStageLayouts(run.path("library.sqlite"), run.book->id); },
        [](SmokeRun& run) { run.writersOpenBook = writersOpenBook(); },
        [](SmokeRun& run) { checkShell(run.path("shell.sqlite")); },
        [](SmokeRun& run) { checkEditing(run.path("editing.sqlite")); },
        [](SmokeRun& run) { checkSavingWhileFailing(run.path("failing.sqlite")); },
        [](SmokeRun& run) { checkReopening(run.path("reopen.sqlite")); },
        [](SmokeRun& run) { run.chapters = checkChapterList(run.path("chapters.sqlite")); },
        [](SmokeRun& run) {
            // Compares with the value noted before the shell check, so a model that wrote to the
            // real preferences instead of those it was given would be noticed here.
            expect(writersOpenBook(), run.writersOpenBook, "the writer's own open book, after the model ran");
        },
        [](SmokeRun& run) { run.editor = checkHostedEditor(run.path("hosted.sqlite")); },
        [](SmokeRun& run) { run.windowChrome = checkWindowChrome(); },
    };
}

}  // namespace smoke
