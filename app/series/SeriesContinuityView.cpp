/*
 * Runs an AI check over the books of one series and draws its outcome. The constructor asks for a
 * prepared request; startCheck() sends its prompt, parses the reply against the books that were
 * sent, then prepares the request again and accepts the result if the books still match. The
 * outcome lives in request_, result_, message_ and running_, and refresh() redraws the sheet from
 * them, so a change to one of them has to be followed by refresh(). Late callbacks are sorted out
 * by check_ for a check and by closed_ for the first load.
 */
#include "series/SeriesContinuityView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <variant>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

using Prepared = std::variant<quenbar::SeriesReviewRequest, std::string>;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A failure comes back as the string alternative of Prepared instead of an exception, so the work
// handed to background::run delivers both outcomes to its callback as a value. Callers look for
// the string first and then take the request.
Prepared prepare(const std::shared_ptr<quenbar::bindings::BookLibrary>& db, const std::string& id) {
    try {
        return db->seriesVerifyRequest(id);
    } catch (const std::exception& error) {
        return LibraryModel::errorMessage(error);
    }
}

// The same books, text for text.
bool sameBooks(const std::vector<quenbar::SeriesReviewBook>& a, const std::vector<quenbar::SeriesReviewBook>& b) {
    // Unequal sizes end it here, which also keeps b[i] in range below. Books are compared by
    // position, so the same two books in swapped order count as a change.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].label != b[i].label || a[i].title != b[i].title ||
            a[i].material != b[i].material)
            return false;
    return true;
}

// Plain text format keeps markup in the text from being rendered: a quote containing <b> shows
// those characters. The colour is fixed at creation, so a theme change needs a new label.
QLabel* selectable(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// The card copies what it needs into labels while it is built and keeps no link to the finding, so
// result_ may be replaced while an old card still waits for deletion.
class FindingCard : public QWidget {
public:
    explicit FindingCard(const quenbar::SeriesReviewFinding& finding, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("series-finding"));
        const Palette& colors = currentPalette();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Space::even(Space::s));
        column->setSpacing(Space::xs);
        QFont caption = Type::footnote();
        caption.setBold(true);
        // A category of "plot_hole" with a severity of "minor" reads "Plot Hole · Minor".
        column->addWidget(selectable(SeriesContinuityView::heading(finding.category) + QStringLiteral(" \u00B7 ") +
                                         SeriesContinuityView::heading(finding.severity),
                                     caption, colors.muted, this));
        column->addWidget(selectable(qs(finding.description), Type::headline(), colors.ink, this));
        for (const auto& source : finding.sources)
            column->addWidget(selectable(qs(source.title) + QStringLiteral(" \u00B7 \u201C") + qs(source.quote) +
                                             QStringLiteral("\u201D"),
                                         Type::body(), colors.ink2, this));
        // An empty suggestion gets no label, since a blank one would still take up a line and its
        // spacing.
        if (!finding.suggestion.empty())
            column->addWidget(selectable(qs(finding.suggestion), Type::caption(), colors.ink2, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The corners outside this path stay unpainted, so the sheet behind shows through there.
        box.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(box, currentPalette().bgSunken);
    }
};

}  // namespace

// Underscores become spaces, then the text is split and rejoined on spaces. "PLOT_hole" gives
// "Plot Hole". Two underscores in a row leave an empty word, which is skipped by the loop and
// comes back as a double space.
QString SeriesContinuityView::heading(const std::string& text) {
    QStringList words = qs(text).replace(u'_', u' ').split(u' ');
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

// cards_ is built on list_, so list_ has to stay declared before it in the class: members are
// initialised in declaration order. The id and title parameters are moved from here, so the body
// must use title_.
SeriesContinuityView::SeriesContinuityView(std::shared_ptr<quenbar::bindings::BookLibrary> db, QString id,
                                           QString title, LibraryModel& model, QWidget* parent)
    : Sheet(uiText("Series continuity"), parent), db_(std::move(db)), id_(std::move(id)), title_(std::move(title)),
      model_(model), coverage_(new QLabel(this)), spinner_(new Spinner(this)),
      cancel_(addActionButton(SheetAction::secondary, uiText("Cancel check"))),
      run_(addActionButton(SheetAction::primary, uiText("Check series"))), messageLabel_(new QLabel(this)),
      scroller_(new QScrollArea(this)), list_(new QWidget), cards_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("series-continuity"));
    setMinimumSize(450, 350);
    resize(560, 480);
    auto* column = body();
    setCloseControl(uiText("Done"))->setShortcut(QKeySequence::Cancel);
    auto* series = new QLabel(title_, this);
    series->setTextFormat(Qt::PlainText);
    series->setFont(Type::headline());
    column->addWidget(series);
    coverage_->setTextFormat(Qt::PlainText);
    coverage_->setWordWrap(true);
    coverage_->setFont(Type::caption());
    column->addWidget(coverage_);
    addToActionRow(spinner_);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel_->setFont(Type::caption());
    column->addWidget(messageLabel_);
    scroller_->setWidgetResizable(true);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(Space::m);
    // This stretch stays the last item of cards_. It pushes the cards to the top, and refresh()
    // relies on it when it clears and refills the layout.
    cards_->addStretch(1);
    scroller_->setWidget(list_);
    scroller_->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the background fill on for the widget it takes over.
    list_->setAutoFillBackground(false);
    column->addWidget(scroller_, 1);
    connect(run_, &QPushButton::clicked, this, &SeriesContinuityView::startCheck);
    connect(cancel_, &QPushButton::clicked, this, &SeriesContinuityView::cancelCheck);
    // Summary and cards take their colours when they are built, so a theme change goes through
    // refresh() to build them anew.
    followTheme(this, [this, series] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {series, messageLabel_}) setTextColor(label, colors.ink);
        setTextColor(coverage_, colors.muted);
        refresh();
    });
    // Until this load delivers a request, refresh() keeps the run button and the coverage text
    // hidden.
    loadRequest();
}

SeriesContinuityView::~SeriesContinuityView() {
    // Covers a sheet destroyed without done(), for instance together with its parent, while a send
    // is still out.
    if (send_) model_.writingAI().cancel(*send_);
}

void SeriesContinuityView::done(int result) {
    // Closing the sheet cancels the load and the check: nothing either returns is shown.
    closed_ = true;
    // With closed_ already set, a slot that answers stateChanged from here cannot start a new
    // check. When no check runs this returns at once, and closed_ alone stops a pending load from
    // writing to the sheet.
    cancelCheck();
    Sheet::done(result);
}

void SeriesContinuityView::loadRequest() {
    QPointer<SeriesContinuityView> self(this);
    // The work captures copies of the library pointer and the id, not the sheet, so it can outlive
    // the sheet. The callback reaches the sheet through a QPointer that turns null once the sheet
    // is gone.
    const auto load = [db = db_, id = id_.toStdString()] { return prepare(db, id); };
    quenbar::background::run(this, load, [self](const Prepared& prepared) {
        if (!self || self->closed_) return;
        // On failure request_ stays empty, so the message is shown and the run button remains
        // hidden.
        if (const auto* failure = std::get_if<std::string>(&prepared))
            self->message_ = qs(*failure);
        else
            self->request_ = std::get<quenbar::SeriesReviewRequest>(prepared);
        self->refresh();
    });
}

void SeriesContinuityView::startCheck() {
    if (running_ || !request_ || closed_) return;
    message_.clear();
    running_ = true;
    // From 0, the first start makes this 1. A cancel raises it to 2, so a reply still carrying 1
    // is dropped, and the next start uses 3.
    const int check = ++check_;
    // A copy, because request_ is replaced when the reply has been parsed, and the comparison
    // needs the books the prompt was made from.
    const quenbar::SeriesReviewRequest sent = *request_;
    refresh();
    WritingRequest request;
    request.prompt = sent.prompt;
    request.feature = QStringLiteral("series-continuity");
    QPointer<SeriesContinuityView> self(this);
    send_ = model_.writingAI().send(request, [self, check, sent](const WritingOutcome& outcome) {
        if (!self || self->check_ != check) return;
        // The send is over, so a later cancelCheck() or the destructor must not try to cancel it.
        self->send_.reset();
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            // The sheet's own cancel never gets here; a cancellation now came from the
            // connection, when the AI settings changed, and the check must end with it.
            if (failure->cancelled()) return self->finish(std::nullopt, uiText("The check was cancelled."));
            return self->finish(std::nullopt, failure->message());
        }
        quenbar::SeriesReviewResult result;
        try {
            // The reply is parsed against the books of the request that was sent, not the current
            // request_. A reply the parser throws on ends the check with that error as its
            // message.
            result = quenbar::bindings::seriesReviewParse(sent.books, std::get<QString>(outcome).toStdString());
        } catch (const std::exception& error) {
            return self->finish(std::nullopt, qs(LibraryModel::errorMessage(error)));
        }
        // Reads the books again to learn whether they changed while the model was working. During
        // this step send_ is empty but running_ is still true, so a cancel takes effect through
        // check_ alone.
        quenbar::background::run(
            self.data(), [db = self->db_, id = self->id_.toStdString()] { return prepare(db, id); },
            [self, check, sent, result](const Prepared& prepared) {
                if (!self || self->check_ != check) return;
                if (const auto* failure = std::get_if<std::string>(&prepared))
                    return self->finish(std::nullopt, qs(*failure));
                // Stored before the comparison, so after a mismatch the coverage text and the next
                // run already use the new material.
                self->request_ = std::get<quenbar::SeriesReviewRequest>(prepared);
                if (sameBooks(self->request_->books, sent.books))
                    self->finish(result, {});
                else
                    self->finish(std::nullopt,
                                 uiText("A book changed during the check. Run again to include the new material."));
            });
    });
}

void SeriesContinuityView::cancelCheck() {
    if (!running_) return;
    // Raised before cancel(), so a callback made from inside that call already finds its number
    // outdated and returns.
    ++check_;
    if (send_) model_.writingAI().cancel(*send_);
    send_.reset();
    running_ = false;
    refresh();
}

void SeriesContinuityView::finish(std::optional<quenbar::SeriesReviewResult> result, const QString& message) {
    // An empty result leaves result_ alone: when a second check fails, the findings of the first
    // stay on screen under the new message. A success passes an empty message, which hides the
    // message label.
    if (result) result_ = std::move(result);
    message_ = message;
    running_ = false;
    refresh();
}

void SeriesContinuityView::refresh() {
    coverage_->setText(request_ ? qs(request_->coverage) : QString());
    coverage_->setVisible(request_.has_value());
    spinner_->setVisible(running_);
    cancel_->setVisible(running_);
    // The label depends on result_, so after a first check that failed the button still reads
    // "Check series".
    run_->setText(result_ ? uiText("Run again") : uiText("Check series"));
    run_->setVisible(!running_ && request_.has_value());
    messageLabel_->setText(message_);
    messageLabel_->setVisible(!message_.isEmpty());
    scroller_->setVisible(result_.has_value());
    // Takes items from the front until one is left, which is the stretch added in the constructor.
    while (cards_->count() > 1) {
        QLayoutItem* item = cards_->takeAt(0);
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop. Without hiding, the old widget, now outside the
            // layout, would stay visible over the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which has to be deleted here; the widget it wrapped
        // is a separate object.
        delete item;
    }
    if (result_) {
        // Inserting at a rising index keeps the order and pushes the stretch along: with two
        // findings the summary is at 0, the cards at 1 and 2, and the stretch at 3.
        int index = 0;
        cards_->insertWidget(index++, selectable(qs(result_->summary), Type::body(), currentPalette().ink, list_));
        for (const auto& finding : result_->findings) cards_->insertWidget(index++, new FindingCard(finding, list_));
    }
    emit stateChanged();
}
