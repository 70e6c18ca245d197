#pragma once
// The desk's "Read" section: one chapter of the client manuscript with its findings
// marked, the chapter picker, the review panel beside the text, the two actions on the
// selected text and find in manuscript. The chapter, the selection and the find text
// are the desk's; the pane shows them and hands changes back.

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

#include "editorial/EditorialChapterFindings.h"
#include "editorial/EditorialFind.h"
#include "editorial/EditorialText.h"

class EditorialDesk;
class LibraryModel;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

class EditorialReadingPane : public QWidget {
    Q_OBJECT
public:
    // What the desk keeps of the pane while it exists.
    struct State {
        EditorialFind::State find;
        EditorialChapterFindings::State findings;
    };

    EditorialReadingPane(EditorialDesk& desk, LibraryModel& model, quenbar::ReviewHeader header, State& state,
                         QString& query, EditorialChapterFindings::OpenFinding openFinding, QWidget* parent = nullptr);

    EditorialText* text() const { return text_; }
    EditorialFind* find() const { return find_; }
    EditorialChapterFindings* findings() const { return findings_; }
    QPushButton* commentButton() const { return comment_; }
    QPushButton* findingButton() const { return finding_; }
    const std::optional<quenbar::ReaderChapter>& chapter() const { return chapter_; }

    void commentOnSelection();
    void addFindingFromSelection();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadChapter();
    void showSelection();
    void arrange();

    EditorialDesk& desk_;
    LibraryModel& model_;
    quenbar::ReviewHeader header_;
    std::optional<quenbar::WorkbenchSettings> settings_;
    std::optional<quenbar::ReaderChapter> chapter_;
    EditorialText::Content content_;
    QComboBox* picker_ = nullptr;
    QWidget* reading_ = nullptr;
    QLabel* title_ = nullptr;
    QBoxLayout* textArea_ = nullptr;
    EditorialText* text_ = nullptr;
    EditorialChapterFindings* findings_ = nullptr;
    QPushButton* comment_ = nullptr;
    QPushButton* finding_ = nullptr;
    EditorialFind* find_ = nullptr;
};
