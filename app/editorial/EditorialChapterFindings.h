#pragma once
// The review panel beside the reading text: the open chapter's findings under a
// filter, stepped through with previous and next (both wrap), each step selecting the
// finding's first marked passage.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/bindings.h>

#include "editorial/EditorialText.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

class EditorialChapterFindings : public QWidget {
    Q_OBJECT
public:
    // What the desk keeps while it exists.
    struct State {
        quenbar::IssueFilter filter = quenbar::IssueFilter::all;
        int index = 0;
    };
    using OpenFinding = std::function<void(const std::string& findingId)>;

    // Without `open`, the findings are listed but not opened.
    EditorialChapterFindings(std::shared_ptr<quenbar::bindings::BookLibrary> library, std::string project,
                             State& state, bool compact, OpenFinding open, QWidget* parent = nullptr);

    // Reads the chapter's findings again.
    void load(const std::string& chapterId, const std::vector<quenbar::ReaderHighlight>& highlights,
              const std::vector<qsizetype>& offsets);
    // The current position among the listed findings, -1 when there are none.
    int current() const;
    void previous();
    void next();

signals:
    void selectRequested(EditorialText::Range range);

private:
    void moveTo(int position);
    void rebuildList();

    std::shared_ptr<quenbar::bindings::BookLibrary> library_;
    std::string project_;
    State& state_;
    bool compact_;
    OpenFinding open_;
    std::string chapter_;
    std::vector<quenbar::ReaderHighlight> highlights_;
    std::vector<qsizetype> offsets_;
    std::vector<quenbar::IssueItem> items_;
    QComboBox* filter_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};
