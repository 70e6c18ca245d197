// The draft screen's parts: the chapter editor on a written chapter while the model
// is asked for a suggestion, on an empty chapter, on a chapter that did not open
// and on a book without chapters; the sidebar's fold handle in its looks; and the
// chapter title field beside another field holding the focus; the writing toolbar
// over a chapter with a comment and a link, in focus mode, its writing-aids popover,
// and the comment sheet.

#include <QHBoxLayout>
#include <QLineEdit>
#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "CommentSheet.h"
#include "ProseEditor.h"
#include "draft/ChapterEditor.h"
#include "draft/ChapterTitle.h"
#include "draft/DraftTools.h"
#include "draft/FoldHandle.h"
#include "draft/StatusBar.h"
#include "scenes.h"
#include "text/UiText.h"

namespace {

// The editor at the size its test used, showing the named part.
ChapterEditor& editorScreen(Backstage& stage, LibraryModel& model, const char* shownPart) {
    auto& screen = stage.make<ChapterEditor>(model, stage.theme());
    stage.show(screen, QSize(960, 640));
    auto* part = screen.findChild<QWidget*>(QString::fromLatin1(shownPart));
    if (!part || !part->isVisible()) throw SceneError(std::string("the chapter editor shows no ") + shownPart);
    return screen;
}

// The open chapter holds this text, stored behind the editor's back and opened again.
void storeChapter(LibraryModel& model, const std::string& html) {
    const std::string id = *model.openChapterID();
    model.library()->librarySaveDocument(id, quenbar::bindings::documentFromHtml(html));
    model.chapterList().reload();
    model.selectChapter(std::nullopt);
    model.selectChapter(id);
}

const char* annotatedChapter =
    "<p>The fog came up from the river before dusk, thick enough to hide the far bank and the "
    "<mark data-comment-id=\"c1\" data-comment=\"Which lamps? Name the street.\">lamps along it</mark>.</p>"
    "<p>Mara waited at the window with her coat still on. The tide tables she had copied from "
    "<a href=\"https://example.com/tides\">the harbour office</a> lay folded in her pocket.</p>";

QToolButton* toolbarButton(QWidget& screen, const QString& name) {
    // The buttons speak the interface language of the run.
    const QString shown = uiText(name);
    for (QToolButton* button : screen.findChildren<QToolButton*>())
        if (button->accessibleName() == shown) return button;
    throw SceneError("the writing toolbar has no " + name.toStdString() + " button");
}

// A format command's button, found by the label the core gives it in the run's language.
QToolButton* commandButton(QWidget& screen, quenbar::FormatCommand command) {
    for (const quenbar::FormatCommandInfo& info : DraftTools::commands()) {
        if (info.command != command) continue;
        for (QToolButton* button : screen.findChildren<QToolButton*>())
            if (button->accessibleName() == QString::fromStdString(info.label)) return button;
    }
    throw SceneError("the writing toolbar has no button for that command");
}

// A window of its own, so the editor's key-window commands reach it.
ChapterEditor& activeEditorScreen(Backstage& stage, LibraryModel& model) {
    auto& screen = editorScreen(stage, model, "draft-tools");
    screen.activateWindow();
    waitFor([&screen] { return QApplication::activeWindow() == &screen; }, "the chapter editor to become active");
    return screen;
}

}  // namespace

QWidget& chapterEditor(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    model.renameChapter(*model.selectedChapter(), "The Lamp in the Window");
    const std::string id = *model.openChapterID();
    model.library()->librarySaveDocument(
        id, quenbar::bindings::documentFromHtml(
                "<p>The fog came up from the river before dusk, thick enough to hide the far bank and the lamps "
                "along it.</p><p>Mara waited at the window with her coat still on. Somewhere below, a boat knocked "
                "against the pier, patient as a clock.</p><p>When the knock came at the door, she did not move at "
                "once.</p>"));
    // Opened again, so the editor shows what was stored behind its back.
    model.chapterList().reload();
    model.selectChapter(std::nullopt);
    model.selectChapter(id);
    auto& screen = editorScreen(stage, model, "editor-column");
    screen.statusBar()->setSuggesting(QStringLiteral("Asking your model…"));
    settle();
    return screen;
}

// A chapter longer than the window, scrolled to partway through a line.
QWidget& chapterEditorScrolled(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    model.renameChapter(*model.selectedChapter(), "The Lamp in the Window");
    std::string html;
    for (int i = 1; i <= 30; ++i)
        html += "<p>" + std::to_string(i) +
                ". The fog came up from the river before dusk, thick enough to hide the far bank and the lamps "
                "along it, and Mara waited at the window with her coat still on.</p>";
    storeChapter(model, html);
    auto& screen = editorScreen(stage, model, "editor-column");
    // Halfway through the second line of the tenth paragraph.
    auto* view = screen.proseEditor()->textView();
    const QTextBlock block = view->document()->findBlockByNumber(9);
    const QTextLine line = block.layout()->lineAt(1);
    view->verticalScrollBar()->setValue(int(block.layout()->position().y() + line.y() + line.height() / 2));
    settle();
    return screen;
}

// A new book's first chapter, with the hint on how to begin.
QWidget& chapterEditorEmptyChapter(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    return editorScreen(stage, model, "empty-chapter-hint");
}

QWidget& chapterEditorFailed(Backstage& stage) {
    LibraryModel& model = stage.model(false, [](LibraryModel::Library&, const std::string&) -> quenbar::Document {
        throw quenbar::CoreError(quenbar::CoreError::Kind::NotFound, "That chapter is gone.");
    });
    model.createBook("Book", "en");
    // The failed opening is the picture; it alerts with the opener's message, and only that is cleared.
    if (model.alert() == std::optional<std::string>("That chapter is gone.")) model.setAlert(std::nullopt);
    return editorScreen(stage, model, "chapter-failed");
}

// The core never leaves a book without chapters itself; a library file can still
// hold one, so the database's own shell takes them away, as the editor's test does.
QWidget& chapterEditorNoChapters(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    const std::optional<std::string> book = model.selectedBookID();
    model.selectBook(std::nullopt);
    QProcess shell;
    shell.start(QStringLiteral(QUENBAR_SQL_SHELL), {stage.path("library.sqlite"), "DELETE FROM chapter;"});
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw SceneError("the database shell " QUENBAR_SQL_SHELL " could not empty the book: " +
                         (shell.error() == QProcess::UnknownError ? shell.readAllStandardError().trimmed().toStdString()
                                                                  : shell.errorString().toStdString()));
    model.selectBook(book);
    if (!model.chapters().empty()) throw SceneError("the book still has chapters");
    return editorScreen(stage, model, "chapter-empty-state");
}

// Open, folded, and open under the pointer.
QWidget& foldHandle(Backstage& stage) {
    const auto handle = [](bool folded) {
        return new FoldHandle(folded, QString::fromStdString(quenbar::bindings::copyText(quenbar::CopyKey::hideChapters)),
                              QString::fromStdString(quenbar::bindings::copyText(quenbar::CopyKey::showChapters)));
    };
    QWidget& window = sheet(stage);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(handle(false));
    row->addWidget(handle(true));
    auto* hovered = handle(false);
    row->addWidget(hovered);
    row->addStretch();
    stage.show(window, QSize(150, 80));
    hover(hovered, true);
    return window;
}

QWidget& chapterTitle(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Long Field", "en");
    const auto barn = model.library()->libraryAddChapter(*model.selectedBookID(), "The Barn", std::nullopt);
    model.library()->libraryAddChapter(*model.selectedBookID(), "The Well", barn.id);
    QWidget& window = stage.make<QWidget>();
    auto* column = new QVBoxLayout(&window);
    auto* title = new ChapterTitle(
        barn, [&model](const quenbar::ChapterSummary& chapter, const std::string& text) { model.renameChapter(chapter, text); },
        &window);
    auto* elsewhere = new QLineEdit(&window);
    column->addWidget(title);
    column->addWidget(elsewhere);
    stage.show(window, QSize(520, 120));
    elsewhere->setFocus();
    settle();
    return window;
}

QWidget& draftTools(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    storeChapter(model, annotatedChapter);
    auto& screen = editorScreen(stage, model, "draft-tools");
    hover(commandButton(screen, quenbar::FormatCommand::italic), true);
    settle();
    return screen;
}

QWidget& draftToolsFocus(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    storeChapter(model, annotatedChapter);
    model.performEditorCommand(quenbar::FormatCommand::focusMode);
    auto& screen = editorScreen(stage, model, "draft-tools");
    settle();
    return screen;
}

QWidget& writingAids(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    auto& screen = editorScreen(stage, model, "draft-tools");
    toolbarButton(screen, "Writing aids")->click();
    QWidget* popover = screen.findChild<DraftTools*>()->aidsPopover();
    if (!popover) throw SceneError("\"Writing aids\" opened no popover");
    waitFor([popover] { return popover->isVisible(); }, "the writing aids popover to show");
    settle();
    return *popover;
}

QWidget& commentSheet(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Book", "en");
    storeChapter(model, annotatedChapter);
    auto& screen = activeEditorScreen(stage, model);
    auto* view = screen.proseEditor()->textView();
    QTextCursor passage(view->document());
    passage.setPosition(4);
    passage.setPosition(30, QTextCursor::KeepAnchor);  // "fog came up from the river"
    view->setTextCursor(passage);
    toolbarButton(screen, "Comment")->click();
    auto* sheet = screen.findChild<quenbar::editor::CommentSheet*>();
    if (!sheet) throw SceneError("\"Comment\" opened no sheet");
    waitFor([sheet] { return sheet->isVisible(); }, "the comment sheet to show");
    settle();
    return *sheet;
}
