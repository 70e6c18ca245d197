#pragma once
// After a finished continuity check: how helpful it was, one to five stars, an optional
// comment and, for a good rating with a comment, leave to quote it. The rating goes to
// the account service as a plain note; dismissing the card or a sent note ends the offer.

#include <QFrame>
#include <QString>
#include <vector>

class FeedbackSubmission;
class GuardianReview;
class LibraryModel;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class StyledButton;

class GuardianRatingCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int commentLimit = 1500;

    GuardianRatingCard(LibraryModel& model, GuardianReview& guardian, QWidget* parent = nullptr);

    int rating() const { return rating_; }
    void setRating(int stars);
    const QString& comment() const { return comment_; }
    void setComment(const QString& comment);
    bool mayQuote() const { return mayQuote_; }
    void setMayQuote(bool mayQuote);
    // The note as it would be sent now.
    QString note() const;
    void dismiss();
    void send();
    FeedbackSubmission& submission() const { return *submission_; }

    const std::vector<QToolButton*>& stars() const { return stars_; }
    QPlainTextEdit* commentField() const { return commentField_; }
    QCheckBox* quoteToggle() const { return quote_; }
    StyledButton* dismissButton() const { return dismiss_; }
    StyledButton* sendButton() const { return send_; }

private:
    void refresh();
    void restyle();

    LibraryModel& model_;
    GuardianReview& guardian_;
    int rating_ = 0;
    QString comment_;
    bool mayQuote_ = false;
    FeedbackSubmission* submission_;

    QWidget* content_ = nullptr;
    QLabel* heading_ = nullptr;
    std::vector<QToolButton*> stars_;
    QPlainTextEdit* commentField_ = nullptr;
    QCheckBox* quote_ = nullptr;
    QLabel* caption_ = nullptr;
    StyledButton* dismiss_ = nullptr;
    StyledButton* send_ = nullptr;
};
