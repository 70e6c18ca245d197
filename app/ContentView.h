#pragma once
// The main window's root: picks what the window shows from the library model and
// hosts what the model raises instead of presenting it itself (the book and chapter
// dialogs and the application alert).

#include <QPointer>
#include <QWidget>

#include "LibraryModel.h"

class AlertPresenter;
class QVBoxLayout;
struct Alert;

class ContentView : public QWidget {
    Q_OBJECT
public:
    ContentView(LibraryModel& model, AlertPresenter& alerts, QWidget* parent = nullptr);

    LibraryModel& model() const { return model_; }
    QWidget* mainContent() const { return mainContent_; }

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
    void showMainContent();
    void presentAlert();
    void presentDialog();

    LibraryModel& model_;
    AlertPresenter& alerts_;
    QVBoxLayout* column_;
    QPointer<QWidget> mainContent_;
    bool fullScreen_ = false;
    bool presenting_ = false;
};
