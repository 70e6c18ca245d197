#pragma once
// One bubble of the book chat: a question as plain text on the soft accent, or an answer
// with its inline Markdown rendered on the raised surface. A link in an answer opens
// only when it is a web or mail address.

#include <QFrame>
#include <QString>

class QLabel;

class CopilotBubble : public QFrame {
    Q_OBJECT
public:
    enum class Kind { question, answer };

    CopilotBubble(Kind kind, const QString& text, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QLabel* label() const { return label_; }
    // The answer's HTML as the label shows it: Markdown read with raw HTML left as text.
    static QString answerHtml(const QString& markdown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QLabel* label_;
};
