#pragma once
// The account session's half that names the library in use: for now always the
// library on this computer, which the workspace owns.

#include <QObject>
#include <memory>

class LibraryModel;

class AccountWorkspace : public QObject {
    Q_OBJECT
public:
    explicit AccountWorkspace(std::unique_ptr<LibraryModel> deviceLibrary, QObject* parent = nullptr);
    ~AccountWorkspace() override;

    // The model every window, menu and task reads at the moment it needs one.
    LibraryModel& activeLibrary() const;

signals:
    // The active model became another object.
    void activeLibraryChanged();

private:
    std::unique_ptr<LibraryModel> deviceLibrary_;
};
