#pragma once
// The one-line warning over the book workspace while a cloud service refuses the saved
// key or none is saved. Closing it keeps it away until a request succeeds, a key is
// saved or the service changes.

#include <QWidget>

class QLabel;
class QToolButton;
class WritingConnection;

class KeyProblemBanner : public QWidget {
    Q_OBJECT
public:
    explicit KeyProblemBanner(WritingConnection& connection, QWidget* parent = nullptr);

    QString text() const;

private:
    void refresh();
    void restyle();

    WritingConnection& connection_;
    QLabel* label_;
    QToolButton* close_;
};
