// The first run's pages over an empty library, the library home's getting-started
// card opened with one step done, the settings window's sections and a help window.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "OneReplyServer.h"
#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "library/FeedbackSubmission.h"
#include "controls/DisclosureGroup.h"
#include "library_screens/LibraryView.h"
#include "platform/DesktopUpdater.h"
#include "platform/SecretStore.h"
#include "scenes.h"
#include "account/BackupSection.h"
#include "settings/DesktopHelp.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/FirstRunView.h"
#include "library_screens/GettingStartedCard.h"
#include "settings/SettingsView.h"
#include "settings/WritingProfileSheet.h"
#include "controls/AlertPresenter.h"
#include "shell/ContentView.h"

namespace {

// Finds a widget by its exact object name among the descendants of a view. It lets pending work
// finish first, so a page that was just changed has its new widgets, and passes over hidden ones
// that carry the same name. The visibility test is relative to the view, so it does not matter
// whether the window itself is on screen. The reference belongs to the view and should be used at
// once, not kept across a page change.
template <class T>
T& child(QWidget& view, const char* name) {
    settle();
    for (T* widget : view.findChildren<T*>(QString::fromLatin1(name)))
        if (widget->isVisibleTo(&view)) return *widget;
    throw SceneError(std::string("the first run shows no ") + name);
}

// The setup on a page in the main window, with the answers a new planner might give.
QWidget& firstRunAt(Backstage& stage, int page) {
    LibraryModel& model = stage.model();
    // The flag is set before the window is built, because the window is expected to have the setup
    // as its main content as soon as it is shown; the cast below fails otherwise.
    model.setNeedsFirstRun(true);
    auto& window = stage.make<ContentView>(model, stage.theme(), AlertPresenter::shared());
    stage.show(window, QSize{1240, 820});
    auto* shown = qobject_cast<FirstRunView*>(window.mainContent());
    if (!shown) throw SceneError("the main window shows no first run");
    FirstRunView& view = *shown;
    auto& writer = child<QComboBox>(view, "setup-Writer");
    // The choice is looked up by its stored value and not by its label, so rewording the label
    // does no harm. If the value is missing, findData gives -1 and the box ends up with nothing
    // selected.
    writer.setCurrentIndex(writer.findData(QStringLiteral("aspiring")));
    auto& process = child<QComboBox>(view, "setup-How you work");
    process.setCurrentIndex(process.findData(QStringLiteral("planner")));
    // Fills in a page and then leaves it, so the page that is finally shown keeps its untouched
    // fields. For page 2 the loop runs twice: step 0 presses Next, step 1 enters genres and word
    // goal and presses Next, and the support boxes on page 2 stay as they were. They are ticked on
    // the way to page 3 or 4. For page 0 the loop does not run at all.
    for (int step = 0; step < page; ++step) {
        if (step == 1) {
            child<QLineEdit>(view, "setup-Genres").setText(QStringLiteral("Fantasy, sea stories"));
            child<QLineEdit>(view, "setup-Daily word goal").setText(QStringLiteral("1,200"));
        }
        if (step == 2) {
            child<QCheckBox>(view, "setup-support-organize").setChecked(true);
            child<QCheckBox>(view, "setup-support-draft").setChecked(true);
        }
        child<QAbstractButton>(view, "setup-next").click();
    }
    settle();
    // A Next button that is disabled or refuses the answers leaves the setup on an earlier page
    // without any error of its own, so the page reached is compared with the page asked for.
    if (view.step() != page) throw SceneError("the first run did not reach its page");
    return window;
}

}  // namespace

QWidget& firstRunAboutYou(Backstage& stage) { return firstRunAt(stage, 0); }
QWidget& firstRunYourBook(Backstage& stage) { return firstRunAt(stage, 1); }
QWidget& firstRunWhatHelps(Backstage& stage) { return firstRunAt(stage, 2); }
QWidget& firstRunYourLibrary(Backstage& stage) { return firstRunAt(stage, 3); }
QWidget& firstRunReady(Backstage& stage) { return firstRunAt(stage, 4); }

QWidget& gettingStarted(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    model.library()->booksCreate({"The Salt Road", "en"});
    model.reloadBooks();
    auto& view = stage.make<LibraryView>(model);
    stage.show(view, QSize{1240, 820});
    auto* card = view.findChild<GettingStartedCard*>();
    if (!card) throw SceneError("the library home shows no getting-started card");
    // Waits for the card's data and for the group that holds the checklist. The next line uses the
    // group without a null check and relies on this wait.
    waitFor([&] { return card->card().has_value() && card->findChild<DisclosureGroup*>(); }, "the checklist");
    card->findChild<DisclosureGroup*>()->setExpanded(true);
    settle();
    return view;
}

namespace {

// Opens one section of the settings over a library with a single book. The section is chosen
// before the window is shown, and the two steps after it apply where they fit: the wait runs if
// the content is the backup section, and a group is opened if its heading matches.
QWidget& settingsOn(Backstage& stage, SettingsView::Section section) {
    LibraryModel& model = stage.model(true);
    model.createBook("The Salt Road", "en");
    auto& view = stage.make<SettingsView>(model, stage.theme(), AlertPresenter::shared(), std::function<void()>{});
    view.setSection(section);
    stage.show(view, QSize{720, 520});
    if (auto* backups = qobject_cast<BackupSection*>(view.content()))
        waitFor([&] { return backups->panel().has_value(); }, "the backup panel");
    // The group is recognised by its visible heading. If that text changes, nothing is opened and
    // no error is raised, so the picture would show the shortcuts folded.
    for (auto* group : view.findChildren<DisclosureGroup*>())
        if (group->heading()->text() == QStringLiteral("Keyboard shortcuts")) group->setExpanded(true);
    settle();
    return view;
}

}  // namespace

QWidget& settingsBackup(Backstage& stage) { return settingsOn(stage, SettingsView::Section::backup); }
QWidget& settingsAppearance(Backstage& stage) { return settingsOn(stage, SettingsView::Section::appearance); }
QWidget& settingsUpdates(Backstage& stage) { return settingsOn(stage, SettingsView::Section::updates); }
QWidget& settingsSupport(Backstage& stage) { return settingsOn(stage, SettingsView::Section::support); }

QWidget& settingsUpdatesPending(Backstage& stage) {
    // Version 0.2.0 was fetched on an earlier check; the feed still names it, so the
    // start-up check finds it waiting for the quit.
    const QByteArray archive("the 0.2.0 archive");
    // Opening a file for writing does not create its folder, so the downloads folder has to exist
    // before the archive is written.
    QDir().mkpath(stage.path("downloads"));
    QDir().mkpath(stage.path("prefix"));
    QFile file(stage.path("downloads/quenbar-0.2.0.update"));
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        throw SceneError("the downloaded update could not be written");
    // Closing writes out what is still buffered, so the updater later finds the whole archive on
    // disk.
    file.close();
    // The length and the checksum are computed from the same bytes that were written to disk, so
    // feed and file agree. The archive text has 17 characters and the feed says length 17;
    // changing the text keeps both values right without further edits.
    const QByteArray feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:update=\"https://quenbar.app/xmlns/update\"><channel>"
        "<item><title>Quenbar 0.2.0</title><update:version>0.2.0</update:version><enclosure "
        "url=\"https://quenbar.app/updates/quenbar-0.2.0.tar.gz\" length=\"" +
        QByteArray::number(archive.size()) + "\" type=\"application/gzip\"/><update:sha256>" +
        QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + "</update:sha256></item></channel></rss>";
    auto& server = stage.make<OneReplyServer>(feed);
    // The updater is pointed at the local feed and at folders inside the stage, so the check
    // neither leaves the machine nor touches a real installation.
    DesktopUpdater::Setup setup;
    setup.feed = QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.serverPort());
    setup.currentVersion = QString::fromStdString(quenbar::bindings::aboutInfo());
    setup.installPrefix = stage.path("prefix");
    setup.downloads = stage.path("downloads");
    auto& updater = stage.make<DesktopUpdater>(setup);
    DesktopUpdater::standIn(&updater);
    updater.scheduleStart();
    // Being able to check again means the start-up check is over, not that it found anything. The
    // state is therefore tested next, and anything but a finished download stops the scene.
    waitFor([&] { return updater.canCheck(); }, "the update check");
    if (!std::holds_alternative<quenbar::UpdateState::downloaded>(updater.state().value))
        throw SceneError("the update check found no pending update");
    return settingsOn(stage, SettingsView::Section::updates);
}

QWidget& helpFeatureGuide(Backstage& stage) {
    LibraryModel& model = stage.model();
    auto& help = stage.make<DesktopHelp>(quenbar::HelpItem{quenbar::HelpAction::featureGuide, "Feature guide", false},
                                         model, stage.theme(), std::function<void()>{});
    stage.show(help, QSize{480, 320});
    return help;
}

QWidget& settingsAccount(Backstage& stage) {
    // A session that nobody has signed in to yet, never asking a server.
    auto device = std::make_unique<LibraryModel>(stage.path("library.sqlite").toStdString(), stage.prefs(),
                                                 stage.path("backups").toStdString(), nullptr, nullptr);
    if (!device->library()) throw SceneError("the library did not open");
    device->createBook("The Salt Road", "en");
    const QUrl origin = AccountTransport::defaultOrigin();
    // The workspace takes over the library model, and device is null from here on. Later code has
    // to reach the library through activeLibrary.
    auto& account = stage.make<AccountWorkspace>(std::move(device), stage.prefs(), stage.path("library.sqlite").toStdString(),
                                                 new AccountTransport({origin, origin}), SecretStore::inMemory(), false);
    // Replaces the question whether the vault is locked with an immediate no, so the scene does
    // not wait on the desktop's key store.
    account.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    auto& view = stage.make<SettingsView>(account.activeLibrary(), stage.theme(), AlertPresenter::shared(),
                                          std::function<void()>{});
    view.setSection(SettingsView::Section::privacy);
    // Asking for a section does not prove that it was opened, so the view is asked which one it is
    // on before the picture is taken.
    if (view.section() != SettingsView::Section::privacy) throw SceneError("the settings offer no account section");
    stage.show(view, QSize{720, 520});
    return view;
}

QWidget& settingsPrivacy(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    model.createBook("The Salt Road", "en");
    // The profile and the brand are stored before the settings view is built, so the view finds
    // them when it first reads the library.
    model.library()->firstRunSaveProfile(quenbar::WriterType::aspiring, quenbar::WritingProcess::planner,
                                         {quenbar::SupportWanted::draft, quenbar::SupportWanted::organize}, 1500);
    model.library()->editorialReviewSetBrand("Harbour Editions");
    auto& view = stage.make<SettingsView>(model, stage.theme(), AlertPresenter::shared(), std::function<void()>{});
    view.setSection(SettingsView::Section::privacy);
    if (!qobject_cast<DesktopSettingsPane*>(view.content())) throw SceneError("the account section shows no settings pane");
    stage.show(view, QSize{720, 520});
    return view;
}

QWidget& writingProfile(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    model.library()->firstRunSaveProfile(quenbar::WriterType::aspiring, quenbar::WritingProcess::planner,
                                         {quenbar::SupportWanted::draft, quenbar::SupportWanted::organize}, 1500);
    auto& sheet = stage.make<WritingProfileSheet>(model.library(), model.library()->firstRunWritingProfile(),
                                                  std::function<void()>{});
    // The sheet keeps its own preferred size but is at least 400 wide. A hint of 360 by 500
    // becomes 400 by 500, and the 0 leaves the height to the hint.
    stage.show(sheet, sheet.sizeHint().expandedTo(QSize{400, 0}));
    return sheet;
}

QWidget& settingsFeedback(Backstage& stage) {
    LibraryModel& model = stage.model(true);
    model.createBook("The Salt Road", "en");
    auto& view = stage.make<SettingsView>(model, stage.theme(), AlertPresenter::shared(), std::function<void()>{});
    view.setSection(SettingsView::Section::support);
    stage.show(view, QSize{720, 520});
    auto* pane = qobject_cast<DesktopSettingsPane*>(view.content());
    if (!pane) throw SceneError("the support section shows no settings pane");
    child<QPlainTextEdit>(*pane, "settings-mail")
        .setPlainText(QStringLiteral("The outline board forgets the colours of my cards after a restart."));
    // Without a signed-in account the note is refused, and the line under the form says why.
    pane->sendFeedback();
    // Sending has ended once this is false, with success or refusal alike. Letting the layout
    // settle next matters for the scrolling: the outcome line makes the page longer, and the
    // scroll bar's maximum has to include it before the pane is moved to the bottom.
    waitFor([&] { return !pane->submission().sending(); }, "the feedback outcome");
    settle();
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    settle();
    return view;
}
