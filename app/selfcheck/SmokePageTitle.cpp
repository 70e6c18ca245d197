// The page title in a window that never reaches the screen: it shows the open
// chapter's title and follows a rename.

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>

#include "chapters/ChapterSidebar.h"
#include "draft/ChapterEditor.h"
#include "theme/SystemColorScheme.h"
#include "selfcheck/MemoryDefaults.h"
#include "selfcheck/Smoke.h"
#include "selfcheck/SmokePhases.h"
#include "theme/Theme.h"

namespace smoke {

namespace {

// The first editable text field, depth first, each view before its children.
QLineEdit* firstEditableField(QWidget* view) {
    // isVisibleTo asks whether the field would show if its window did, so hidden fields are
    // skipped even while the window itself isn't visible.
    if (auto* field = qobject_cast<QLineEdit*>(view); field && !field->isReadOnly() && field->isVisibleTo(view->window()))
        return field;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Skips children that are windows of their own, since their fields aren't part of this
        // page.
        if (!widget || widget->isWindow()) continue;
        if (QLineEdit* field = firstEditableField(widget)) return field;
    }
    return nullptr;
}

// The field is looked up anew on each try, so the wait still works if the editor replaces it. A
// field that isn't there yet counts as not ready.
void waitForTitle(QWidget& window, const QString& title, const std::string& what) {
    waitUntil(what, 2, [&] {
        // Applies pending layout changes before the search.
        if (QLayout* layout = window.layout()) layout->activate();
        QLineEdit* field = firstEditableField(&window);
        return field && field->text() == title;
    });
}

}  // namespace

// Makes its own book with two chapters, so books already in the library file don't matter.
bool checkPageTitle(const std::string& path) {
    if (!hasWindowServer()) return false;
    MemoryDefaults defaults;
    LibraryModel model(path, defaults, std::nullopt, defaultSave(), defaultOpen());
    model.createBook("Untitled book", "und");
    model.addChapter();

    MemoryDefaults themeDefaults;
    SystemColorScheme scheme;
    Theme theme(themeDefaults, scheme);
    QWidget window;
    window.resize(1000, 600);
    auto* row = new QHBoxLayout(&window);
    ChapterSidebarHost host;
    // These callbacks hold the model by reference, so the sidebar must not outlive it.
    host.selectedChapterID = [&] { return model.selectedChapterID(); };
    host.openChapterID = [&] { return model.openChapterID(); };
    auto* sidebar = new ChapterSidebar(model.chapterList(), host);
    // The sidebar is added first, so the search goes through it before the editor. It reaches the
    // page title only as long as the sidebar shows no editable field.
    row->addWidget(sidebar);
    row->addWidget(new ChapterEditor(model, theme));
    keepOffScreen(&window);
    const auto close = qScopeGuard([&] {
        // Each widget is deleted before the layout item that points to it, and all of them while
        // the model and theme are still alive.
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        window.close();
    });

    // The new book's own chapter is Chapter 1, and addChapter made and opened the second.
    waitForTitle(window, QStringLiteral("Chapter 2"), "the page to show the title of the chapter that opened");
    const auto chapter = model.selectedChapter();
    require(chapter.has_value(), "no chapter is open");
    model.renameChapter(*chapter, "The Key");
    // The chapter isn't selected again after the rename, so the title has to follow by itself.
    waitForTitle(window, QStringLiteral("The Key"), "the page title to follow the rename");
    if (model.alert()) throw SmokeFailure("an error while renaming: " + *model.alert());
    return true;
}

}  // namespace smoke
