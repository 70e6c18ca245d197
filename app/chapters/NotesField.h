#pragma once
// A multi-line note field on a rounded surface, with its placeholder drawn
// while it is empty.

#include <QFrame>
#include <QString>

class QPlainTextEdit;

class NotesField : public QFrame {
    Q_OBJECT
public:
    NotesField(const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    // Shows a text from the model; an equal text leaves the caret where it is.
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return editor_; }

signals:
    void edited(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPlainTextEdit* editor_;
    bool showing_ = false;
};
