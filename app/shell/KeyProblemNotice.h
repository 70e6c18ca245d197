#pragma once
// The strip above the window's content while the chosen cloud service refuses its
// saved key, or none is saved: the problem, a way into the writing-AI settings, and
// "Dismiss", which keeps it away until a request succeeds, a key is saved or the
// service changes.

#include <QWidget>

class LibraryModel;
class QLabel;
class WritingConnection;

class KeyProblemNotice : public QWidget {
    Q_OBJECT
public:
    KeyProblemNotice(LibraryModel& model, WritingConnection& connection, QWidget* parent = nullptr);

    QString text() const;

private:
    void refresh();

    WritingConnection& connection_;
    QLabel* symbol_;
    QLabel* label_;
};
