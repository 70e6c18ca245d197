// The account's book sections and a book beyond the plan, over a throwaway account
// service on 127.0.0.1: one project read-only under a plan of two, one editable, an
// account draft, and two books on this computer to copy.

#include <QDir>
#include <QVBoxLayout>

#include "Backstage.h"
#include "account/AccountBookLists.h"
#include "account_service/AccountKeychain.h"
#include "account/AccountReadOnlyBook.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/fake_account_server.h"
#include "platform/SecretStore.h"
#include "scenes.h"

namespace {

// Signs an account workspace in to a fake service running in this process and pictures what it
// holds after the service's limits have tightened. Both scenes start from booksStage, which signs
// in, makes books on the account and on the computer, and syncs twice with the limits changed in
// between. One scene then lists the books, the other opens the one made read-only, found again by
// the id in tide. The members go in reverse order, so the workspace is gone before the preferences
// it refers to and the server it talks to.
struct BooksStage {
    FakeAccountServer server;
    std::unique_ptr<QSettings> prefs;
    std::unique_ptr<AccountWorkspace> workspace;
    std::string tide;
};

// Turns the callback of syncNow into a blocking call: waitFor runs the event loop until the
// callback sets the flag, or throws a SceneError after its default 30 seconds.
void sync(AccountWorkspace& ws) {
    bool done = false;
    ws.syncNow([&] { done = true; });
    waitFor([&] { return done; }, "the sync");
}

// The id comes from looking the title up in the model's list, and the first match wins, so a title
// may be used only once per model.
std::string created(LibraryModel& model, const std::string& title) {
    model.createBook(title, "en");
    for (const auto& book : model.books())
        if (book.title == title) return book.id;
    throw SceneError("the book " + title + " was not made");
}

BooksStage& booksStage(Backstage& stage) {
    auto& books = stage.make<BooksStage>();
    books.server.approveAtPoll = 1;
    books.server.start();
    // SQLite does not create missing folders, so the folder has to exist before the library in it
    // is opened.
    QDir().mkpath(stage.path("computer"));
    books.prefs = std::make_unique<QSettings>(stage.path("computer/prefs.ini"), QSettings::IniFormat);
    const std::string library = stage.path("computer/library.sqlite").toStdString();
    auto device = std::make_unique<LibraryModel>(library, *books.prefs, stage.path("computer/Backups").toStdString(),
                                                 nullptr, nullptr);
    const QUrl origin(QString::fromStdString(books.server.origin()));
    books.workspace = std::make_unique<AccountWorkspace>(std::move(device), *books.prefs, library,
                                                         new AccountTransport({origin, origin}), SecretStore::inMemory(),
                                                         false);
    AccountWorkspace& ws = *books.workspace;
    // The probe answers false at once, so the sign-in does not depend on the desktop the tool runs
    // on.
    ws.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    ws.beginSignIn([](const QUrl&) { return true; });
    waitFor([&] { return !ws.signingIn(); }, "the sign-in");
    // signingIn turns false after a failure too; the missing cloud model tells the two apart.
    if (!ws.cloud()) throw SceneError("the sign-in failed");

    LibraryModel& cloud = *ws.cloud();
    books.tide = created(cloud, "The Tide Between Islands");
    const auto chapter = cloud.library()->libraryAddChapter(books.tide, "Landfall", std::nullopt);
    cloud.library()->librarySaveDocument(
        chapter.id, quenbar::bindings::documentFromHtml(
                        "<p>The tide came in over the stones while the lamps were still lit along the quay.</p>"
                        "<p>Mara counted the boats twice and found one missing.</p>"));
    created(cloud, "Lantern Season");
    // The first sync sends two books while both may still be written. The third is made after it,
    // so under the limit of two set below it is one too many (2 + 1 = 3) and stays a draft.
    sync(ws);
    created(cloud, "Notes for a Winter Book");
    {
        // The server is already running, so its fields change under its mutex. The block ends
        // before the next sync, so the lock is not held while requests are answered.
        std::lock_guard lock(books.server.mutex);
        books.server.projectLimit = 2;
        books.server.books[books.tide].writable = false;
    }
    sync(ws);
    created(ws.device(), "Harbour Lights");
    created(ws.device(), "Salt Roads");
    // Making a book selects it, so the selection is cleared to leave neither local book open.
    ws.device().selectBook(std::nullopt);
    return books;
}

}  // namespace

QWidget& accountBookLists(Backstage& stage) {
    BooksStage& books = booksStage(stage);
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    // The lists belong to the window, which the stage keeps after the books and so destroys before
    // the workspace they refer to.
    auto* lists = new AccountBookLists(*books.workspace, {}, &window);
    lists->refresh();
    column->addWidget(lists);
    column->addStretch(1);
    stage.show(window, QSize{560, 640});
    return window;
}

QWidget& accountReadOnlyBook(Backstage& stage) {
    BooksStage& books = booksStage(stage);
    LibraryModel& cloud = *books.workspace->cloud();
    std::optional<quenbar::ProjectSummary> book;
    for (const auto& candidate : cloud.books())
        if (candidate.id == books.tide) book = candidate;
    if (!book) throw SceneError("the read-only book is missing");
    auto& dialog = stage.make<AccountReadOnlyBook>(*book, cloud.library(), cloud);
    // Waiting for either outcome reports a failed read at once instead of letting it run into the
    // timeout.
    waitFor([&] { return dialog.manuscript() || dialog.problem(); }, "the read-through");
    if (dialog.problem()) throw SceneError("the read-through failed: " + dialog.problem()->toStdString());
    stage.show(dialog, QSize{760, 520});
    return dialog;
}
