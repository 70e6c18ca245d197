#pragma once
// The main window's root: picks what the window shows from the library model and
// hosts what the model raises instead of presenting it itself (the book and chapter
// dialogs and the application alert). Screens that are not part of the app yet are
// passed over: the next row of the choice applies.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "library/LibraryModel.h"
#include "navigation/WorkspaceHeader.h"

class AlertPresenter;
class DesktopHelp;
class BookFormSheet;
struct BookFormHost;
class QVBoxLayout;
class ScreenTourHost;
class Theme;
struct Alert;

class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int firstRunWidth = 520;

    ContentView(LibraryModel& model, Theme& theme, AlertPresenter& alerts, QWidget* parent = nullptr);

    LibraryModel& model() const { return model_; }
    QWidget* mainContent() const { return mainContent_; }
    // The library's header, or the selected book's.
    AppHeader* header() const { return header_; }
    WorkspaceHeader* workspaceHeader() const { return qobject_cast<WorkspaceHeader*>(header_.data()); }
    // The screen tour's offer and overlay.
    ScreenTourHost& tours() const { return *tours_; }

    // Whether the window header shows: not during first run nor while focus writing on the draft.
    bool showsChrome() const;

    bool isFullScreen() const { return fullScreen_; }
    void setFullScreen(bool fullScreen);

    // The texts of the book and chapter dialogs.
    static QString dialogTitle(const std::optional<LibraryModel::Dialog>& dialog);
    static QString dialogButtonLabel(const LibraryModel::Dialog& dialog);
    // The alert that stands for a dialog; the delete-book prompt comes from the book's settings.
    Alert dialogAlert(const LibraryModel::Dialog& dialog);

signals:
    void fullScreenChanged(bool fullScreen);

private:
    void showHeader();
    void showMainContent();
    // Shows what waits, one after another: the alerts in the order they were raised,
    // then the dialog. Raised while something shows, they wait for it to end.
    void presentWaiting();
    void presentDialog();
    void presentBookForm();
    void presentHelp();
    BookFormHost bookFormHost();

    LibraryModel& model_;
    Theme& theme_;
    AlertPresenter& alerts_;
    QVBoxLayout* column_;
    QPointer<AppHeader> header_;
    QString headerKey_;
    QPointer<QWidget> mainContent_;
    // What holds the content in the column: the content itself, or the first run's centred column.
    QPointer<QWidget> mainFrame_;
    QPointer<DesktopHelp> help_;
    QString mainKey_;
    QPointer<BookFormSheet> bookForm_;
    bool fullScreen_ = false;
    bool presenting_ = false;
    QStringList waitingAlerts_;
    bool dialogWaiting_ = false;
    ScreenTourHost* tours_ = nullptr;
};
