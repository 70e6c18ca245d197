/*
 * Carries one report from its stored result through a run to the newly stored one. load() shows
 * what the library holds and asks for the next run's facts; a run then takes either the
 * single-request path through requestBuilt(), replied() and saved(), or the whole-manuscript path
 * through runWhole() and scanned(). The shared Generation is both the running flag and the cancel
 * token: a run's callbacks hold it and, apart from the one in scanned(), drop their answer once it
 * is cancelled. State lives in the optional fields, from which refresh() sets the controls and
 * showResult() rebuilds the result area.
 */
#include "ai_reports/AIManuscriptReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "ai_reports_service/DetachedCall.h"
#include "ai_reports_service/FullAiReport.h"
#include "ai_reports/ReportResultView.h"
#include "ai_reports/ReportReview.h"
#include "ai_reports_service/ReportRuns.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Segmented.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "progress/ChapterRiskList.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Rethrowing is the way to reach the exception behind the pointer, which must not be null.
// Anything not derived from std::exception gets the general sentence.
QString messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return qs(LibraryModel::errorMessage(error));
    } catch (...) {
        return uiText("The operation couldn’t be completed.");
    }
}

// Plain text is forced because QLabel would otherwise guess, and could render an error message or
// model text as markup.
QLabel* line(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

// One run of the report: what it sends and whether Cancel has let go of it.
struct AIManuscriptReport::Generation {
    QString reportID;
    std::optional<std::string> genre;
    // Filled by requestBuilt() before anything is sent; replied() and saved() dereference it
    // without a check.
    std::optional<quenbar::ManuscriptAiRequest> request;
    // Null while there is no request on the connection for cancel() to stop.
    QUuid sending;
    bool whole = false;
    bool cancelled = false;
};

AIManuscriptReport::AIManuscriptReport(LibraryModel& model, std::shared_ptr<Library> db, std::string projectID,
                                       quenbar::Screen screen, QWidget* parent)
    : QWidget(parent), model_(model), db_(std::move(db)), projectID_(std::move(projectID)), screen_(std::move(screen)) {
    setObjectName(QStringLiteral("aiManuscriptReport"));
    if (screen_.id == "publishing:query-letter") {
        try {
            // A missing value compares unequal to the synopsis id, so a book with no last run
            // keeps the default letter.
            if (db_->aiReportResult(projectID_, "publishing") == std::optional<std::string>("publishing:query-letter#synopsis"))
                document_ = QStringLiteral("synopsis");
        } catch (const std::exception&) {
            // An unreadable last run opens on the letter.
        }
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::l);
    title_ = line(this, Type::pageTitle());
    title_->setText(uiText(screen_.label.c_str()));
    column->addWidget(title_);

    if (screen_.id == "publishing:query-letter") {
        std::vector<Segmented::Item> items{
            {QStringLiteral("letter"), uiText("Query letter"), std::nullopt, true, QString()},
            {QStringLiteral("synopsis"), uiText("One-page synopsis"), std::nullopt, true, QString()},
        };
        documentPicker_ = new Segmented(uiText("Document"), std::move(items), document_, false, 12, 12, 5, false, this);
        connect(documentPicker_, &Segmented::select, this, [this](const QVariant& choice) { setDocument(choice.toString()); });
        column->addWidget(documentPicker_, 0, Qt::AlignLeft);
    }
    if (screen_.id == "publishing:genre") {
        genreField_ = new QLineEdit(this);
        genreField_->setPlaceholderText(uiText("Genre override (optional)"));
        genreField_->setAccessibleName(genreField_->placeholderText());
        genreField_->setMaximumWidth(340);
        // Each edit goes through refresh(), because on this report a typed genre alone can enable
        // the run button.
        connect(genreField_, &QLineEdit::textChanged, this, [this](const QString& text) {
            genre_ = text;
            refresh();
        });
        column->addWidget(genreField_);
    }
    if (screen_.id == "analysis:consistency") column->addWidget(new ChapterRiskList(db_, projectID_, this));

    info_ = line(this, Type::body());
    followTheme(info_, [this] { setTextColor(info_, currentPalette().muted); });
    column->addWidget(info_);

    auto* runRow = new QHBoxLayout;
    runRow->setSpacing(Space::s);
    runButton_ = new StyledButton(ButtonKind::primary, QString(), this);
    runButton_->setIconSize(QSize(15, 15));
    followTheme(runButton_, [this] {
        runButton_->setIcon(icons::icon(QStringLiteral("sparkles"), currentPalette().accentInk, 15));
    });
    connect(runButton_, &QAbstractButton::clicked, this, &AIManuscriptReport::run);
    setup_ = new StyledButton(ButtonKind::secondary, uiText("Set up writing AI…"), this);
    connect(setup_, &QAbstractButton::clicked, this, [this] { model_.setShowAISettings(true); });
    spinner_ = new Spinner(this);
    cancel_ = new StyledButton(ButtonKind::quiet, uiText("Cancel"), this);
    connect(cancel_, &QAbstractButton::clicked, this, &AIManuscriptReport::cancel);
    runRow->addWidget(runButton_);
    runRow->addWidget(setup_);
    runRow->addWidget(spinner_);
    runRow->addWidget(cancel_);
    runRow->addStretch(1);
    column->addLayout(runRow);

    progress_ = line(this, Type::body());
    column->addWidget(progress_);
    statusLine_ = line(this, Type::body());
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(statusLine_);

    resultArea_ = new QWidget(this);
    auto* results = new QVBoxLayout(resultArea_);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(Space::l);
    column->addWidget(resultArea_);

    fullRun_ = new FullAiReport(connection(), this);
    // The configuration decides which of the run and setup buttons shows and whether the whole
    // manuscript is sent, so a change has to reach the controls.
    connect(&connection(), &WritingConnection::configurationChanged, this, &AIManuscriptReport::refresh);
    // Comes last, since load() calls showResult() and refresh(), which use the widgets built above
    // without checking most of them.
    load();
}

// The child widgets still exist here, as QWidget deletes them only after this body; cancel() ends
// in refresh(), which writes to them.
AIManuscriptReport::~AIManuscriptReport() { cancel(); }

WritingConnection& AIManuscriptReport::connection() const { return model_.writingAI(); }

QString AIManuscriptReport::reportID() const {
    const QString id = qs(screen_.id);
    // With the synopsis chosen the id becomes "publishing:query-letter#synopsis", the same string
    // the constructor looks for when it restores the last document.
    if (screen_.id == "publishing:query-letter" && document_ == QStringLiteral("synopsis"))
        return id + QStringLiteral("#synopsis");
    return id;
}

void AIManuscriptReport::setDocument(const QString& document) {
    // Switching is refused during a run because saved() and scanned() write result_ without
    // comparing ids; the finished letter would otherwise appear under the synopsis.
    if (document == document_ || running()) return;
    document_ = document;
    if (documentPicker_) documentPicker_->setSelection(document_);
    load();
}

// The genre report can run on a typed genre even when the request facts failed or have not
// arrived. A field holding only spaces does not count.
bool AIManuscriptReport::canRun() const {
    if (request_) return true;
    return reportID() == QStringLiteral("publishing:genre") && !genre_.trimmed().isEmpty();
}

// Drops everything that belongs to the previous document, then works in two steps: the stored
// result is read and shown directly, while the facts for the next run come later through a
// callback. The result therefore does not wait for them.
void AIManuscriptReport::load() {
    const int load = ++loads_;
    request_.reset();
    result_.reset();
    savedInput_.reset();
    status_.reset();
    const std::string id = reportID().toStdString();
    try {
        // The result is assigned before its input is read. If reading the input throws, the result
        // is still shown, together with the error and without its input; if decoding throws, no
        // result is shown.
        if (const auto stored = db_->aiReportStored(projectID_, id)) {
            result_ = ReportContent::decode(qs(*stored));
            savedInput_ = db_->aiReportStoredInput(projectID_, id);
        }
    } catch (const std::exception& error) {
        // The next run's facts are not asked for; the run stays unavailable.
        status_ = qs(LibraryModel::errorMessage(error));
        showResult();
        refresh();
        emit settled();
        return;
    }
    showResult();
    refresh();
    detachedCall<quenbar::ManuscriptAiRequest>(
        this, [db = db_, book = projectID_, id] { return db->aiReportInfo(book, id); },
        [this, load](const DetachedOutcome<quenbar::ManuscriptAiRequest>& outcome) {
            // Switching from letter to synopsis before the facts arrive makes loads_ 2 while the
            // first callback still holds 1, so the letter's facts never land on the synopsis.
            if (load != loads_) return;
            if (const auto* request = std::get_if<quenbar::ManuscriptAiRequest>(&outcome))
                request_ = *request;
            else
                status_ = messageOf(std::get<std::exception_ptr>(outcome));
            showResult();
            refresh();
            emit settled();
        });
}

void AIManuscriptReport::run() {
    // Repeats the conditions behind the button's state, since run() is public and can be called
    // without the button.
    if (running() || !connection().configuration().isReady() || !canRun()) return;
    // Pending edits are written first because the request is built from the library, not from the
    // editor. If they cannot be saved, nothing is sent.
    if (!model_.flushPendingSave()) return;
    const QString id = reportID();
    std::optional<std::string> genre;
    // On the genre report the optional is set even when the field is blank, and then holds an
    // empty string; other reports pass no genre.
    if (id == QStringLiteral("publishing:genre")) genre = genre_.toStdString();
    setStatus(std::nullopt);
    runTask(id, genre);
}

void AIManuscriptReport::runTask(const QString& reportID, const std::optional<std::string>& genre) {
    auto task = std::make_shared<Generation>();
    task->reportID = reportID;
    task->genre = genre;
    // From here running() is true, so the refresh below locks the controls before any work is
    // started.
    generation_ = task;
    refresh();
    if (sendsWholeManuscript(connection(), reportID)) {
        runWhole(task);
        return;
    }
    detachedCall<quenbar::ManuscriptAiRequest>(
        this,
        [db = db_, book = projectID_, id = reportID.toStdString(), genre] { return db->aiReportRequest(book, id, genre); },
        [this, task](const DetachedOutcome<quenbar::ManuscriptAiRequest>& outcome) {
            if (task->cancelled) return;
            if (const auto* request = std::get_if<quenbar::ManuscriptAiRequest>(&outcome))
                requestBuilt(task, *request);
            else
                fail(task, messageOf(std::get<std::exception_ptr>(outcome)));
        });
}

void AIManuscriptReport::requestBuilt(const std::shared_ptr<Generation>& task,
                                      const quenbar::ManuscriptAiRequest& request) {
    task->request = request;
    // The screen takes over the request that is really being sent, so the coverage line, the token
    // estimate, the review card and the chapter titles describe this run rather than the earlier
    // facts.
    request_ = request;
    showResult();
    refresh();
    // The reply may come after the screen is gone. The pointer turns null in that case and is
    // tested before use, while the shared task stays alive as long as the callback holds it.
    QPointer<AIManuscriptReport> screen(this);
    task->sending = runReport(connection(), request, task->reportID, [screen, task](const WritingOutcome& outcome) {
        if (!screen || task->cancelled) return;
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            // A request the connection cancelled (a changed configuration) ends quietly.
            if (failure->cancelled())
                screen->finish(task);
            else
                screen->fail(task, failure->message());
            return;
        }
        screen->replied(task, std::get<QString>(outcome));
    });
}

void AIManuscriptReport::runWhole(const std::shared_ptr<Generation>& task) {
    // Tells cancel() to stop fullRun_, because this path never fills in the sending id.
    task->whole = true;
    QPointer<AIManuscriptReport> screen(this);
    auto progress = [screen, task](uint32_t read, uint32_t total) {
        if (!screen || task->cancelled) return;
        // At 3 of 12 the line reads "3 of 12 passages read"; at 12 of 12 it switches to the
        // reviewing text, since the run has not ended when the last passage is read.
        screen->scanProgress_ = read == total ? uiText("Reviewing notes across the manuscript…")
                                              : uiFormat("{read} of {total} passages read",
                                                       {{"read", QLocale().toString(read)}, {"total", QLocale().toString(total)}});
        screen->refresh();
    };
    fullRun_->runFullReport(db_, qs(projectID_), task->reportID, progress,
                            [screen, task](const FullAiReport::Outcome& outcome) {
        if (!screen || task->cancelled) return;
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            if (failure->cancelled())
                screen->finish(task);
            else
                screen->fail(task, failure->message());
            return;
        }
        // When the book has changed or its edits cannot be saved, the run ends without a message
        // and the scan is not stored.
        if (!screen->bookCheck()) {
            screen->finish(task);
            return;
        }
        // The callback copies the shared pointer to the scan, which keeps the scan alive until the
        // save is done.
        detachedCall<quenbar::SavedFullAiReport>(
            screen.data(),
            [db = screen->db_, scan = std::get<std::shared_ptr<FullAiReport::Scan>>(outcome)] {
                return db->aiScanSaveState(*scan);
            },
            [screen, task](const DetachedOutcome<quenbar::SavedFullAiReport>& saved) {
                if (task->cancelled) return;
                if (const auto* value = std::get_if<quenbar::SavedFullAiReport>(&saved))
                    screen->scanned(task, *value);
                else
                    screen->fail(task, messageOf(std::get<std::exception_ptr>(saved)));
            });
    });
}

void AIManuscriptReport::scanned(const std::shared_ptr<Generation>& task, const quenbar::SavedFullAiReport& saved) {
    try {
        result_ = ReportContent::decode(qs(saved.response));
    } catch (const std::exception& error) {
        fail(task, qs(LibraryModel::errorMessage(error)));
        return;
    }
    // The revision in this input is part of the review card's identity, so it must be in place
    // before showResult() decides whether to build a new card.
    savedInput_ = saved.input;
    showResult();
    // The next run's facts follow the new draft; their failure only clears them. They are
    // applied even when Cancel came meanwhile.
    detachedCall<quenbar::ManuscriptAiRequest>(
        this, [db = db_, book = projectID_, id = task->reportID.toStdString()] { return db->aiReportInfo(book, id); },
        [this, task](const DetachedOutcome<quenbar::ManuscriptAiRequest>& outcome) {
            if (const auto* request = std::get_if<quenbar::ManuscriptAiRequest>(&outcome))
                request_ = *request;
            else
                request_.reset();
            // The second call hands the new facts to the card already shown and rebuilds the
            // result view with their chapter titles.
            showResult();
            refresh();
            // The controls unlock only here, after the facts have come or failed. If Cancel ended
            // the run earlier, finish() returns at once and leaves any newer run alone.
            finish(task);
        });
}

// The book is compared first, so edits are flushed only while this report's book is still the
// selected one. Callers treat both kinds of refusal alike and end the run quietly.
bool AIManuscriptReport::bookCheck() {
    if (model_.selectedBookID() != projectID_) return false;
    return model_.flushPendingSave();
}

void AIManuscriptReport::replied(const std::shared_ptr<Generation>& task, const QString& reply) {
    // The request has been answered, so a later cancel() must not try to stop it on the
    // connection.
    task->sending = QUuid();
    // Another book chosen, or edits that cannot be saved: the reply is dropped.
    if (!bookCheck()) {
        finish(task);
        return;
    }
    // The reply is stored with the genre and request kept in the task, the ones that produced it.
    // The fields genre_ and request_ describe the screen and are not tied to this run.
    detachedCall<std::string>(
        this,
        [db = db_, book = projectID_, id = task->reportID.toStdString(), genre = task->genre, request = *task->request,
         reply = reply.toStdString()] { return db->aiReportSaveInput(book, id, genre, request, reply); },
        [this, task](const DetachedOutcome<std::string>& outcome) {
            // A cancel during the save only keeps the outcome off the screen; nothing here takes
            // back what was stored.
            if (task->cancelled) return;
            if (const auto* stored = std::get_if<std::string>(&outcome))
                saved(task, *stored);
            else
                fail(task, messageOf(std::get<std::exception_ptr>(outcome)));
        });
}

void AIManuscriptReport::saved(const std::shared_ptr<Generation>& task, const std::string& stored) {
    // A failed decode throws before the assignment, so the previous result and its input stay as
    // they were and only the status line changes.
    try {
        result_ = ReportContent::decode(qs(stored));
    } catch (const std::exception& error) {
        fail(task, qs(LibraryModel::errorMessage(error)));
        return;
    }
    savedInput_ = task->request->input;
    showResult();
    finish(task);
}

void AIManuscriptReport::fail(const std::shared_ptr<Generation>& task, const QString& message) {
    if (task->cancelled) return;
    setStatus(message);
    finish(task);
}

void AIManuscriptReport::finish(const std::shared_ptr<Generation>& task) {
    // cancel() has already cleared the state, and a newer run may own generation_ and
    // scanProgress_ by now, so a cancelled task must not touch them.
    if (task->cancelled) return;
    if (generation_ == task) generation_.reset();
    scanProgress_.reset();
    refresh();
    emit settled();
}

void AIManuscriptReport::cancel() {
    if (!generation_) return;
    // The flag goes up before the two calls below, so a callback made from inside them finds the
    // task cancelled and does nothing.
    generation_->cancelled = true;
    if (!generation_->sending.isNull()) connection().cancel(generation_->sending);
    if (generation_->whole) fullRun_->cancel();
    generation_.reset();
    scanProgress_.reset();
    refresh();
}

void AIManuscriptReport::setStatus(std::optional<QString> status) {
    status_ = std::move(status);
    refresh();
}

// Sets the controls from the current fields alone, so it can be called at any time and has to be
// called after a change to the run, the request, the result, the status or the configuration.
void AIManuscriptReport::refresh() {
    const bool busy = running();
    const bool ready = connection().configuration().isReady();
    if (documentPicker_) documentPicker_->setEnabled(!busy);
    if (genreField_) genreField_->setEnabled(!busy);

    // Takes precedence over request_, whose coverage and token count describe a single request and
    // not a scan of the whole manuscript.
    if (sendsWholeManuscript(connection(), reportID())) {
        info_->setText(wholeManuscriptNote(connection()));
    } else if (request_) {
        info_->setText(uiText("Next run") + QStringLiteral(" · ") + qs(request_->coverage) + QStringLiteral(" · ") +
                       uiFormat("about {count} input tokens", {{"count", QLocale().toString(request_->inputTokensEstimate)}}));
    } else {
        info_->clear();
    }
    info_->setVisible(!info_->text().isEmpty());

    runButton_->setVisible(ready);
    runButton_->setText(uiText(result_ ? "Run again" : "Run analysis"));
    runButton_->setEnabled(canRun() && !busy);
    runButton_->updateGeometry();
    setup_->setVisible(!ready);
    spinner_->setVisible(busy);
    cancel_->setVisible(busy);

    progress_->setText(scanProgress_.value_or(QString()));
    progress_->setVisible(scanProgress_.has_value());
    statusLine_->setText(status_.value_or(QString()));
    statusLine_->setVisible(status_.has_value());
}

void AIManuscriptReport::showResult() {
    // Relies on the constructor having given this widget a QVBoxLayout; another layout type there
    // would make the cast invalid.
    auto* results = static_cast<QVBoxLayout*>(resultArea_->layout());
    // The result view is rebuilt on every call. It is hidden first because deleteLater() leaves it
    // in place until the event loop runs, where it would show beside its replacement.
    if (resultView_) {
        resultView_->hide();
        resultView_->deleteLater();
        resultView_ = nullptr;
    }
    if (!result_) {
        if (review_) {
            review_->hide();
            review_->deleteLater();
            review_ = nullptr;
        }
        reviewIdentity_.clear();
        return;
    }
    // A newly saved result gets a fresh card; the same one keeps its rating.
    const QString identity = reportID() + (savedInput_ ? qs(savedInput_->revision) : QString());
    // For a revision "r7" the identity is the report id followed by "r7"; without a saved input it
    // is the id alone. When load() calls a second time with the facts, the identity is unchanged
    // and the card only receives the request.
    if (!review_ || identity != reviewIdentity_) {
        if (review_) {
            review_->hide();
            review_->deleteLater();
        }
        review_ = new ReportReview(model_, reportID(), savedInput_, request_, true, resultArea_);
        // Position 0 keeps the card above the result view, which is appended.
        results->insertWidget(0, review_);
        reviewIdentity_ = identity;
    } else {
        review_->setRequest(request_);
    }
    // Of two excerpts of one chapter, the first names it.
    ChapterTitles titles;
    // Before the facts arrive the map stays empty; the next showResult() fills it.
    if (request_)
        for (const auto& excerpt : request_->excerpts) titles.emplace(qs(excerpt.id), qs(excerpt.title));
    resultView_ = new ReportResultView(*result_, reportID(), std::move(titles), resultArea_);
    results->addWidget(resultView_);
}
