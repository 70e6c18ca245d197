// The chapter editor in a window that never reaches the screen: it follows the
// selected chapter, types through key events and reloads a chapter changed behind it.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTextCursor>
#include <QVBoxLayout>

#include "draft/ChapterEditor.h"
#include "theme/SystemColorScheme.h"
#include "ProseTextView.h"
#include "selfcheck/SmokeBook.h"
#include "selfcheck/SmokePhases.h"
#include "theme/Theme.h"

namespace smoke {

namespace {

// Typed input as the writer's keyboard delivers it: one key event per character.
void typeKeys(QWidget* view, const QString& text) {
    // The key code is unknown, so the view has to take the character from the event's text. Events
    // are sent, not posted, so each one has been handled by the time the call returns.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(view, &release);
    }
}

}  // namespace

bool checkHostedEditor(const std::string& path) {
    // Returning false means the check was skipped, while a failed check throws.
    if (!hasWindowServer()) return false;
    auto failures = std::make_shared<SmokeFailures>();
    SmokeBook book(path, defaultSave(), failingOpen(failures));
    LibraryModel& model = *book.model;
    // Gives the two chapters different texts, so the editor's content alone tells which one is
    // showing.
    book.saveBehind(book.c1, "<p>The first chapter.</p>");
    book.saveBehind(book.c2, "<p>The second chapter.</p>");

    MemoryDefaults themeDefaults;
    SystemColorScheme scheme;
    Theme theme(themeDefaults, scheme);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quenbar"));
    window.resize(900, 600);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ChapterEditor(model, theme));
    keepOffScreen(&window);
    // Declared after the window, model and theme, so it runs before they are destroyed, even when
    // a check throws. The editor is deleted while the model and theme it was built with still
    // exist.
    const auto close = qScopeGuard([&] {
        delete layout->takeAt(0)->widget();
        window.close();
    });

    model.selectChapter(book.c1);
    waitForEditorText("The first chapter.", "the editor to show the chapter that opened", &window);
    // Makes the next open fail. The selection still moves to c2, but no chapter is open, so the
    // editor must disappear instead of going on showing c1.
    failures->setLeft(1);
    model.selectChapter(book.c2);
    expect(model.selectedChapterID(), std::optional(book.c2), "the chapter selected after it failed to open");
    expect(model.openChapterID(), std::nullopt, "the chapter open after it failed to open");
    waitForEditorText(std::nullopt, "the editor to go when the chapter failed to open", &window);
    model.setAlert(std::nullopt);
    // Selects the chapter that is already selected. This has to try opening it again and not be
    // ignored as no change.
    model.selectChapter(book.c2);
    waitForEditorText("The second chapter.", "the editor to show the chapter clicked again", &window);

    // Looked up only now, because the editor left the window when the open failed and a view found
    // earlier might no longer exist.
    quenbar::editor::ProseTextView* view = findProseTextView(&window);
    require(view != nullptr, "no editor for the chapter clicked again");
    // textCursor returns a copy, so moving it has no effect on the view until it is set back. At
    // the end of the text, the typed words follow the existing sentence.
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    typeKeys(view, QStringLiteral(" Typed."));
    // Saves the typed text now, so the disk can be read without waiting.
    model.flushPendingSave();
    expect(quenbar::bindings::documentToHtml(book.onDisk(book.c2)), std::string("<p>The second chapter. Typed.</p>"),
           "the chapter on disk after typing in the editor");

    model.selectChapter(book.c1);
    waitForEditorText("The first chapter.", "the editor to show the other chapter", &window);
    model.selectChapter(book.c2);
    waitForEditorText("The second chapter. Typed.", "the editor to show the chapter again", &window);
    model.selectChapter(book.c1);
    waitForEditorText("The first chapter.", "the editor to show the first chapter again", &window);
    // Changes c1 on disk while it is open in the editor.
    book.saveBehind(book.c1, "<p>The first chapter, changed behind the editor's back.</p>");
    // There is no wait between these two selections, so the editor may go from c1 straight to c1
    // again. It must still load the new text and not keep the old one because the chapter is the
    // same.
    model.selectChapter(book.c2);
    model.selectChapter(book.c1);
    waitForEditorText("The first chapter, changed behind the editor's back.",
                      "the editor to load the chapter opened again", &window);
    if (model.alert()) throw SmokeFailure("no error while the editor followed the chapter: " + *model.alert());
    return true;
}

}  // namespace smoke
