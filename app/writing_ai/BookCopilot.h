#pragma once
// The book chat: the stored conversation of one book, a question field with the passage
// the writer attached, a few quick prompts while the conversation is empty, and one
// question at a time sent through the writing connection. The core builds each prompt
// and keeps the turns; the chat shows them again whenever it is shown.

#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <quenbar/records.h>

#include "writing_ai_service/CreditWritingOptions.h"
#include "writing_ai_service/WritingConfiguration.h"

class CreditWritingControls;
class LibraryModel;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class Spinner;
class StyledButton;

class BookCopilot : public QWidget {
    Q_OBJECT
public:
    static constexpr int longestQuestion = 4000;
    static constexpr int longestPassage = 1500;
    using QuickPrompt = std::pair<QString, QString>;  // label, question
    static std::vector<QuickPrompt> standardQuickPrompts();

    BookCopilot(LibraryModel& model, std::string bookId, QString selectedExcerpt, QWidget* parent = nullptr,
                std::vector<QuickPrompt> quickPrompts = standardQuickPrompts());
    ~BookCopilot() override;

    const std::string& bookId() const { return bookId_; }
    const std::vector<quenbar::CopilotTurn>& turns() const { return turns_; }
    const std::optional<QString>& pendingQuestion() const { return pendingQuestion_; }
    const QString& message() const { return message_; }
    const QString& selectedExcerpt() const { return selectedExcerpt_; }
    QString question() const;
    void setQuestion(const QString& text);
    bool running() const { return running_; }
    bool canAsk() const;

    void ask();
    void cancel();

signals:
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Asked {
        QString full;
        QString text;
        QString passage;
        std::optional<std::string> chapter;
        WritingConfiguration snapshot;
        std::optional<CreditWritingModel> creditModel;
        int attempt = 0;
    };
    void load();
    void send(const Asked& asked, const quenbar::WritingPrompt& prompt);
    void answered(const Asked& asked, const QString& answer);
    void failed(const Asked& asked, const QString& message);
    void finish(const Asked& asked);
    bool usesCredits() const;
    void showConversation();
    void refresh();
    void jumpToBottom();
    void fitQuestionField();

    LibraryModel& model_;
    std::string bookId_;
    QString selectedExcerpt_;
    std::vector<QuickPrompt> quickPrompts_;
    std::vector<quenbar::CopilotTurn> turns_;
    std::optional<QString> pendingQuestion_;
    QString message_;
    bool running_ = false;
    std::optional<QUuid> send_;
    // Raised by each question and each cancel, so a late answer finds it changed.
    int attempt_ = 0;
    bool loaded_ = false;

    QScrollArea* scroller_;
    QVBoxLayout* conversation_;
    QWidget* prompts_;
    StyledButton* setUp_;
    QWidget* passageRow_;
    QLabel* passageLabel_;
    CreditWritingControls* credits_;
    QPlainTextEdit* field_;
    Spinner* spinner_;
    StyledButton* cancel_;
    StyledButton* sendButton_;
    QLabel* messageLabel_;
};
