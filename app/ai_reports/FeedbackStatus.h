#pragma once
// The one line under a feedback form: "Feedback sent. Thank you!" once sent, else the
// last failure's text, else nothing.

#include <QWidget>

class FeedbackSubmission;
class QLabel;

class FeedbackStatus : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackStatus(FeedbackSubmission& submission, QWidget* parent = nullptr);

    QString text() const;

private:
    void refresh();
    void restyle();

    FeedbackSubmission& submission_;
    QLabel* symbol_;
    QLabel* label_;
};
