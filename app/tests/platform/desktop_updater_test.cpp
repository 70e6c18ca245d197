// The software updater against a feed served from 127.0.0.1: what a check finds and
// leaves on disk, when the updater stays off, the archive unpacked at quit, and the
// settings section and menu item that offer the check.
#include <QCryptographicHash>
#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

#include <map>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "platform/AppModule.h"
#include "library/LibraryModel.h"
#include "platform/DesktopUpdater.h"
#include "platform/UpdateInstaller.h"
#include "settings/DesktopSettingsPane.h"
#include "shell/AppMenus.h"
#include "shell/MainWindow.h"
#include "shell/QuenbarApp.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"

namespace {

// Builds a gzipped tar and an update feed in memory, serves both from a local server, and runs the
// updater, the installer, the menu and the settings pane against them. A test calls serve first,
// since the feed address needs the server's port, then builds an updater from setup and lets
// settled wait out the start-up check. Results are read as the status line, the files on disk and
// the number of requests the server counted. The tests share one temporary folder, so each takes
// its own name below it to keep its prefix and downloads apart.
struct Entry {
    enum class Kind { file, folder, symlink, hardlink };
    std::string path;
    // The bytes of a file, or the target of a symbolic or hard link; a folder leaves it unused.
    std::string content;
    Kind kind = Kind::file;
    // Octal permission bits. Entries that leave this out are not executable, which the install
    // test relies on for notes.txt.
    int mode = 0644;
};

// A tar archive of the entries, compressed as a real update would be.
std::string tarOf(const std::vector<Entry>& entries) {
    std::string out;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_gzip(writer);
    // The writer keeps a pointer to out and appends each compressed block to it, so out has to
    // outlive the writer. Returning the full size tells libarchive that the whole block was taken.
    archive_write_open(
        writer, &out, nullptr,
        [](archive*, void* data, const void* buffer, size_t size) -> la_ssize_t {
            static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
            return la_ssize_t(size);
        },
        nullptr);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_perm(entry, e.mode);
        switch (e.kind) {
            case Entry::Kind::file:
                archive_entry_set_filetype(entry, AE_IFREG);
                // A tar header carries the length of the body after it, so the size must be set
                // before the header is written.
                archive_entry_set_size(entry, la_int64_t(e.content.size()));
                break;
            case Entry::Kind::folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
            case Entry::Kind::symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.content.c_str());
                break;
            // A hard link is a regular file entry with a link target and no body of its own, so no
            // size is set and no data follows.
            case Entry::Kind::hardlink:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, e.content.c_str());
                break;
        }
        archive_write_header(writer, entry);
        if (e.kind == Entry::Kind::file) archive_write_data(writer, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    // Closing flushes the last compressed block and the end of the archive into out; before this
    // the string is incomplete.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// The share folders have no entries of their own, so an install into an empty prefix has to create
// them for notes.txt. The program is 0755 and the notes 0644, so a test can tell whether modes are
// carried over.
const std::vector<Entry> goodUpdate = {
    {"bin", "", Entry::Kind::folder, 0755},
    {"bin/quenbar", "new program", Entry::Kind::file, 0755},
    {"share/quenbar/notes.txt", "new notes"},
};

// The SHA-256 as 64 lower-case hex digits, the form the feed's digest element holds.
std::string hexDigest(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// The feed lists 0.0.9 before the version under test, so a check that stopped at the first item
// would find nothing newer than 0.1.0. The text in before lands between the XML declaration and
// the root element, where a doctype or a comment is allowed.
std::string feedOf(const std::string& version, const std::string& url, size_t length, const std::string& digest,
                   const std::string& before = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + before +
           "<rss version=\"2.0\" xmlns:update=\"https://quenbar.app/xmlns/update\"><channel><title>Quenbar</title>"
           "<item><title>Quenbar 0.0.9</title><update:version>0.0.9</update:version>"
           "<enclosure url=\"" + url + "\" length=\"1\" type=\"application/gzip\"/>"
           "<update:sha256>" + std::string(64, 'a') + "</update:sha256></item>"
           "<item><title>Quenbar " + version + "</title><update:version>" + version + "</update:version>"
           "<enclosure url=\"" + url + "\" length=\"" + std::to_string(length) + "\" type=\"application/gzip\"/>"
           "<update:sha256>" + digest + "</update:sha256></item></channel></rss>";
}

// Paths relative to the folder, sorted because directory order is not fixed. Hidden files count,
// so a leftover dot file shows up; folders do not, so an empty folder and a missing one both give
// an empty list.
QStringList filesIn(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// A file that cannot be opened reads as an empty string, so compare against text that is not
// empty.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// Lets an Entry travel through a test data column as a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

class DesktopUpdaterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Built once, so the length and digest in a feed describe the very bytes the server hands out.
    const std::string archive_ = tarOf(goodUpdate);

    // Gives each name its own prefix and downloads folder. Only the prefix is created here.
    // Version 0.1.0 sits between the feed's 0.0.9 and 0.2.0, so one item is older and one newer.
    DesktopUpdater::Setup setup(const QString& feed, const QString& name) const {
        DesktopUpdater::Setup s;
        s.feed = feed;
        s.currentVersion = QStringLiteral("0.1.0");
        s.installPrefix = dir_.filePath(name + "/prefix");
        s.downloads = dir_.filePath(name + "/downloads");
        QDir().mkpath(s.installPrefix);
        return s;
    }
    // Starts the updater and waits for the check that starting runs.
    static bool settled(DesktopUpdater& updater) {
        updater.scheduleStart();
        // canCheck stays false until the start-up check has ended, so it marks the end of that
        // check. After ten seconds the wait gives up and returns false, which callers must verify.
        return QTest::qWaitFor([&updater] { return updater.canCheck(); }, 10000);
    }
    // The wording comes from the core. The version passed here has to match the one in setup.
    static QString statusLine(const DesktopUpdater& updater) {
        return QString::fromStdString(quenbar::bindings::updateStatusLine("0.1.0", updater.state()));
    }
    // What each path answers; filled once the server's port is known.
    std::map<std::string, std::pair<int, std::string>> answers_;

    // Serves the feed the variant names, the update archive and a second feed that
    // only a followed redirect would reach.
    void serve(FakeHttpServer& server, const QString& variant) {
        // The handlers look up answers_ when a request arrives, not now, because the archive's
        // address is known only after the server has started. All three paths must therefore be
        // filled before a client connects; at throws for a path that is not.
        for (const char* path : {"/feed.xml", "/moved.xml", "/update.tar.gz"})
            server.get(path, [this, path](const httplib::Request&, httplib::Response& response) {
                const auto& [status, body] = answers_.at(path);
                response.status = status;
                // The target serves a good feed, so a client that followed the redirect would
                // succeed and be caught by the request count.
                if (status == 302) response.set_header("Location", "/moved.xml");
                response.set_content(body, "application/octet-stream");
            });
        server.start();
        const std::string url = server.origin() + "/update.tar.gz";
        // The default is a valid feed offering 0.2.0. The variants newer, missing and redirect
        // keep it; the others below change the feed or the archive in one respect.
        std::string feed = feedOf("0.2.0", url, archive_.size(), hexDigest(archive_));
        std::string served = archive_;
        if (variant == "same") feed = feedOf("0.1.0", url, archive_.size(), hexDigest(archive_));
        if (variant == "doctype")
            feed = feedOf("0.2.0", url, archive_.size(), hexDigest(archive_), "<!DOCTYPE rss [<!ENTITY v \"0.2.0\">]>");
        // 2 << 20 is 2,097,152 bytes of padding inside a comment. The XML stays well formed, so
        // size is all that sets this feed apart from the default.
        if (variant == "huge")
            feed = feedOf("0.2.0", url, archive_.size(), hexDigest(archive_), "<!--" + std::string(2 << 20, 'x') + "-->");
        if (variant == "badDigest") feed = feedOf("0.2.0", url, archive_.size(), std::string(64, '0'));
        // The feed still states the full length and digest while the body stops halfway.
        if (variant == "short") served = archive_.substr(0, archive_.size() / 2);
        // Eight extra bytes follow a complete archive, so the stated length is reached and then
        // passed.
        if (variant == "long") served = archive_ + "trailing";
        if (variant == "plainElsewhere")
            feed = feedOf("0.2.0", "http://updates.example.invalid/u.tar.gz", archive_.size(), hexDigest(archive_));
        // Cut in the middle, the feed leaves its root element unclosed.
        if (variant == "broken") feed = feed.substr(0, feed.size() / 2);
        answers_.clear();
        if (variant == "missing") answers_["/feed.xml"] = {404, ""};
        else if (variant == "redirect") answers_["/feed.xml"] = {302, ""};
        else answers_["/feed.xml"] = {200, feed};
        answers_["/moved.xml"] = {200, feed};
        answers_["/update.tar.gz"] = {200, served};
    }

private slots:
    void initTestCase() {
        // When this fails, Qt Test runs none of the tests, which all write below this folder.
        QVERIFY(dir_.isValid());
    }

    void aCheckReportsWhatItFoundAndKeepsOnlyAVerifiedArchive_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("kept");
        // Each failed check shows this same line, so the rows differ in their cause and not in
        // what the user reads.
        const QString failed = "Quenbar 0.1.0 \u00b7 couldn't check for updates";
        // The kept file takes its name from the feed's version, 0.2.0, not from the archive's name
        // in the address.
        QTest::newRow("newer") << "newer" << "Quenbar 0.1.0 \u00b7 0.2.0 installs when you quit"
                               << QStringList{"quenbar-0.2.0.update"};
        QTest::newRow("same version") << "same" << "Quenbar 0.1.0 \u00b7 up to date" << QStringList{};
        // The newer item is skipped rather than treated as an error, so the line says up to date
        // and not that the check failed.
        QTest::newRow("plain http elsewhere is passed over")
            << "plainElsewhere" << "Quenbar 0.1.0 \u00b7 up to date" << QStringList{};
        QTest::newRow("404") << "missing" << failed << QStringList{};
        QTest::newRow("redirect") << "redirect" << failed << QStringList{};
        QTest::newRow("doctype") << "doctype" << failed << QStringList{};
        QTest::newRow("2 MB") << "huge" << failed << QStringList{};
        QTest::newRow("broken xml") << "broken" << failed << QStringList{};
        QTest::newRow("bad digest") << "badDigest" << failed << QStringList{};
        QTest::newRow("shorter than its length") << "short" << failed << QStringList{};
        QTest::newRow("longer than its length") << "long" << failed << QStringList{};
    }
    void aCheckReportsWhatItFoundAndKeepsOnlyAVerifiedArchive() {
        QFETCH(QString, variant);
        QFETCH(QString, line);
        QFETCH(QStringList, kept);
        FakeHttpServer server;
        serve(server, variant);
        // The row's tag names the folder, so an archive kept by one row cannot show up in the
        // next.
        const QString name = QTest::currentDataTag();
        DesktopUpdater updater(setup(QString::fromStdString(server.origin() + "/feed.xml"), name));
        QVERIFY(updater.isActive());
        QVERIFY(settled(updater));
        QCOMPARE(statusLine(updater), line);
        // The whole downloads folder is compared, so a partial file left by a failed download
        // would fail the row too.
        QCOMPARE(filesIn(dir_.filePath(name + "/downloads")), kept);
        QCOMPARE(server.count("/moved.xml"), 0);
    }

    void theUpdaterStaysOffWithoutAFeedInTheSelfCheckOrAnUnwritablePrefix_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("prefixExists");
        QTest::newRow("no feed") << "" << QStringList{"quenbar"} << true;
        QTest::newRow("blank feed") << " \t " << QStringList{"quenbar"} << true;
        // FEED is a placeholder: the rows are made before the server has a port, and the test
        // swaps in the real address. This row and the next have a working feed, so something else
        // must keep the updater off.
        QTest::newRow("self check") << "FEED" << QStringList{"quenbar", "--smoke"} << true;
        QTest::newRow("no prefix to write") << "FEED" << QStringList{"quenbar"} << false;
    }
    void theUpdaterStaysOffWithoutAFeedInTheSelfCheckOrAnUnwritablePrefix() {
        QFETCH(QString, feed);
        QFETCH(QStringList, arguments);
        QFETCH(bool, prefixExists);
        FakeHttpServer server;
        serve(server, "newer");
        DesktopUpdater::Setup s = setup(feed.replace("FEED", QString::fromStdString(server.origin() + "/feed.xml")),
                                        QStringLiteral("off-") + QTest::currentDataTag());
        s.arguments = arguments;
        // setup has created the prefix itself, so the row points at a child that does not exist.
        if (!prefixExists) s.installPrefix += "/missing";
        DesktopUpdater updater(s);
        QVERIFY(!updater.isActive());
        // Both ways of starting a check are tried, and the wait gives a wrongly sent request time
        // to reach the server before the count is read.
        updater.scheduleStart();
        updater.checkForUpdates();
        QTest::qWait(200);
        QVERIFY(!updater.canCheck());
        QVERIFY(std::holds_alternative<quenbar::UpdateState::unknown>(updater.state().value));
        QCOMPARE(server.count("/feed.xml"), 0);
    }

    void onlyARequestedCheckPassesThroughChecking() {
        FakeHttpServer server;
        serve(server, "same");
        DesktopUpdater updater(setup(QString::fromStdString(server.origin() + "/feed.xml"), "requested"));
        // Not started yet: nothing to ask.
        updater.checkForUpdates();
        QVERIFY(std::holds_alternative<quenbar::UpdateState::unknown>(updater.state().value));
        // The spy starts after the ignored request above, so it counts the start-up check alone.
        QSignalSpy changes(&updater, &DesktopUpdater::stateChanged);
        QVERIFY(settled(updater));
        // One change means the start-up check went straight from unknown to its result, without
        // reporting that it was checking.
        QCOMPARE(changes.count(), 1);
        updater.scheduleStart();  // a second schedule starts nothing more
        updater.checkForUpdates();
        // Read before any event is processed, so the state has to change inside checkForUpdates
        // itself.
        QCOMPARE(statusLine(updater), "Quenbar 0.1.0 \u00b7 checking for updates\u2026");
        QVERIFY(!updater.canCheck());
        updater.checkForUpdates();  // ignored while one runs
        QTRY_VERIFY(updater.canCheck());
        QCOMPARE(statusLine(updater), "Quenbar 0.1.0 \u00b7 up to date");
        // One fetch at start-up and one on request; the second schedule and the overlapping
        // request added none.
        QCOMPARE(server.count("/feed.xml"), 2);
    }

    void theDownloadIsInstalledAtQuitAndRemoved() {
        FakeHttpServer server;
        serve(server, "newer");
        const DesktopUpdater::Setup s = setup(QString::fromStdString(server.origin() + "/feed.xml"), "quit");
        // An older file already in place shows that installing replaces files as well as adding
        // them.
        QFile old(s.installPrefix + "/share/quenbar/notes.txt");
        QVERIFY(QDir().mkpath(s.installPrefix + "/share/quenbar") && old.open(QIODevice::WriteOnly));
        old.write("old notes");
        old.close();
        DesktopUpdater updater(s);
        QVERIFY(settled(updater));
        QVERIFY(std::holds_alternative<quenbar::UpdateState::downloaded>(updater.state().value));
        QVERIFY(updater.installDownloaded());
        // An exact list, so a temporary file left in the prefix would fail it.
        QCOMPARE(filesIn(s.installPrefix), (QStringList{"bin/quenbar", "share/quenbar/notes.txt"}));
        QCOMPARE(read(s.installPrefix + "/bin/quenbar"), "new program");
        QCOMPARE(read(s.installPrefix + "/share/quenbar/notes.txt"), "new notes");
        // The modes stored in the archive, 0755 and 0644, have to survive unpacking.
        QVERIFY(QFileInfo(s.installPrefix + "/bin/quenbar").isExecutable());
        QVERIFY(!QFileInfo(s.installPrefix + "/share/quenbar/notes.txt").isExecutable());
        QCOMPARE(filesIn(s.downloads), QStringList{});
        // Nothing is left to install at a second quit.
        QVERIFY(!updater.installDownloaded());
    }

    void theAppStartsTheUpdaterWithItsWindowAndInstallsOnceTheWindowHasClosed() {
        // Set before the app is built so that its library, backups and settings land in the
        // temporary folder. The variables stay set for the tests that follow.
        qputenv("QUENBAR_LIBRARY", dir_.filePath("app/library.sqlite").toUtf8());
        qputenv("QUENBAR_BACKUPS", dir_.filePath("app/backups").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath("app/config").toUtf8());
        FakeHttpServer server;
        serve(server, "newer");
        const DesktopUpdater::Setup s = setup(QString::fromStdString(server.origin() + "/feed.xml"), "app");
        DesktopUpdater updater(s);
        DesktopUpdater::standIn(&updater);
        QuenbarApp app;
        // Building the app must not start a check; showing the window does.
        QCOMPARE(server.count("/feed.xml"), 0);
        app.showMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<quenbar::UpdateState::downloaded>(updater.state().value), 10000);
        // The update is downloaded but nothing may reach the prefix while the window is open.
        QCOMPARE(filesIn(s.installPrefix), QStringList{});
        QVERIFY(app.mainWindow().close());
        QCOMPARE(filesIn(s.installPrefix), (QStringList{"bin/quenbar", "share/quenbar/notes.txt"}));
    }

    void anArchiveWithAnUnsafeEntryInstallsNothing_data() {
        QTest::addColumn<Entry>("bad");
        QTest::newRow("parent step") << Entry{"../outside.txt", "x"};
        // Starts in an ordinary folder, yet resolves to ../outside.txt, so looking only at the
        // start of the path would miss it.
        QTest::newRow("parent step inside") << Entry{"share/../../outside.txt", "x"};
        // Points into the test's own folder, so an unpacker that honoured the path would leave a
        // file where the last check looks.
        QTest::newRow("absolute path") << Entry{QDir::cleanPath(dir_.filePath("outside.txt")).toStdString(), "x"};
        QTest::newRow("symbolic link") << Entry{"bin/link", "/etc/passwd", Entry::Kind::symlink};
        // The target lies inside the prefix and is a real entry, and the link is still refused.
        QTest::newRow("hard link") << Entry{"bin/hard", "bin/quenbar", Entry::Kind::hardlink};
    }
    void anArchiveWithAnUnsafeEntryInstallsNothing() {
        QFETCH(Entry, bad);
        const QString root = dir_.filePath(QStringLiteral("unsafe-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(root + "/prefix"));
        std::vector<Entry> entries = goodUpdate;
        // The bad entry comes last, after valid ones. An installer that wrote files as it read
        // them would leave bin/quenbar behind, so the empty prefix checked below shows that one
        // bad entry stops the whole update.
        entries.push_back(bad);
        QFile archive(root + "/update.tar.gz");
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(QByteArray::fromStdString(tarOf(entries)));
        archive.close();
        QVERIFY(!updateinstaller::install(archive.fileName(), root + "/prefix"));
        QCOMPARE(filesIn(root + "/prefix"), QStringList{});
        // The parent steps would land beside the prefix, the absolute path one folder higher, so
        // both places are checked.
        QVERIFY(!QFile::exists(root + "/outside.txt"));
        QVERIFY(!QFile::exists(dir_.filePath("outside.txt")));
    }

    void withoutItsUnpackerAnUpdateInstallsNothing() {
        const QString root = dir_.filePath("no-unpacker");
        QVERIFY(QDir().mkpath(root + "/prefix"));
        QFile archive(root + "/update.tar.gz");
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(QByteArray::fromStdString(tarOf(goodUpdate)));
        archive.close();
        // Makes the module count as missing until it is called again with null.
        app_module::treatAsMissingForTesting("archive");
        QVERIFY(!updateinstaller::install(archive.fileName(), root + "/prefix"));
        app_module::treatAsMissingForTesting(nullptr);
        QCOMPARE(filesIn(root + "/prefix"), QStringList{});
        // The same archive now installs, so the refusal came from the missing module and not from
        // the file.
        QVERIFY(updateinstaller::install(archive.fileName(), root + "/prefix"));
        QCOMPARE(filesIn(root + "/prefix"), (QStringList{"bin/quenbar", "share/quenbar/notes.txt"}));
    }

    void withTheBuildsBlankFeedNeitherTheSectionNorTheMenuOffersACheck() {
        ThemeFixture fixture;
        AccountWorkspace account(std::make_unique<LibraryModel>(fixture.dir.filePath("library.sqlite").toStdString(),
                                                                fixture.prefs, std::nullopt, nullptr, nullptr));
        // The test depends on how the program was built, so it is skipped when a feed is named.
        // Spaces alone count as no feed.
        if (!DesktopUpdater::defaultSetup().feed.trimmed().isEmpty()) QSKIP("this build names an update feed");
        QVERIFY(!DesktopUpdater::shared().isActive());
        QMainWindow window;
        AppMenus menus(window, account, fixture.theme);
        QVERIFY(!menus.appMenu()->findChild<QAction*>("menu-check-updates"));
        DesktopSettingsPane pane("Updates and shortcuts", account.activeLibrary(), fixture.theme, {});
        pane.show();
        QCoreApplication::processEvents();
        QVERIFY(!pane.findChild<QLabel*>("settings-update-status"));
        QVERIFY(!pane.findChild<QAbstractButton*>("settings-update-check"));
    }

    void theSettingsSectionAndTheMenuOfferTheCheckWhileActive() {
        FakeHttpServer server;
        serve(server, "newer");
        DesktopUpdater updater(setup(QString::fromStdString(server.origin() + "/feed.xml"), "shared"));
        DesktopUpdater::standIn(&updater);
        ThemeFixture fixture;
        AccountWorkspace account(std::make_unique<LibraryModel>(fixture.dir.filePath("library.sqlite").toStdString(),
                                                                fixture.prefs, std::nullopt, nullptr, nullptr));
        QMainWindow window;
        AppMenus menus(window, account, fixture.theme);
        QAction* item = menus.appMenu()->findChild<QAction*>("menu-check-updates");
        QVERIFY(item);
        QCOMPARE(item->text(), "Check for Updates\u2026");
        QCOMPARE(menus.appMenu()->actions().indexOf(item), 2);  // after About and the account item
        // Offered but disabled, because no check has run yet.
        QVERIFY(!item->isEnabled());

        DesktopSettingsPane pane("Updates and shortcuts", account.activeLibrary(), fixture.theme, {});
        pane.show();
        QCoreApplication::processEvents();
        auto* status = pane.findChild<QLabel*>("settings-update-status");
        auto* check = pane.findChild<QAbstractButton*>("settings-update-check");
        QVERIFY(status && check);
        // The pane shows the program's own version, not the 0.1.0 from setup, so statusLine cannot
        // give the expected text here.
        const QString version = QString::fromStdString(quenbar::bindings::aboutInfo());
        QCOMPARE(status->text(), "Quenbar " + version);
        QVERIFY(!check->isEnabled());

        updater.scheduleStart();
        QTRY_VERIFY_WITH_TIMEOUT(item->isEnabled(), 10000);
        // Not waited for: the button, the label and the menu item must all follow the same state
        // change.
        QVERIFY(check->isEnabled());
        QCOMPARE(status->text(), "Quenbar " + version + " \u00b7 0.2.0 installs when you quit");
        check->click();
        QCOMPARE(status->text(), "Quenbar " + version + " \u00b7 checking for updates\u2026");
        QVERIFY(!check->isEnabled() && !item->isEnabled());
        // Waits for the requested check to end before the pane, updater and server are destroyed.
        QTRY_VERIFY(check->isEnabled());
    }
};

QTEST_MAIN(DesktopUpdaterTest)
#include "desktop_updater_test.moc"
