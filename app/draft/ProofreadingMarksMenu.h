#pragma once
// The top bar's list of the chapter's proofreading marks: a menu titled with their
// number, one item per issue in the editor's order; choosing one reveals it in the text.

#include <QToolButton>
#include <functional>
#include <vector>

#include <quenbar/records.h>

class ProofreadingMarksMenu : public QToolButton {
    Q_OBJECT
public:
    explicit ProofreadingMarksMenu(QWidget* parent = nullptr);

    // Hidden while there are none.
    void setIssues(const std::vector<quenbar::ProofreadIssue>& issues);
    // "label · explanation", then " · suggestion" when the issue has one.
    static QString itemTitle(const quenbar::ProofreadIssue& issue);

    std::function<void(const quenbar::ProofreadIssue&)> reveal;

private:
    void restyle();
};
