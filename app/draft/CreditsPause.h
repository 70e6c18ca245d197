#pragma once
// Whether the editor's AI help is paused because the account's credits are used up:
// only for the account-credits service, ready, with an AI feature in use, while the
// open library is the account's own and the account says its credits are gone.

#include <QObject>

class LibraryModel;

class CreditsPause : public QObject {
    Q_OBJECT
public:
    explicit CreditsPause(LibraryModel& model, QObject* parent = nullptr);

    bool aiPaused() const { return paused_; }

signals:
    void changed();

private:
    bool compute() const;
    void update();

    LibraryModel& model_;
    bool paused_ = false;
};
