#pragma once
// Turns SIGTERM and SIGINT into a signal on the main thread, so the app can write
// what is pending before it ends. The handler only writes one byte to a socket pair;
// everything else happens in the event loop.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per process: it owns the handlers of both signals.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    QSocketNotifier* notifier_ = nullptr;
};
