#pragma once
// The row under the chapter editor that says why the last AI proofreading failed and
// offers to try again.

#include <QWidget>

class QLabel;
class QPushButton;

class ProofreadingErrorRow : public QWidget {
    Q_OBJECT
public:
    explicit ProofreadingErrorRow(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* retryButton() const { return retry_; }

signals:
    void retry();

private:
    void restyle();

    QLabel* message_;
    QPushButton* retry_;
};
