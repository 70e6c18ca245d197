#pragma once
// A book's workspace over a real library for the search sheets' tests: a model
// whose saves can be made to fail, a book of three written chapters open on the
// draft, and the writer's hands on the chapter editor.

#include <QSettings>
#include <QTextCursor>
#include <QtTest>

#include <atomic>
#include <memory>

#include <quenbar/bindings.h>

#include "ProseEditor.h"
#include "draft/ChapterEditor.h"
#include "library/LibraryModel.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"
#include "workspace/BookView.h"

struct SearchWorkspace {
    ThemeFixture fixture;
    QSettings prefs{fixture.dir.filePath("model.ini"), QSettings::IniFormat};
    std::shared_ptr<std::atomic<bool>> failing = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<LibraryModel> model;
    std::unique_ptr<BookView> view;
    std::string book;
    std::vector<std::string> chapters;

    QString libraryPath() const { return fixture.dir.filePath("library.sqlite"); }

    // A model over the fixture's library; a second one reads what the first one stored.
    void openModel() {
        auto save = [failing = failing](LibraryModel::Library& library, const std::string& id,
                                        const quenbar::Document& document) {
            if (*failing) throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
            return library.librarySaveDocument(id, document);
        };
        model = std::make_unique<LibraryModel>(libraryPath().toStdString(), prefs, std::nullopt, save, nullptr);
    }

    // Three chapters of the given text, the first open in the editor of a shown workspace.
    void writeBook(const std::vector<std::pair<const char*, const char*>>& titledHtml) {
        openModel();
        model->createBook("The Lighthouse", "en");
        book = *model->selectedBookID();
        auto& library = *model->library();
        chapters = {*model->openChapterID()};
        for (size_t i = 1; i < titledHtml.size(); ++i)
            chapters.push_back(library.libraryAddChapter(book, titledHtml[i].first, chapters.back()).id);
        library.libraryRenameChapter(chapters[0], titledHtml[0].first);
        for (size_t i = 0; i < titledHtml.size(); ++i)
            library.librarySaveDocument(chapters[i], quenbar::bindings::documentFromHtml(titledHtml[i].second));
        model->chapterList().reload();
        // Opened again, so the editor shows what was stored behind its back.
        model->selectChapter(std::nullopt);
        model->selectChapter(chapters[0]);
        showView();
    }

    void showView() {
        view = std::make_unique<BookView>(*model, fixture.theme, *model->selectedBook());
        view->resize(1240, 768);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    ChapterEditor* chapterEditor() const { return view->findChild<ChapterEditor*>(); }
    quenbar::editor::ProseTextView* textView() const { return chapterEditor()->proseEditor()->textView(); }
    QString editorText() const { return textView()->toPlainText(); }

    // Typed at the end of the open chapter; saved only after the pause, or when flushed.
    void type(const QString& text) const {
        QTextCursor cursor = textView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        textView()->setTextCursor(cursor);
        textView()->insertText(text);
    }

    // What the library file holds for a chapter, read by the database's own shell.
    QString stored(const std::string& chapterId) const {
        return runSql(libraryPath(), "SELECT content_html FROM chapter WHERE id = '" + QString::fromStdString(chapterId) + "'");
    }
};
