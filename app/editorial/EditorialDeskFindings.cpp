// The desk's findings side: the overview, the findings queue, the style sheet and
// the decision and style-rule sheets they open.
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "editorial/EditorialDecisionSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialOverview.h"
#include "editorial/EditorialQueue.h"
#include "editorial_service/EditorialRunner.h"
#include "editorial/EditorialRuleSheet.h"
#include "editorial/EditorialStyleSheet.h"
#include "library/LibraryModel.h"

void EditorialDesk::buildOverview(QVBoxLayout* column, const quenbar::ReviewHeader& header) {
    EditorialOverview::Callbacks callbacks;
    callbacks.startPin = [this](const std::string& pinId) { startPin(pinId); };
    callbacks.openManuscript = [this] { setSection(QStringLiteral("Read")); };
    callbacks.openChapter = [this](const std::string& chapterId) {
        // The chapter is set before the section, so the queued rebuild creates the reading pane
        // with the right chapter. setChapter() also stores it as the reading position.
        setChapter(chapterId);
        setSection(QStringLiteral("Read"));
    };
    callbacks.showQueue = [this](const quenbar::QueueStatus& status) { showQueue(status); };
    column->addWidget(new EditorialOverview(model_.library(), header, std::move(callbacks), content_));
}

void EditorialDesk::buildQueue(QVBoxLayout* column, const quenbar::ReviewHeader& header) {
    EditorialQueue::Callbacks callbacks;
    // The group is only remembered, without a rebuild, since the queue that reports it is already
    // on screen. The next queue starts from this value.
    callbacks.groupChanged = [this](const quenbar::QueueStatus& status) { queueStatus_ = status; };
    callbacks.open = [this, header](const std::string& findingId) { openFinding(header, findingId); };
    callbacks.applied = [this] { QTimer::singleShot(0, this, &EditorialDesk::rebuild); };
    column->addWidget(new EditorialQueue(model_, header, queueStatus_, std::move(callbacks), content_));
}

void EditorialDesk::buildStyleSheet(QVBoxLayout* column, const quenbar::ReviewHeader& header) {
    column->addWidget(new EditorialStyleSheet(
        model_.library(), header, [this, project = header.projectId](const quenbar::StyleRule& rule) { editRule(project, rule); },
        content_));
}

// Sets the group first and then the section, so the queue built by the queued rebuild opens on
// that group.
void EditorialDesk::showQueue(const quenbar::QueueStatus& status) {
    queueStatus_ = status;
    setSection(QStringLiteral("Findings"));
}

// Reads the finding afresh and opens its decision sheet; a finding that cannot be read opens
// nothing. The sheet's parent is the desk and not content_, so a rebuild in the meantime leaves it
// open.
void EditorialDesk::openFinding(const quenbar::ReviewHeader& header, const std::string& findingId) {
    auto library = model_.library();
    if (!library) return;
    quenbar::FindingDetail detail;
    try {
        detail = library->editorialFindingShow(header.projectId, findingId);
    } catch (const std::exception&) {
        return;
    }
    // The revision the desk was built from, so a version that arrived since refuses the decision.
    auto save = [this, library, project = header.projectId, revision = header.revision, id = detail.id,
                 at = detail.updatedAtMs](const quenbar::FindingReview& review) {
        // An exception passes through to the sheet, and the rebuild is queued only after a
        // successful write. The finding's update time goes along with the revision, both as they
        // were when the sheet was opened.
        library->editorialFindingWriteReview(project, id, review, revision, at);
        QTimer::singleShot(0, this, &EditorialDesk::rebuild);
    };
    // The save callback has already copied the id and update time out of detail, so moving it now
    // is fine. Moving it earlier would leave the callback with a moved-from id.
    auto* sheet = new EditorialDecisionSheet(std::move(detail), std::move(save), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void EditorialDesk::editRule(const std::string& project, const quenbar::StyleRule& rule) {
    auto library = model_.library();
    if (!library) return;
    auto* sheet = new EditorialRuleSheet(
        rule,
        [this, library, project](const quenbar::StyleRule& edited) {
            EditorialStyleSheet::saveStyleRule(*library, project, edited);
            QTimer::singleShot(0, this, &EditorialDesk::rebuild);
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void EditorialDesk::runChapterTools(const std::optional<std::string>& pinId) {
    // The scope is set before startPin() runs, since that method reads it to work out what the
    // tool covers.
    tools_.checkScope = QStringLiteral("Current chapter");
    if (pinId)
        startPin(*pinId);
    else
        setSection(QStringLiteral("Tools and workflows"));
}

// Switches to the tools section and starts the run in the same call. The rebuild is only queued,
// so the panel is created after start() has been called.
void EditorialDesk::startPin(const std::string& pinId) {
    setSection(QStringLiteral("Tools and workflows"));
    auto library = model_.library();
    if (!library || !project_) return;
    try {
        // The header is read again here, so the run gets the current one and not the copy some
        // panel was built with.
        const quenbar::ReviewHeader header = library->editorialReviewHeader(*project_);
        model_.editorialRunner().start(header, pinId, EditorialRunner::scopeFor(tools_.checkScope, chapter_, query_));
    } catch (const std::exception& error) {
        model_.setAlert(LibraryModel::errorMessage(error));
    }
}
