#pragma once
// Decides whether the app may quit: never while a backup is being restored, and
// only after asking when the open chapter's latest changes could not be saved.
// Every way out asks it: closing the main window, the Quit command and the
// session manager.

#include <QObject>
#include <QPointer>

#include "controls/AlertPresenter.h"

class LibraryModel;

class QuitDelegate : public QObject {
    Q_OBJECT
public:
    enum class Reply { terminateNow, cancel };

    explicit QuitDelegate(AlertPresenter& alerts, QObject* parent = nullptr);

    // The model in use; held weakly, as the account can switch libraries.
    LibraryModel* library() const { return library_; }
    void setLibrary(LibraryModel* library);

    // Without leave to ask (a session ending with no interaction allowed) unsaved
    // changes cancel the quit rather than go without a word.
    Reply applicationShouldTerminate(bool mayAsk = true);

    // The warning with its buttons: "Cancel" first, and the default.
    static Alert unsavedAlert();

private:
    AlertPresenter& alerts_;
    QPointer<LibraryModel> library_;
};
