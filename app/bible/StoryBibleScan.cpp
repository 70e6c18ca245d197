/*
 * Drives a scan of the manuscript through the configured AI service and shows the suggestions it
 * yields. Two counters order the asynchronous work: prepare() numbers its plan requests and
 * startScan() its runs, and a callback with an outdated number changes nothing. A run goes from
 * startScan() through buildPlan() to step(), which sends one passage, hands the reply to the
 * library and calls itself for the next until the queue is used up. Methods change plan_,
 * running_, proposals_ and status_, then call refresh() to bring the controls into line and
 * showProposals() to rebuild the cards.
 */
#include "bible/StoryBibleScan.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "ai_reports_service/DetachedCall.h"
#include "bible/ScanSuggestionCard.h"
#include "controls/ButtonStyles.h"
#include "controls/ProgressBar.h"
#include "controls/Segmented.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/ModelService.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Counts characters as a reader sees them, so an e followed by a combining accent is one, although
// it takes two UTF-16 units. The finder returns each boundary after 0 and then -1: "abc" gives 1,
// 2, 3, -1 and counts 3, while empty text counts 0.
int graphemes(const std::string& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, qs(text));
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

}  // namespace

// list_ has to exist before cards_, the layout that is put on it. It starts without a parent and
// gets its owner when the scroll area takes it in the body.
StoryBibleScan::StoryBibleScan(LibraryModel& model, std::string bookId, std::function<void()> updated, QWidget* parent)
    : Sheet(uiText("Scan story bible"), parent), model_(model), connection_(model.writingAI()), bookId_(std::move(bookId)),
      updated_(std::move(updated)),
      coverage_(new Segmented(uiText("Coverage"), {{false, uiText("Quick scan")}, {true, uiText("Full manuscript")}},
                              false, false, 12, 12, 5, false, this)),
      coverageLine_(new QLabel(this)), progress_(new ProgressBar(0, &Palette::accent, &Palette::bgSunken, 6, this)),
      stop_(new StyledButton(ButtonKind::secondary, uiText("Stop scan"), this)),
      scan_(new StyledButton(ButtonKind::primary, uiText("Scan manuscript"), this)), statusLine_(new QLabel(this)),
      header_(new QLabel(this)), list_(new QWidget), cards_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("story-bible-scan"));
    setMinimumSize(480, 440);
    resize(520, 530);
    layout()->setContentsMargins(22, 22, 22, 22);
    layout()->setSpacing(Space::m);
    setCloseControl(uiText("Done"));
    QVBoxLayout* column = body();
    column->setSpacing(Space::m);
    column->addWidget(coverage_, 0, Qt::AlignLeft);
    coverageLine_->setTextFormat(Qt::PlainText);
    coverageLine_->setWordWrap(true);
    coverageLine_->setFont(Type::caption());
    column->addWidget(coverageLine_);
    auto* action = new QHBoxLayout;
    action->setSpacing(Space::s);
    action->addWidget(progress_, 1, Qt::AlignVCenter);
    action->addWidget(stop_, 0, Qt::AlignVCenter);
    action->addWidget(scan_, 0, Qt::AlignVCenter);
    action->addStretch(0);
    column->addLayout(action);
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setWordWrap(true);
    statusLine_->setFont(Type::caption());
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(statusLine_);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    header_->setFont(Type::headline());
    column->addWidget(header_);
    auto* scroller = new QScrollArea(this);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cards_->setContentsMargins(0, 0, Space::xs, 0);
    cards_->setSpacing(Space::m);
    // This stretch stays the last item: it keeps the cards at the top, and showProposals() inserts
    // in front of it and clears down to it.
    cards_->addStretch(1);
    scroller->setWidget(list_);
    scroller->viewport()->setAutoFillBackground(false);
    // setWidget() turns background filling on for its widget, so this has to come after it.
    list_->setAutoFillBackground(false);
    column->addWidget(scroller, 1);

    connect(coverage_, &Segmented::select, this, [this](const QVariant& choice) { setFull(choice.toBool()); });
    connect(scan_, &StyledButton::clicked, this, &StoryBibleScan::startScan);
    connect(stop_, &StyledButton::clicked, this, &StoryBibleScan::stopScan);
    connect(&connection_, &WritingConnection::configurationChanged, this, &StoryBibleScan::prepare);
    followTheme(this, [this, rule] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {statusLine_, header_}) setTextColor(label, colors.ink);
        setTextColor(coverageLine_, colors.muted);
        QPalette lines = rule->palette();
        lines.setColor(QPalette::WindowText, colors.border);
        rule->setPalette(lines);
        scan_->setIcon(icons::icon(QStringLiteral("sparkles"), colors.accentInk, 14));
    });
    prepare();
}

StoryBibleScan::~StoryBibleScan() {
    if (running_ && running_->send) connection_.cancel(*running_->send);
}

// A sheet closed during a scan ends it without a word; passages already taken stay taken.
void StoryBibleScan::hideEvent(QHideEvent* event) {
    Sheet::hideEvent(event);
    if (!running_) return;
    // The id is copied and the run dropped before the cancel, so a callback set off by cancelling
    // finds no current run and changes nothing.
    const auto send = running_->send;
    running_.reset();
    if (send) connection_.cancel(*send);
    refresh();
}

QString StoryBibleScan::scanSource(const WritingConfiguration& configuration) {
    return model_service::rawValue(configuration.service) + u':' + configuration.model();
}

StoryBibleScan::ScanSettings StoryBibleScan::currentSettings() const { return {full_, connection_.configuration()}; }

const StoryBibleScan::ScanPlan* StoryBibleScan::displayedPlan() const {
    // A plan made for other settings counts as none, so the texts and the scan button fall back to
    // their state without a plan until a new one arrives.
    return plan_ && plan_->settings == currentSettings() ? &*plan_ : nullptr;
}

void StoryBibleScan::setFull(bool full) {
    // During a run the choice is refused, and refresh() puts the control back on full_.
    if (full == full_ || running()) return refresh();
    full_ = full;
    prepare();
}

void StoryBibleScan::prepare() {
    const ScanSettings settings = currentSettings();
    // prepared_ is set before the plan arrives, so a second signal with equal settings neither
    // disturbs a run nor asks for the same plan twice.
    if (prepared_ == settings) return refresh();
    prepared_ = settings;
    const int preparation = ++preparation_;
    // setFull() refuses changes during a run, so only a changed configuration gets here with one
    // going. Its passages were planned for the old service and model, so it ends.
    if (running_) {
        if (running_->send) connection_.cancel(*running_->send);
        running_.reset();
        status_ = uiText("Writing AI settings changed. Start a new scan with the current provider.");
    }
    plan_.reset();
    try {
        proposals_ = model_.library() ? model_.library()->storyAiScanSuggestions(bookId_)
                                      : std::vector<quenbar::BibleCandidate>{};
    } catch (const std::exception& error) {
        // proposals_ keeps its former contents here, and no plan is requested, so the scan button
        // stays disabled.
        status_ = qs(LibraryModel::errorMessage(error));
        showProposals();
        return refresh();
    }
    showProposals();
    refresh();
    QPointer<StoryBibleScan> self(this);
    connection_.hasWideContext(settings.configuration, [self, preparation, settings](bool wide) {
        // The sheet may have gone or the settings changed during the wait. Both plan callbacks
        // repeat the check, because building the plan is a second wait.
        if (!self || self->preparation_ != preparation) return;
        self->buildPlan(
            settings, wide,
            [self, preparation](const ScanPlan& plan) {
                if (!self || self->preparation_ != preparation) return;
                self->plan_ = plan;
                self->refresh();
            },
            [self, preparation](const QString& message) {
                if (!self || self->preparation_ != preparation) return;
                self->status_ = message;
                self->refresh();
            });
    });
}

// Serves prepare(), which shows the plan, and startScan(), which runs it. The work captures copies
// and a library handle instead of the sheet; its result or its error message comes back through
// ready or failed.
void StoryBibleScan::buildPlan(const ScanSettings& settings, bool wide, std::function<void(const ScanPlan&)> ready,
                               std::function<void(const QString&)> failed) {
    const auto library = model_.library();
    if (!library) return;
    const std::string source = scanSource(settings.configuration).toStdString();
    detachedCall<quenbar::BibleScanPlan>(
        this, [library, book = bookId_, full = settings.full, wide, source] {
            return library->storyAiScanState(book, full, wide, source);
        },
        [settings, wide, ready, failed](const DetachedOutcome<quenbar::BibleScanPlan>& outcome) {
            if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
                try {
                    std::rethrow_exception(*error);
                } catch (const std::exception& e) {
                    failed(qs(LibraryModel::errorMessage(e)));
                }
                return;
            }
            const auto& plan = std::get<quenbar::BibleScanPlan>(outcome);
            ready(ScanPlan{settings, wide, int(plan.totalPassages), plan.passages});
        });
}

void StoryBibleScan::startScan() {
    if (running_ || !plan_ || !(connection_.configuration() == plan_->settings.configuration)) return;
    // Passages are read from the library, so unsaved edits have to reach it first; if that fails,
    // no run begins.
    if (!model_.flushPendingSave()) return;
    status_.clear();
    finished_ = 0;
    const int serial = ++serial_;
    // The run exists before its passages do. With an empty queue it already makes running() true,
    // so the busy controls show and the coverage stays fixed while the plan is rebuilt.
    running_ = Run{serial, plan_->settings, plan_->wideContext, std::nullopt, {}, 0, std::nullopt};
    refresh();
    QPointer<StoryBibleScan> self(this);
    // The plan is built again instead of reusing the displayed one, since the save above may have
    // changed the text.
    auto fresh = [self, serial](bool wide) {
        if (!self || !self->current(serial)) return;
        // step() chooses the prompt by this value, so it has to be the one the plan is built with.
        self->running_->wide = wide;
        self->buildPlan(
            self->running_->settings, wide,
            [self, serial](const ScanPlan& plan) {
                if (!self || !self->current(serial)) return;
                // The plan and the queue start with the same passages. In a full scan the plan
                // then loses each finished passage, while the queue stays whole and next moves
                // through it.
                self->plan_ = plan;
                self->running_->queue = plan.passages;
                // A quick scan leaves source unset, so its replies reach the library without a
                // progress key.
                if (plan.settings.full) self->running_->source = scanSource(plan.settings.configuration);
                self->refresh();
                self->step(serial);
            },
            [self, serial](const QString& message) { self->fail(serial, message); });
    };
    const ModelService service = running_->settings.configuration.service;
    // A local server may have loaded another model since the plan was made.
    if (service == ModelService::ollama || service == ModelService::lmStudio)
        connection_.hasWideContext(running_->settings.configuration, fresh);
    else
        fresh(running_->wide);
}

void StoryBibleScan::step(int serial) {
    if (!current(serial)) return;
    Run& run = *running_;
    // An empty rebuilt plan ends here too. A full scan writes no status, since the coverage line
    // reports its progress.
    if (run.next >= run.queue.size()) {
        if (!run.settings.full)
            status_ = QStringLiteral("Scanned %1 passages. %2 suggestions await review.")
                          .arg(finished_)
                          .arg(proposals_.size());
        // run refers into running_ and must not be used after this.
        running_.reset();
        return refresh();
    }
    // Settings changed under the run: its replies are not taken.
    if (!(connection_.configuration() == run.settings.configuration)) return fail(serial, std::nullopt);
    // A copy, because the reply handler outlives this call and the queue goes away with the run.
    const quenbar::BibleScanPassage passage = run.queue[run.next];
    WritingRequest request;
    request.prompt = run.wide ? quenbar::bindings::storyScanInstructions(passage.text)
                              : quenbar::bindings::storyScanPrompt(passage.text);
    request.feature = QStringLiteral("bible-scan");
    QPointer<StoryBibleScan> self(this);
    run.send = connection_.send(request, [self, serial, passage](const WritingOutcome& outcome) {
        if (!self || !self->current(serial)) return;
        // The request is over, so stopScan() and hideEvent() have nothing left to cancel.
        self->running_->send.reset();
        if (const auto* failure = std::get_if<WritingFailure>(&outcome))
            return self->fail(serial, failure->cancelled() ? std::nullopt : std::optional(failure->message()));
        if (!(self->connection_.configuration() == self->running_->settings.configuration))
            return self->fail(serial, std::nullopt);
        if (!self->model_.flushPendingSave()) return self->fail(serial, std::nullopt);
        const auto library = self->model_.library();
        if (!library) return self->fail(serial, std::nullopt);
        const std::optional<std::string> source =
            self->running_->source ? std::optional(self->running_->source->toStdString()) : std::nullopt;
        try {
            self->proposals_ = library->storyAiScanTakeReply(self->bookId_, passage, std::get<QString>(outcome).toStdString(),
                                                             source);
        } catch (const std::exception& error) {
            // The exception skips the bookkeeping below, so the passage is not counted and stays
            // first in a full plan.
            self->showProposals();
            return self->fail(serial, qs(LibraryModel::errorMessage(error)));
        }
        self->showProposals();
        if (self->running_->settings.full) {
            // Keeps the displayed coverage in step: with 9 of 12 passages left, erasing one leaves
            // 8, and the line goes from 3 to 4 scanned.
            if (self->plan_ && !self->plan_->passages.empty()) self->plan_->passages.erase(self->plan_->passages.begin());
        } else {
            ++self->finished_;
        }
        ++self->running_->next;
        self->refresh();
        self->step(serial);
    });
}

// Ends the run but not what the library has already taken. Without a message the status stays as
// it was, which is how cancelled requests and changed settings end quietly.
void StoryBibleScan::fail(int serial, const std::optional<QString>& message) {
    if (!current(serial)) return;
    if (message) status_ = *message;
    running_.reset();
    refresh();
}

void StoryBibleScan::stopScan() {
    if (!running_) return;
    const auto send = running_->send;
    running_.reset();
    if (send) connection_.cancel(*send);
    status_ = uiText("Scan stopped. Completed suggestions are available below.");
    refresh();
}

// Does not touch a card already on screen; the name is used by decide() and by cards built later.
void StoryBibleScan::setName(const std::string& suggestionId, const QString& name) { names_[qs(suggestionId)] = name; }

void StoryBibleScan::decide(const std::string& suggestionId, bool accept) {
    const auto found = std::find_if(proposals_.begin(), proposals_.end(),
                                    [&](const quenbar::BibleCandidate& c) { return c.id == suggestionId; });
    const auto library = model_.library();
    // Decisions arrive queued, so the suggestion may have left the list by now; such an id is
    // ignored.
    if (found == proposals_.end() || !library) return;
    // Read before proposals_ is replaced, which invalidates found. An edited name wins over the
    // suggested one, even when it is empty.
    const QString name = names_.value(qs(suggestionId), qs(found->name));
    try {
        proposals_ = library->storyAiSuggestionAccept(bookId_, suggestionId, accept, name.toStdString());
    } catch (const std::exception& error) {
        // The cards stay as they are, so the decision can be made again, and updated_ is not
        // called.
        status_ = qs(LibraryModel::errorMessage(error));
        return refresh();
    }
    showProposals();
    refresh();
    if (updated_) updated_();
}

QString StoryBibleScan::coverageText() const {
    const ScanPlan* plan = displayedPlan();
    const int remaining = plan ? int(plan->passages.size()) : 0;
    const int total = plan ? plan->totalPassages : 0;
    int characters = 0;
    if (plan)
        for (const auto& passage : plan->passages) characters += graphemes(passage.text);
    // Estimates one token per four characters, rounded up: 4001 characters give 4004 / 4 = 1001.
    const QString tokens = QLocale().toString((characters + 3) / 4);
    const QString service = model_service::rawValue(connection_.configuration().service);
    // A full scan of 12 passages with 9 left reads as 3 of 12. Without a plan, or with no passages
    // at all, full coverage uses the plain count form at the end.
    if (full_ && total > 0 && remaining == 0) return uiText("Full scan is up to date.");
    if (full_ && total > 0)
        return uiFormat("{scanned} of {total} passages scanned · about {tokens} manuscript tokens remaining · {service}",
                        {{"scanned", QLocale().toString(total - remaining)},
                         {"total", QLocale().toString(total)},
                         {"tokens", tokens},
                         {"service", service}});
    return uiFormat("{count} passages · about {tokens} manuscript tokens · {service}",
                    {{"count", QLocale().toString(remaining)}, {"tokens", tokens}, {"service", service}});
}

QString StoryBibleScan::scanButtonText() const {
    const ScanPlan* plan = displayedPlan();
    // With 12 passages in all, 12 left means nothing is done and the text offers a new scan; 11
    // left offers to resume.
    return plan && plan->totalPassages - int(plan->passages.size()) >= 1 ? uiText("Resume scan")
                                                                         : uiText("Scan manuscript");
}

bool StoryBibleScan::canScan() const {
    const ScanPlan* plan = displayedPlan();
    return plan && !plan->passages.empty() && connection_.configuration().isReady();
}

std::vector<ScanSuggestionCard*> StoryBibleScan::cards() const {
    std::vector<ScanSuggestionCard*> out;
    for (int i = 0; i < cards_->count(); ++i)
        if (auto* card = qobject_cast<ScanSuggestionCard*>(cards_->itemAt(i)->widget())) out.push_back(card);
    return out;
}

void StoryBibleScan::showProposals() {
    // takeAt() gives up the layout item without deleting it or its widget, so both are deleted
    // here. The loop stops at one item to spare the trailing stretch.
    while (cards_->count() > 1) {
        QLayoutItem* item = cards_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const auto& candidate : proposals_) {
        const QString id = qs(candidate.id);
        // Names typed earlier are kept in names_ and so survive the rebuild.
        auto* card = new ScanSuggestionCard(candidate, names_.value(id, qs(candidate.name)), list_);
        connect(card, &ScanSuggestionCard::nameEdited, this, [this, id](const QString& name) { names_[id] = name; });
        const std::string suggestion = candidate.id;
        // Queued: deciding rebuilds the list, this card with it.
        connect(card, &ScanSuggestionCard::decided, this,
                [this, suggestion](bool accept) { decide(suggestion, accept); }, Qt::QueuedConnection);
        cards_->insertWidget(index++, card);
    }
    header_->setText(uiText("Suggestions ({count})").replace(QStringLiteral("{count}"), QLocale().toString(qulonglong(proposals_.size()))));
}

void StoryBibleScan::refresh() {
    const bool busy = running();
    coverage_->setSelection(full_);
    coverage_->setEnabled(!busy);
    coverageLine_->setText(coverageText());
    const ScanPlan* plan = displayedPlan();
    const int total = plan ? plan->totalPassages : 0;
    // A resumed full scan starts part way: 12 passages with 9 left give 3 / 12. A quick scan
    // counts finished_ from 0. Without a plan the total is 0, and the maximum below avoids
    // dividing by it.
    const int value = full_ ? (plan ? total - int(plan->passages.size()) : 0) : finished_;
    progress_->setFraction(double(value) / double(std::max(total, 1)));
    progress_->setVisible(busy);
    stop_->setVisible(busy);
    scan_->setVisible(!busy);
    scan_->setText(scanButtonText());
    scan_->setEnabled(canScan());
    statusLine_->setText(status_);
    statusLine_->setVisible(!status_.isEmpty());
    emit stateChanged();
}
