#pragma once
// The sheet that asks the writer's model to rewrite a selected passage in one of four
// ways, shows the suggestion below the passage and puts it in place of the selection.

#include <QUuid>
#include <optional>

#include "controls/Sheet.h"
#include "writing_ai/SelectedPassage.h"

class CreditWritingControls;
class LibraryModel;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QShortcut;
class Segmented;
class Spinner;
class StyledButton;

class RewritePassage : public Sheet {
    Q_OBJECT
public:
    RewritePassage(const SelectedPassage& passage, LibraryModel& model, QWidget* parent = nullptr);
    ~RewritePassage() override;

    const QString& reply() const { return reply_; }
    const QString& message() const { return message_; }
    bool running() const { return running_.has_value(); }
    const QString& intent() const { return intent_; }

    void setIntent(const QString& intent);
    void setInstruction(const QString& instruction);
    void suggest();
    void cancel();
    // Replaces the selection and closes; stays open with the reason when it cannot.
    void replaceSelection();

signals:
    void stateChanged();

private:
    void refresh();
    bool creditMode() const;
    bool creditsAllowRequest() const;
    void finish(const std::optional<QString>& reply, const std::optional<QString>& failure);

    SelectedPassage passage_;
    LibraryModel& model_;
    QString intent_ = QStringLiteral("shorter");
    QString instruction_;
    QString reply_;
    QString message_;
    // The running request: its id on the connection, or none before the send goes out.
    struct Running {
        int serial = 0;
        std::optional<QUuid> send;
    };
    std::optional<Running> running_;
    int serial_ = 0;

    Segmented* picker_;
    QPlainTextEdit* instructionField_;
    QLabel* messageLabel_;
    QLabel* replyHeading_;
    QLabel* replyLabel_;
    QScrollArea* replyBox_;
    Spinner* spinner_;
    SheetButton* close_;
    SheetButton* cancel_ = nullptr;
    SheetButton* request_ = nullptr;
    SheetButton* replace_ = nullptr;
    CreditWritingControls* credits_ = nullptr;
    StyledButton* setUp_ = nullptr;
    QShortcut* returnKey_ = nullptr;
};
