#pragma once
// One continuity finding: what is wrong, the passages it rests on, what to do about it
// and the writer's decision. A passage link jumps to the quoted text in the chapter
// editor, placed again in the current text; the decision goes through the guardian.

#include <QAbstractButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "text/UiText.h"

class LibraryModel;
class QLabel;
class QToolButton;
class StyledButton;

// The chapter's title above the quote; the whole block takes the click.
class GuardianPassageLink : public QAbstractButton {
    Q_OBJECT
public:
    GuardianPassageLink(const quenbar::StorySource& source, QWidget* parent = nullptr);
    const quenbar::StorySource& source() const { return source_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void restyle();
    quenbar::StorySource source_;
    QLabel* chapter_;
    QLabel* quote_;
    bool hovering_ = false;
};

class GuardianIssueCard : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;
    static constexpr const char* changedText = QB_TEXT("This passage has changed. Run continuity again.");

    GuardianIssueCard(LibraryModel& model, quenbar::GuardianIssue issue, std::shared_ptr<Library> db,
                      std::string book, QWidget* parent = nullptr);

    const quenbar::GuardianIssue& issue() const { return issue_; }
    void decide(std::optional<quenbar::GuardianDecision> decision);
    void openSource(const quenbar::StorySource& source);

    const std::vector<GuardianPassageLink*>& passageLinks() const { return links_; }
    QLabel* suggestionLine() const { return suggestion_; }
    // The open finding's menu, or null once decided.
    QToolButton* reviewMenu() const { return menu_; }
    QLabel* decisionLabel() const { return decision_; }
    StyledButton* reopenButton() const { return reopen_; }

signals:
    // A passage jump ended: revealed, refused with an alert, or given up.
    void sourceOpened();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    LibraryModel& model_;
    quenbar::GuardianIssue issue_;
    std::shared_ptr<Library> db_;
    std::string book_;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* suggestion_ = nullptr;
    std::vector<GuardianPassageLink*> links_;
    QToolButton* menu_ = nullptr;
    QLabel* decision_ = nullptr;
    StyledButton* reopen_ = nullptr;
};
