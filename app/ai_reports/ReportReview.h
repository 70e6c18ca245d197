#pragma once
// The card above a saved report result: what went into it (chapters, how much of each,
// from what source), whether the draft changed since, the excerpt that was sent for a
// chapter, and "Was this useful?". A rating goes to the account service with an
// optional reason; no manuscript text is part of it.

#include <QString>
#include <QWidget>
#include <optional>

#include <quenbar/records.h>

class FeedbackSubmission;
class LibraryModel;
class QComboBox;
class QLabel;
class QVBoxLayout;
class StyledButton;

class ReportReview : public QWidget {
    Q_OBJECT
public:
    ReportReview(LibraryModel& model, QString screenID, std::optional<quenbar::ReportInput> input,
                 std::optional<quenbar::ManuscriptAiRequest> request, bool feedback, QWidget* parent = nullptr);

    const std::optional<bool>& helpful() const { return helpful_; }
    void setHelpful(bool helpful);
    int reason() const { return reason_; }
    void setReason(int reason);
    void sendFeedback();
    FeedbackSubmission& submission() const { return *submission_; }
    // The request the report would send now; the input facts follow it.
    void setRequest(std::optional<quenbar::ManuscriptAiRequest> request);

    StyledButton* usefulButton() const { return useful_; }
    StyledButton* notUsefulButton() const { return notUseful_; }
    StyledButton* sendButton() const { return send_; }
    QComboBox* reasonPicker() const { return reasonPicker_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildInputFacts();
    QWidget* chapterRow(const quenbar::ReportChapterInput& chapter, QWidget* parent) const;
    void buildRating();
    void refresh();

    LibraryModel& model_;
    QString screenID_;
    std::optional<quenbar::ReportInput> input_;
    std::optional<quenbar::ManuscriptAiRequest> request_;
    bool feedback_;
    std::optional<bool> helpful_;
    int reason_ = 0;
    FeedbackSubmission* submission_;

    QWidget* facts_ = nullptr;
    QWidget* rating_ = nullptr;
    StyledButton* useful_ = nullptr;
    StyledButton* notUseful_ = nullptr;
    QWidget* reasonRow_ = nullptr;
    QComboBox* reasonPicker_ = nullptr;
    QLabel* privacy_ = nullptr;
    StyledButton* send_ = nullptr;
};
