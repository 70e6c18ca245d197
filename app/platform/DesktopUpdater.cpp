/*
 * Carries an update from the feed to the install prefix in one chain: check fetches the feed,
 * feedArrived compares versions, download fetches the archive, archiveArrived verifies and stores
 * it, and installDownloaded unpacks it at quit. A check ends in finish, and canCheck_ is false
 * until then, so two checks do not overlap. It is false from construction as well, so nothing can
 * be asked for before the first check ends. A later check that fails leaves downloaded_ as it was.
 */
#include "platform/DesktopUpdater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include "platform/ModelHttp.h"
#include "platform/UpdateInstaller.h"

#ifndef QUENBAR_UPDATE_FEED
#error "QUENBAR_UPDATE_FEED names the update feed (blank for none); the build sets it"
#endif
#ifndef QUENBAR_APP_VERSION
#error "QUENBAR_APP_VERSION is the app's version; the build sets it"
#endif

namespace {

QPointer<DesktopUpdater>& standing() {
    static QPointer<DesktopUpdater> updater;
    return updater;
}

}  // namespace

DesktopUpdater& DesktopUpdater::shared() {
    if (standing()) return *standing();
    // Owned by the application, so it goes before the toolkit does.
    static DesktopUpdater* updater = new DesktopUpdater(defaultSetup(), QCoreApplication::instance());
    return *updater;
}

void DesktopUpdater::standIn(DesktopUpdater* updater) { standing() = updater; }

// Needs the application object, for its folder and arguments. A program in /opt/quenbar/bin gives
// the prefix /opt/quenbar.
DesktopUpdater::Setup DesktopUpdater::defaultSetup() {
    Setup setup;
    setup.feed = QStringLiteral(QUENBAR_UPDATE_FEED);
    setup.currentVersion = QStringLiteral(QUENBAR_APP_VERSION);
    // The program sits in <prefix>/bin.
    setup.installPrefix = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    setup.downloads =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/updates");
    setup.arguments = QCoreApplication::arguments();
    return setup;
}

DesktopUpdater::DesktopUpdater(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    // Decided once, here. An inactive updater is turned away by scheduleStart, so it gets no
    // client and no running timer, and canCheck_ stays false.
    const QFileInfo prefix(setup_.installPrefix);
    // A feed that is blank can never be checked, and a prefix the app cannot write
    // could never take the update.
    active_ = !setup_.feed.trimmed().isEmpty() && !setup_.arguments.contains(QStringLiteral("--smoke")) &&
              prefix.isDir() && prefix.isWritable();
    daily_.setInterval(dailyMs);
    connect(&daily_, &QTimer::timeout, this, [this] {
        // A turn that falls into a running check or download is dropped; the next comes a day
        // later.
        if (canCheck_) check();
    });
}

DesktopUpdater::~DesktopUpdater() = default;

void DesktopUpdater::scheduleStart() {
    if (!active_ || startScheduled_) return;
    startScheduled_ = true;
    // Runs once the event loop has taken over, after the window's first paint.
    QTimer::singleShot(0, this, &DesktopUpdater::start);
}

void DesktopUpdater::start() {
    http_ = new ModelHttp(this);
    started_ = true;
    daily_.start();
    check();
}

void DesktopUpdater::checkForUpdates() {
    if (!canCheck_ || !started_) return;
    // Shown only for a check that was asked for; the first and the daily ones keep the old state
    // until they finish.
    state_ = quenbar::UpdateState{quenbar::UpdateState::checking{}};
    emit stateChanged();
    check();
}

void DesktopUpdater::check() {
    setCanCheck(false);
    const QUrl feed(setup_.feed.trimmed(), QUrl::StrictMode);
    if (!updatefeed::fetchable(feed)) return finish(quenbar::UpdateState{quenbar::UpdateState::failed{}});
    ModelHttp::Request request;
    request.url = feed;
    request.limits.totalTimeoutMs = 60'000;
    request.limits.maxBodyBytes = updatefeed::kMaxBytes;
    http_->send(request, [this](const ModelHttp::Reply& reply) {
        if (reply.outcome != ModelHttp::Reply::Outcome::response || reply.status != 200)
            return finish(quenbar::UpdateState{quenbar::UpdateState::failed{}});
        feedArrived(reply.body);
    });
}

void DesktopUpdater::feedArrived(const QByteArray& body) {
    const updatefeed::Result feed = updatefeed::parse(body);
    if (!feed.ok) return finish(quenbar::UpdateState{quenbar::UpdateState::failed{}});
    const QVersionNumber current = QVersionNumber::fromString(setup_.currentVersion);
    // Versions compare number by number: with 1.9.0 running, 1.10.0 goes on to the download, while
    // 1.9.0 or 1.8.5 ends as up to date.
    if (!feed.newest || feed.newest->version <= current)
        return finish(quenbar::UpdateState{quenbar::UpdateState::upToDate{}});
    const updatefeed::Item& item = *feed.newest;
    // Already fetched on an earlier check or run.
    if (matches(archivePath(item.version), item)) {
        downloaded_ = archivePath(item.version);
        return finish(quenbar::UpdateState{quenbar::UpdateState::downloaded{item.version.toString().toStdString()}});
    }
    download(item);
}

void DesktopUpdater::download(const updatefeed::Item& item) {
    ModelHttp::Request request;
    request.url = item.archive;
    request.limits.totalTimeoutMs = 30 * 60'000;
    // One byte over the announced length is already wrong.
    request.limits.maxBodyBytes = item.length;
    // The item is captured by value, because the parsed feed it refers into is gone when the reply
    // comes.
    http_->send(request, [this, item](const ModelHttp::Reply& reply) {
        if (reply.outcome != ModelHttp::Reply::Outcome::response)
            return finish(quenbar::UpdateState{quenbar::UpdateState::failed{}});
        archiveArrived(item, reply.status, reply.body);
    });
}

void DesktopUpdater::archiveArrived(const updatefeed::Item& item, int status, const QByteArray& body) {
    const auto failed = [this] { finish(quenbar::UpdateState{quenbar::UpdateState::failed{}}); };
    if (status != 200 || !QDir().mkpath(setup_.downloads)) return failed();
    const QString target = archivePath(item.version);
    // Version 2.1.0 is written to quenbar-2.1.0.update.partial and takes its final name only once
    // the bytes on disk have been verified.
    const QString partial = target + QStringLiteral(".partial");
    {
        QFile out(partial);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body) != body.size() || !out.flush()) {
            out.remove();
            return failed();
        }
    }
    if (!matches(partial, item)) {
        QFile::remove(partial);
        return failed();
    }
    // QFile::rename does not overwrite, so a file already under the final name has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return failed();
    }
    downloaded_ = target;
    finish(quenbar::UpdateState{quenbar::UpdateState::downloaded{item.version.toString().toStdString()}});
}

bool DesktopUpdater::matches(const QString& path, const updatefeed::Item& item) const {
    QFile file(path);
    // Comparing the length first spares hashing a file of the wrong size; a missing file fails at
    // open at the latest. The digest is compared as 32 raw bytes, not as hex text.
    if (file.size() != item.length || !file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    return digest.addData(&file) && digest.result() == item.sha256;
}

QString DesktopUpdater::archivePath(const QVersionNumber& version) const {
    return QDir(setup_.downloads).filePath(QStringLiteral("quenbar-%1.update").arg(version.toString()));
}

void DesktopUpdater::finish(quenbar::UpdateState state) {
    // The state is announced while canCheck_ is still false, so a slot on stateChanged that calls
    // checkForUpdates directly gets nothing; a slot on canCheckChanged can start one.
    state_ = std::move(state);
    emit stateChanged();
    setCanCheck(true);
}

void DesktopUpdater::setCanCheck(bool value) {
    if (canCheck_ == value) return;
    canCheck_ = value;
    emit canCheckChanged();
}

bool DesktopUpdater::installDownloaded() {
    // Filled only by a check of this run, so an archive left on disk by an earlier run is not
    // installed until the feed has confirmed its length and digest again.
    if (downloaded_.isEmpty()) return false;
    const bool installed = updateinstaller::install(downloaded_, setup_.installPrefix);
    // A refused archive would be refused again at every quit.
    QFile::remove(downloaded_);
    downloaded_.clear();
    return installed;
}
