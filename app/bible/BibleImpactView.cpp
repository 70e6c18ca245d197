/*
 * Searches the manuscript for passages tied to one story-bible entry and lists them as buttons
 * grouped by chapter. run() starts the search, at construction and again on refresh; its
 * completion fills hits_ or message_, after which showHits() rebuilds the rows and refresh() sets
 * the spinner, the message and the refresh button. A click leads to openHit(), which moves the
 * editor to the passage if the chapter still has the revision that was searched.
 */
#include "bible/BibleImpactView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Together the two limits allow at most 8 × 3 = 24 passages in the list. Hits beyond them stay in
// hits_ but get no button.
constexpr std::size_t shownChapters = 8;
constexpr int hitsPerChapter = 3;

}  // namespace

BibleImpactView::BibleImpactView(LibraryModel& model, quenbar::ProjectSummary book, quenbar::BibleEntry entry,
                                 QWidget* parent)
    : Sheet(uiText("Continuity impact"), parent), model_(model), book_(std::move(book)), entry_(std::move(entry)), spinner_(new Spinner(this)),
      finding_(new QLabel(uiText("Finding manuscript passages…"), this)), messageLabel_(new QLabel(this)),
      list_(new QWidget), rows_(new QVBoxLayout(list_)),
      refreshButton_(addActionButton(SheetAction::secondary, uiText("Refresh"))) {
    setObjectName(QStringLiteral("bible-impact"));
    setMinimumSize(430, 330);
    resize(540, 460);
    layout()->setContentsMargins(20, 20, 20, 20);
    layout()->setSpacing(Space::m);
    setCloseControl(uiText("Done"));
    QVBoxLayout* column = body();
    column->setSpacing(Space::m);
    auto* name = new QLabel(qs(entry_.name), this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(Type::headline());
    column->addWidget(name);
    auto* busy = new QHBoxLayout;
    busy->addWidget(spinner_);
    finding_->setFont(Type::body());
    busy->addWidget(finding_);
    busy->addStretch(1);
    column->addLayout(busy);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setFont(Type::caption());
    column->addWidget(messageLabel_);
    auto* scroller = new QScrollArea(this);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setContentsMargins(0, 0, Space::xs, 0);
    rows_->setSpacing(10);
    // This stretch keeps the groups at the top and must remain the last item: showHits() clears
    // down to one item and inserts the groups before it.
    rows_->addStretch(1);
    list_->setAutoFillBackground(false);
    scroller->setWidget(list_);
    scroller->viewport()->setAutoFillBackground(false);
    column->addWidget(scroller, 1);

    connect(refreshButton_, &QPushButton::clicked, this, &BibleImpactView::refreshSearch);
    followTheme(this, [this, name] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {name, finding_, messageLabel_}) setTextColor(label, colors.ink);
        // The rows take their colours when they are built, so a change of theme has to build them
        // again.
        showHits();
    });
    run();
}

// Closing the sheet stops its search at the next check.
BibleImpactView::~BibleImpactView() {
    if (task_) task_->cancel();
}

void BibleImpactView::hideEvent(QHideEvent* event) {
    Sheet::hideEvent(event);
    if (task_) task_->cancel();
}

void BibleImpactView::refreshSearch() {
    if (loading_) return;
    ++refreshCount_;
    run();
}

void BibleImpactView::run() {
    // Cancelling an earlier search does not by itself keep its callback from running; the count
    // taken below does that.
    if (task_) task_->cancel();
    loading_ = true;
    hits_.clear();
    message_.clear();
    showHits();
    refresh();
    const auto library = model_.library();
    if (!library) return;
    // A result counts only while refreshCount_ is still what it was at the start. A search begun
    // at count 0 is dropped if it reports after a refresh has raised the count to 1.
    const int count = refreshCount_;
    task_ = model_.meaningIndex().impact(entry_, library, book_);
    using Outcome = MeaningSearch::Outcome<MeaningSearch::Impact>;
    quenbar::background::whenDone(this, *task_, [this, count](const Outcome& outcome) {
        if (count != refreshCount_) return;
        if (const auto* impact = std::get_if<MeaningSearch::Impact>(&outcome)) {
            hits_ = impact->hits;
            // This case comes first because name and alias matches can exist without the semantic
            // model. The message then stands above those hits, and it is also the one shown when
            // there are none.
            if (!impact->meaningRan)
                message_ = uiText("Showing name and alias matches. This language has no installed semantic model.");
            else if (hits_.empty())
                message_ = uiText("No matching manuscript passages.");
        } else {
            try {
                // Throwing the stored exception again gives access to its message. hits_ stays
                // empty, as run() cleared it.
                std::rethrow_exception(std::get<std::exception_ptr>(outcome));
            } catch (const std::exception& error) {
                message_ = qs(LibraryModel::errorMessage(error));
            }
        }
        loading_ = false;
        // With the task gone, hiding or destroying the sheet has nothing left to cancel.
        task_.reset();
        showHits();
        refresh();
    });
}

std::vector<StyledButton*> BibleImpactView::hitButtons() const {
    const auto found = list_->findChildren<StyledButton*>();
    return {found.begin(), found.end()};
}

void BibleImpactView::showHits() {
    // Everything but the closing stretch is removed. The widgets are deleted at once, not later,
    // so hitButtons(), which searches the children of list_, finds none from an earlier list.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Chapters are listed in the order of their first hit, so the order of hits_ decides which
    // come first. Hits from chapters B, A, B give B, A, and the cut to eight drops those that
    // appear last.
    std::vector<std::string> chapters;
    for (const auto& hit : hits_)
        if (std::find(chapters.begin(), chapters.end(), hit.chapter) == chapters.end()) chapters.push_back(hit.chapter);
    if (chapters.size() > shownChapters) chapters.resize(shownChapters);
    const Palette& colors = currentPalette();
    int index = 0;
    for (const auto& chapter : chapters) {
        auto* group = new QWidget(list_);
        auto* groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(Space::xs);
        int shown = 0;
        for (const auto& hit : hits_) {
            if (hit.chapter != chapter) continue;
            // The heading is made with the chapter's first hit and takes its title from it.
            if (shown == 0) {
                auto* heading = new QLabel(qs(hit.title), group);
                heading->setTextFormat(Qt::PlainText);
                heading->setFont(Type::headline());
                setTextColor(heading, colors.ink);
                groupColumn->addWidget(heading);
            }
            // The count is compared before it is raised, so hits with counts 0, 1 and 2 get
            // buttons and the fourth, at 3, ends the loop.
            if (shown++ == hitsPerChapter) break;
            auto* open = new StyledButton(ButtonKind::quiet, QString(), group);
            auto* label = new QLabel(hit.text, open);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(Type::body());
            // The label covers the button, so clicks must pass through it to reach the button.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            setTextColor(label, colors.link);
            auto* inside = new QVBoxLayout(open);
            inside->setContentsMargins(Space::sides(Space::s, Space::xs));
            inside->addWidget(label);
            // The button has no text of its own to size it, so its height comes from the wrapped
            // label, measured at a width of 440.
            open->setMinimumHeight(label->heightForWidth(440) + 8);
            // The button's own text is empty, so assistive technology needs the passage given as
            // its name.
            open->setAccessibleName(hit.text);
            // The handler keeps its own copy, because hits_ is cleared by the next run.
            const BibleImpactHit target = hit;
            connect(open, &StyledButton::clicked, this, [this, target] { openHit(target); });
            groupColumn->addWidget(open);
        }
        rows_->insertWidget(index++, group);
    }
}

void BibleImpactView::openHit(const BibleImpactHit& hit) {
    // Pending edits must reach the library before the revision is read, or the check below would
    // compare against an outdated row. If the save fails, the sheet stays as it is.
    if (!model_.flushPendingSave()) return;
    const auto library = model_.library();
    // Starting from false, a closed library or a chapter no longer in the book also counts as
    // changed.
    bool unchanged = false;
    if (library) {
        try {
            for (const auto& chapter : library->libraryChapterRows(book_.id))
                if (chapter.id == hit.chapter) unchanged = chapter.updatedAtMs == hit.revision;
        } catch (const std::exception&) {
            // A list that cannot be read counts as changed.
        }
    }
    if (!unchanged) {
        message_ = uiText("This chapter changed. Refresh to locate the passage.");
        return refresh();
    }
    model_.showScreen(LibraryModel::draftScreenId);
    model_.selectChapter(hit.chapter);
    // If the model has not opened the wanted chapter, the span must not be set, as it would mark a
    // place in another text.
    if (model_.openChapterID() != hit.chapter) return;
    model_.setSearchReveal(hit.span);
    // The raised revision marks a new request even when the span equals the last one. It follows
    // the span, so whoever reacts to it reads the new value.
    model_.setSearchRevealRevision(model_.searchRevealRevision() + 1);
    accept();
}

void BibleImpactView::refresh() {
    spinner_->setVisible(loading_);
    finding_->setVisible(loading_);
    messageLabel_->setText(message_);
    messageLabel_->setVisible(!message_.isEmpty());
    refreshButton_->setEnabled(!loading_);
    emit stateChanged();
}
