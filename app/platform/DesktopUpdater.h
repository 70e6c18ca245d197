#pragma once
// The one software updater of the process. Once started it checks the update feed,
// then daily and whenever the writer asks; a newer version is downloaded beside the
// app's data and installed over the install prefix when the app quits.
// It stays inactive without a feed, in the self check, or when it could not write
// the install prefix anyway.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <quenbar/records.h>

#include "platform/UpdateFeed.h"

class ModelHttp;

class DesktopUpdater : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString feed;            // the build's feed address; blank: no updates
        QString currentVersion;  // the running version
        QString installPrefix;   // what the archive unpacks over
        QString downloads;       // where downloads wait for the quit
        QStringList arguments;   // the process arguments
    };

    // Created on first use, with the build's feed and the app's own prefix.
    static DesktopUpdater& shared();
    static Setup defaultSetup();
    // While `updater` lives, `shared` returns it: the tests and the screenshots show
    // the screens over an updater of their own feed.
    static void standIn(DesktopUpdater* updater);

    explicit DesktopUpdater(Setup setup, QObject* parent = nullptr);
    ~DesktopUpdater() override;

    bool isActive() const { return active_; }
    bool canCheck() const { return canCheck_; }
    const quenbar::UpdateState& state() const { return state_; }

    // Starts the updater once the event loop first waits; later calls do nothing.
    void scheduleStart();
    // A check the writer asked for; nothing while another is running.
    void checkForUpdates();
    // At quit: unpacks the downloaded update, if any, and removes the download.
    // True when an update was installed.
    bool installDownloaded();

    static constexpr int dailyMs = 24 * 60 * 60 * 1000;

signals:
    void stateChanged();
    void canCheckChanged();

private:
    void start();
    void check();
    void feedArrived(const QByteArray& body);
    void download(const updatefeed::Item& item);
    void archiveArrived(const updatefeed::Item& item, int status, const QByteArray& body);
    void finish(quenbar::UpdateState state);
    void setCanCheck(bool value);
    QString archivePath(const QVersionNumber& version) const;
    bool matches(const QString& path, const updatefeed::Item& item) const;

    Setup setup_;
    bool active_ = false;
    bool startScheduled_ = false;
    bool started_ = false;
    bool canCheck_ = false;
    quenbar::UpdateState state_{quenbar::UpdateState::unknown{}};
    QString downloaded_;  // the verified archive waiting for the quit
    ModelHttp* http_ = nullptr;
    QTimer daily_;
};
