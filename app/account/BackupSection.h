#pragma once
// The settings window's backup section: where the library's backups go, the
// automatic switch, a second folder, a backup on demand, the recent backups and a
// restore from one of them or from a library file, each restore asked first.

#include <QScrollArea>
#include <optional>

#include <quenbar/records.h>

class AlertPresenter;
class LibraryModel;
class QVBoxLayout;

class BackupSection : public QScrollArea {
    Q_OBJECT
public:
    BackupSection(LibraryModel& model, AlertPresenter& alerts, QWidget* parent = nullptr);

    const std::optional<quenbar::BackupPanel>& panel() const { return panel_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    // The account's library on this computer is restored only through the device library.
    bool isAccountLibrary() const;

    void load();
    void updateSettings(bool automatic, std::optional<std::string> alsoFolder);
    void makeBackup();
    // Asks first; a confirmed restore replaces the library through the model.
    void confirmRestore(const QString& path);

signals:
    void loaded();

private:
    void rebuild();
    void chooseAlsoFolder();
    void chooseRestoreFile();
    void openFolder();
    void setBusy(bool busy);

    LibraryModel& model_;
    AlertPresenter& alerts_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    std::optional<quenbar::BackupPanel> panel_;
    std::optional<QString> error_;
    bool busy_ = false;
};
