#pragma once
// The window's account task: the saved session restored once, never prompting, then a
// sync every 30 seconds counted from the end of the last one, so a slow sync pushes the
// next one back.

#include <QObject>
#include <QTimer>

class AccountWorkspace;

class AccountTick : public QObject {
public:
    static constexpr int intervalMs = 30'000;

    explicit AccountTick(AccountWorkspace& account, QObject* parent = nullptr);

    void start();
    void stop();
    // The wait before the next sync; its timeout runs it.
    QTimer& timer() { return timer_; }

private:
    void sync();

    AccountWorkspace& account_;
    QTimer timer_;
    bool running_ = false;
};
