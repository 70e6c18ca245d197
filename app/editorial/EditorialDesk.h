#pragma once
// The editor's workspace: the desk of client manuscripts, and the review of one of
// them with its sections. Every change of stored data rebuilds the content, so
// each part reads the core again.

#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include <quenbar/records.h>

#include "editorial/EditorialReadingPane.h"
#include "editorial/EditorialText.h"
#include "editorial/EditorialToolsPanel.h"

class LibraryModel;
class QVBoxLayout;
class QLineEdit;
class QScrollArea;
class TourSpotlight;

class EditorialDesk : public QWidget {
    Q_OBJECT
public:
    explicit EditorialDesk(LibraryModel& model, QWidget* parent = nullptr);

    static const QStringList& sections();

    const std::optional<std::string>& project() const { return project_; }
    const QString& section() const { return section_; }
    void openManuscript(const std::string& id);
    void setSection(const QString& section);
    void showList();
    // Presents the intake: a new manuscript on the list, the next client version in a review.
    void openIntake();
    // After a stored change: everything is read again.
    void refresh();

    // The chapter in the reading pane. Every change, wherever it comes from, clears the
    // selection, stores the reading position and selects a passage waiting for it.
    const std::string& chapter() const { return chapter_; }
    void setChapter(const std::string& id);
    // The reading pane's shortcuts: the tools over the current chapter, and a pinned
    // tool or workflow started there.
    void runChapterTools(const std::optional<std::string>& pinId);
    EditorialText::Range selection() const { return selection_; }
    void setSelection(EditorialText::Range range);
    // Selects the passage now in the open chapter, else once its chapter is shown.
    void requestPassage(const quenbar::Passage& passage);
    // The "Passage comment" alert. The revision is the one the passage was read in,
    // so a version that arrived since refuses the comment.
    void commentOn(const quenbar::Passage& passage, uint32_t revision);
    void savePassageComment();

    // The desk's quick tour: the list's steps, or the workspace's while a manuscript is
    // open, over the scrolling desk.
    void startTour();
    TourSpotlight* spotlight() const;

signals:
    void rebuilt();
    void chapterChanged();
    void selectionChanged();

private:
    void rebuild();
    void buildList(QVBoxLayout* column);
    void buildReview(QVBoxLayout* column, const quenbar::ReviewHeader& header);
    void buildSettings(QVBoxLayout* column, const quenbar::ReviewHeader& header);
    void revealRequestedPassage();
    // The findings side, in EditorialDeskFindings.cpp.
    void buildOverview(QVBoxLayout* column, const quenbar::ReviewHeader& header);
    void buildQueue(QVBoxLayout* column, const quenbar::ReviewHeader& header);
    void buildStyleSheet(QVBoxLayout* column, const quenbar::ReviewHeader& header);
    void showQueue(const quenbar::QueueStatus& status);
    void openFinding(const quenbar::ReviewHeader& header, const std::string& findingId);
    void editRule(const std::string& project, const quenbar::StyleRule& rule);
    void startPin(const std::string& pinId);

    LibraryModel& model_;
    QScrollArea* scroll_ = nullptr;
    QPointer<TourSpotlight> spotlight_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    std::optional<std::string> project_;
    std::optional<quenbar::DeskGroup> group_;
    QString search_;
    QString section_ = QStringLiteral("Read");
    std::string chapter_;
    EditorialText::Range selection_;
    std::optional<quenbar::Passage> requestedPassage_;
    struct PendingComment {
        quenbar::Passage passage;
        uint32_t revision = 0;
    };
    std::optional<PendingComment> passage_;
    QString comment_;
    QString query_;
    EditorialReadingPane::State reading_;
    EditorialToolsPanel::State tools_;
    quenbar::QueueStatus queueStatus_{quenbar::QueueStatus::all{}};
};
