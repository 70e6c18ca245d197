#pragma once
// The File menu's restore: while the library model asks for it, a picker of one
// library file, then the question, then the restore through the model, which
// reports how it went in its alert.

#include <QObject>
#include <QWidget>
#include <QString>
#include <functional>

class AlertPresenter;
class LibraryModel;
class QWidget;

class RestorePickerPresenter : public QObject {
    Q_OBJECT
public:
    // Answers the picked file, or the empty text when the pick was cancelled.
    using FilePicker = std::function<QString(QWidget* window)>;

    RestorePickerPresenter(LibraryModel& model, AlertPresenter& alerts, QWidget* window, FilePicker picker = {});

private:
    void present();

    LibraryModel& model_;
    AlertPresenter& alerts_;
    QWidget* window_;
    FilePicker picker_;
    bool presenting_ = false;
};
