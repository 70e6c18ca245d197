/*
 * Holds a conversation with a writing AI about one book: past turns in a scroller above, the
 * question area below. A question passes through ask, which checks it and has the prompt built in
 * the background, then send, then answered or failed, and these end in finish. Each question
 * carries an Asked record with its attempt number, and a callback whose number is no longer
 * attempt_ is dropped, which is how cancelling works. The turns themselves are kept by the
 * library. showConversation redraws the turns and refresh brings the other controls in line, so a
 * change of state has to be followed by whichever of the two shows it.
 */
#include "writing_ai/BookCopilot.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/Graphemes.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai/CopilotBubble.h"
#include "writing_ai/CreditWritingControls.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

constexpr int sideRoom = 24;

// The question area's own background with a line along its top.
class QuestionArea : public QWidget {
public:
    // The colours are looked up in paintEvent, so a repaint is enough to follow the theme.
    explicit QuestionArea(QWidget* parent) : QWidget(parent) { followTheme(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Palette& colors = currentPalette();
        QPainter painter(this);
        painter.fillRect(rect(), colors.bg);
        painter.fillRect(QRect(0, 0, width(), 1), colors.border);
    }
};

// The format is fixed to plain text because these labels also show manuscript passages and error
// messages; left to guess, QLabel could read angle brackets in them as markup.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    alignToLeadingEdge(label);
    return label;
}

// A bubble with at least 24 points of room on the other side.
QWidget* bubbleRow(CopilotBubble* bubble, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A question is pushed to the trailing side by room and stretch in front of it; an answer has
    // them behind it and stays on the leading side.
    const bool trailing = bubble->kind() == CopilotBubble::Kind::question;
    if (trailing) {
        layout->addSpacing(sideRoom);
        layout->addStretch(1);
    }
    layout->addWidget(bubble, 0, Qt::AlignTop);
    if (!trailing) {
        layout->addStretch(1);
        layout->addSpacing(sideRoom);
    }
    // A long bubble takes the whole row but the room beside it.
    layout->setStretchFactor(bubble, 100);
    // Maximum stops a short bubble at its own preferred width, whatever its stretch. A long one
    // shares the row with the stretch 100 to 1: of 300 points, 24 are fixed and about 273 of the
    // other 276 go to the bubble.
    bubble->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    return row;
}

}  // namespace

std::vector<BookCopilot::QuickPrompt> BookCopilot::standardQuickPrompts() {
    return {{uiText("Continue this scene"), uiText("I'm stuck on this scene. Give me three directions to continue.")},
            {uiText("Check continuity"), uiText("Check continuity across the supplied chapters.")},
            {uiText("Review my prose"), uiText("Suggest prose improvements for my current chapter.")}};
}

BookCopilot::BookCopilot(LibraryModel& model, std::string bookId, QString selectedExcerpt, QWidget* parent,
                         std::vector<QuickPrompt> quickPrompts)
    : QWidget(parent), model_(model), bookId_(std::move(bookId)), selectedExcerpt_(std::move(selectedExcerpt)),
      quickPrompts_(std::move(quickPrompts)) {
    setObjectName(QStringLiteral("book-copilot"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroller_ = new QScrollArea(this);
    scroller_->setWidgetResizable(true);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    conversation_ = new QVBoxLayout(page);
    conversation_->setContentsMargins(0, 0, 0, Space::s);
    conversation_->setSpacing(Space::s);
    scroller_->setWidget(page);
    page->setAutoFillBackground(false);
    scroller_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroller_, 1);

    auto* area = new QuestionArea(this);
    auto* rows = new QVBoxLayout(area);
    rows->setContentsMargins(0, Space::s, 0, 0);
    rows->setSpacing(Space::s);
    column->addWidget(area);

    prompts_ = new QWidget(area);
    auto* promptRows = new QVBoxLayout(prompts_);
    promptRows->setContentsMargins(0, 0, 0, 0);
    promptRows->setSpacing(Space::xs);
    for (const auto& [label, question] : quickPrompts_) {
        auto* button = new QPushButton(label, prompts_);
        button->setObjectName(QStringLiteral("quick-prompt"));
        button->setFont(Type::body());
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(question);
        // ask takes its text from the field, so the prompt is put there first and replaces
        // anything typed. If ask then refuses, the prompt stays in the field.
        connect(button, &QPushButton::clicked, this, [this, question] {
            setQuestion(question);
            ask();
        });
        promptRows->addWidget(button, 0, Qt::AlignLeft);
    }
    rows->addWidget(prompts_);
    setUp_ = new StyledButton(ButtonKind::secondary, uiText("Set up writing AI…"), area);
    connect(setUp_, &StyledButton::clicked, this, [this] { model_.setShowAISettings(true); });
    rows->addWidget(setUp_, 0, Qt::AlignLeft);

    passageRow_ = new QWidget(area);
    auto* passage = new QHBoxLayout(passageRow_);
    passage->setContentsMargins(0, 0, 0, 0);
    passage->setSpacing(Space::xs);
    auto* quote = new QLabel(passageRow_);
    passage->addWidget(quote, 0, Qt::AlignTop);
    passageLabel_ = plainLabel({}, Type::caption(), passageRow_);
    passageLabel_->setObjectName(QStringLiteral("copilot-passage"));
    passage->addWidget(passageLabel_, 1, Qt::AlignTop);
    auto* remove = new QPushButton(uiText("Remove passage"), passageRow_);
    remove->setFont(Type::caption());
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    // This affects the next question only; one already running has its own copy of the passage in
    // its Asked record.
    connect(remove, &QPushButton::clicked, this, [this] {
        selectedExcerpt_.clear();
        refresh();
    });
    passage->addWidget(remove, 0, Qt::AlignTop);
    rows->addWidget(passageRow_);

    credits_ = new CreditWritingControls(model_.writingAI(), QStringLiteral("copilot"), area);
    connect(credits_, &CreditWritingControls::optionsChanged, this, &BookCopilot::refresh);
    rows->addWidget(credits_);

    auto* askRow = new QHBoxLayout;
    askRow->setSpacing(Space::s);
    field_ = new QPlainTextEdit(area);
    field_->setObjectName(QStringLiteral("copilot-question-field"));
    field_->setPlaceholderText(uiText("Ask Copilot about this book…"));
    field_->setFont(Type::body());
    field_->setTabChangesFocus(true);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets eventFilter see Return before the field turns it into a new line.
    field_->installEventFilter(this);
    // From here on a change of the field's text runs refresh, which uses the spinner, the buttons
    // and the message label made further down. The field must therefore get no text until the
    // constructor has made them all.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        fitQuestionField();
        refresh();
    });
    askRow->addWidget(field_, 1, Qt::AlignBottom);
    spinner_ = new Spinner(area);
    askRow->addWidget(spinner_, 0, Qt::AlignBottom);
    cancel_ = new StyledButton(ButtonKind::secondary, uiText("Cancel"), area);
    connect(cancel_, &StyledButton::clicked, this, &BookCopilot::cancel);
    askRow->addWidget(cancel_, 0, Qt::AlignBottom);
    sendButton_ = new StyledButton(ButtonKind::primary, uiText("Send"), area);
    sendButton_->setObjectName(QStringLiteral("copilot-send"));
    connect(sendButton_, &StyledButton::clicked, this, &BookCopilot::ask);
    askRow->addWidget(sendButton_, 0, Qt::AlignBottom);
    rows->addLayout(askRow);

    messageLabel_ = plainLabel({}, Type::caption(), area);
    messageLabel_->setObjectName(QStringLiteral("copilot-message"));
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(messageLabel_);

    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &BookCopilot::refresh);
    followTheme(this, [this, quote] {
        const Palette& colors = currentPalette();
        setTextColor(passageLabel_, colors.ink2);
        setTextColor(messageLabel_, colors.ink);
        quote->setPixmap(icons::pixmap(QStringLiteral("text.quote"), colors.muted, 14, devicePixelRatioF()));
        setUp_->setIcon(icons::icon(QStringLiteral("sparkles"), setUp_->currentLook().label, 14));
        sendButton_->setIcon(icons::icon(QStringLiteral("paperplane.fill"), sendButton_->currentLook().label, 14));
        for (auto* button : prompts_->findChildren<QPushButton*>())
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }"
                                                 "QPushButton:disabled { color: %2; }")
                                      .arg(colors.link.name(), colors.muted.name()));
        for (auto* button : passageRow_->findChildren<QPushButton*>())
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }").arg(colors.link.name()));
        // The labels of the empty conversation are given their colours when they are made, so they
        // have to be built again for a new theme.
        showConversation();
    });
    fitQuestionField();
    showConversation();
    refresh();
}

BookCopilot::~BookCopilot() {
    // While the prompt is still being built there is no request to cancel, and send_ is empty.
    if (send_) model_.writingAI().cancel(*send_);
}

QString BookCopilot::question() const { return field_->toPlainText(); }

void BookCopilot::setQuestion(const QString& text) {
    // Setting the same text again would still move the cursor to the start and clear the undo
    // history.
    if (text != field_->toPlainText()) field_->setPlainText(text);
}

bool BookCopilot::usesCredits() const { return model_.writingAI().configuration().service == ModelService::quenbar; }

// Tells whether the service could take a question, not whether there is one to send: ask tests the
// text and running_ itself. A service other than quenbar needs only a ready configuration; quenbar
// also needs credit options that are Available or LegacyAutomatic.
bool BookCopilot::canAsk() const {
    if (!model_.writingAI().configuration().isReady()) return false;
    if (!usesCredits()) return true;
    const auto& options = credits_->options().value;
    return std::holds_alternative<CreditWritingOptions::Available>(options) ||
           std::holds_alternative<CreditWritingOptions::LegacyAutomatic>(options);
}

void BookCopilot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again each time the panel is hidden and shown; the flag keeps the history
    // from being read, and the view from jumping, more than once.
    if (loaded_) return;
    loaded_ = true;
    load();
}

void BookCopilot::load() {
    const auto library = model_.library();
    if (!library) return;
    try {
        turns_ = library->writerActionTurnHistory(bookId_);
    } catch (const std::exception& error) {
        // The panel stays usable after a failed read: turns_ is left as it was and the message
        // appears below the field.
        message_ = QString::fromStdString(LibraryModel::errorMessage(error));
    }
    showConversation();
    refresh();
    jumpToBottom();
}

void BookCopilot::ask() {
    const QString text = question().trimmed();
    // Return and the quick prompts reach this method without passing the Send button, so its
    // conditions are tested again here.
    if (running_ || !canAsk() || text.isEmpty()) return;
    const auto library = model_.library();
    // The prompt is built from the library, so edits still waiting have to be saved first. If that
    // does not succeed, the question stays in the field and nothing is sent.
    if (!library || !model_.flushPendingSave()) return;
    Asked asked;
    // Kept to be compared once the prompt is ready, so that a question is not sent with settings
    // other than those it was asked under.
    asked.snapshot = model_.writingAI().configuration();
    asked.text = text;
    asked.passage = selectedExcerpt_;
    asked.full = selectedExcerpt_.isEmpty()
                     ? text
                     : text + QStringLiteral("\n\nSelected manuscript passage:\n\u201C") + selectedExcerpt_ + QStringLiteral("\u201D");
    // The limit covers the question as sent. The heading, line breaks and quotation marks around a
    // passage add 33 characters, so a question of 20 with a passage of 100 counts as 153.
    if (graphemeCount(asked.full) > longestQuestion) {
        message_ = uiText("Shorten the question or remove the selected passage.");
        refresh();
        return;
    }
    asked.chapter = model_.openChapterID();
    // Taken only after the last refusal. A new number makes callbacks of earlier questions stale.
    asked.attempt = ++attempt_;
    if (usesCredits()) asked.creditModel = credits_->selectedModel();
    message_.clear();
    // Shows the question in the conversation at once; finish and cancel take it away again.
    pendingQuestion_ = asked.full;
    running_ = true;
    showConversation();
    refresh();
    jumpToBottom();

    using Built = std::variant<quenbar::WritingPrompt, std::string>;
    QPointer<BookCopilot> self(this);
    // The work gets copies of the book id, question and chapter and touches neither this nor its
    // widgets, since the panel may be changed or destroyed meanwhile. An exception is caught
    // inside and returned as the string side of Built, so that the second function can report it.
    quenbar::background::run(this, [library, book = bookId_, full = asked.full.toStdString(),
                                    chapter = asked.chapter]() -> Built {
        try {
            return library->writerActionTurnRequest(book, full, chapter);
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [self, asked](const Built& built) {
        // The panel may be gone, or the question cancelled and another one asked, by the time the
        // prompt is ready.
        if (!self || self->attempt_ != asked.attempt) return;
        if (const auto* failure = std::get_if<std::string>(&built)) return self->failed(asked, QString::fromStdString(*failure));
        // Settings changed while the prompt was built: the question ends without a word.
        if (self->model_.writingAI().configuration() != asked.snapshot) return self->finish(asked);
        self->send(asked, std::get<quenbar::WritingPrompt>(built));
    });
}

void BookCopilot::send(const Asked& asked, const quenbar::WritingPrompt& prompt) {
    WritingRequest request;
    request.prompt = prompt;
    request.feature = QStringLiteral("copilot");
    request.creditModel = asked.creditModel;
    QPointer<BookCopilot> self(this);
    send_ = model_.writingAI().send(request, [self, asked](const WritingOutcome& outcome) {
        // The number is tested before send_ is reset; otherwise a late callback of a cancelled
        // question would wipe the id of the request now running, and cancel could no longer reach
        // it.
        if (!self || self->attempt_ != asked.attempt) return;
        self->send_.reset();
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            // A refused credit choice sends the controls back to fetching prices.
            if (self->usesCredits()) self->credits_->requestFailed(*failure);
            // A cancelled request is no error to report: message_ was emptied in ask, so the
            // question ends without a word.
            if (failure->cancelled()) return self->finish(asked);
            return self->failed(asked, failure->message());
        }
        self->answered(asked, std::get<QString>(outcome));
    });
}

// The answer is shown only through the turns that writerActionSaveTurn returns. If saving throws,
// the error is shown instead and the question stays in the field, ready to be sent again.
void BookCopilot::answered(const Asked& asked, const QString& answer) {
    const auto library = model_.library();
    if (!library) return failed(asked, {});
    try {
        // The saved question is the full one, passage included, so the finished turn reads the
        // same as the pending bubble it replaces.
        turns_ = library->writerActionSaveTurn(bookId_, asked.full.toStdString(), answer.toStdString());
    } catch (const std::exception& error) {
        return failed(asked, QString::fromStdString(LibraryModel::errorMessage(error)));
    }
    // A question typed while this one ran stays; so does another passage.
    if (question().trimmed() == asked.text) field_->clear();
    if (selectedExcerpt_ == asked.passage) selectedExcerpt_.clear();
    finish(asked);
    jumpToBottom();
}

void BookCopilot::failed(const Asked& asked, const QString& message) {
    // Set before finish, whose refresh puts the message on screen.
    message_ = message;
    finish(asked);
}

void BookCopilot::finish(const Asked& asked) {
    // Keeps an outdated question from ending the one that has taken its place.
    if (attempt_ != asked.attempt) return;
    running_ = false;
    // Has to be cleared before the redraw, or an answered question would appear twice: in its turn
    // and again as pending.
    pendingQuestion_.reset();
    showConversation();
    refresh();
}

void BookCopilot::cancel() {
    if (!running_) return;
    // Raised before the request is cancelled, so that a callback arriving during the call is
    // already stale. If question 3 is running, attempt_ becomes 4, and whatever still comes for 3
    // is ignored.
    ++attempt_;
    if (send_) model_.writingAI().cancel(*send_);
    // The stale callback returns before its own reset, so the id has to be dropped here.
    send_.reset();
    running_ = false;
    pendingQuestion_.reset();
    showConversation();
    refresh();
}

// Builds the whole conversation anew from turns_ and pendingQuestion_. The old widgets are hidden
// right away, because deleteLater removes them only once control is back in the event loop.
void BookCopilot::showConversation() {
    while (QLayoutItem* item = conversation_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* page = scroller_->widget();
    const Palette& colors = currentPalette();
    // The introduction gives way as soon as a question is pending, and returns if that question
    // ends without a saved turn.
    if (turns_.empty() && !pendingQuestion_) {
        auto* empty = new QWidget(page);
        auto* lines = new QVBoxLayout(empty);
        lines->setContentsMargins(Space::sides(0, Space::xs));
        lines->setSpacing(Space::s);
        auto* title = plainLabel(uiText("Ask about your manuscript"), Type::headline(), empty);
        setTextColor(title, colors.ink);
        auto* help = plainLabel(
            uiText("Copilot can help with plot, structure, character consistency, and line-level edits."), Type::body(), empty);
        setTextColor(help, colors.muted);
        lines->addWidget(title);
        lines->addWidget(help);
        conversation_->addWidget(empty);
    }
    // Turns are drawn in the order of turns_, numbered from 0 in their object names, with the
    // pending question after them.
    for (std::size_t i = 0; i < turns_.size(); ++i) {
        auto* turn = new QWidget(page);
        turn->setObjectName(QStringLiteral("turn-%1").arg(i));
        auto* pair = new QVBoxLayout(turn);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(Space::s);
        const auto& t = turns_[i];
        pair->addWidget(bubbleRow(new CopilotBubble(CopilotBubble::Kind::question, QString::fromStdString(t.question)), turn));
        pair->addWidget(bubbleRow(new CopilotBubble(CopilotBubble::Kind::answer, QString::fromStdString(t.answer)), turn));
        conversation_->addWidget(turn);
    }
    if (pendingQuestion_)
        conversation_->addWidget(bubbleRow(new CopilotBubble(CopilotBubble::Kind::question, *pendingQuestion_), page));
    auto* bottom = new QWidget(page);
    bottom->setObjectName(QStringLiteral("copilot-bottom"));
    bottom->setFixedHeight(1);
    conversation_->addWidget(bottom);
    // Takes up the spare height, so that a short conversation sits at the top and is not spread
    // over the page.
    conversation_->addStretch(1);
}

// Works out every control from the current state and keeps nothing of its own, so it can be called
// at any time after construction and more than once in a row.
void BookCopilot::refresh() {
    const WritingConfiguration configuration = model_.writingAI().configuration();
    const bool ready = configuration.isReady();
    // Inside this method the name means the flag, not the method that sends a question.
    const bool ask = canAsk();
    // Quick prompts are offered only before the first turn. They can be visible yet disabled, when
    // the service is ready but its credit options do not allow a question.
    prompts_->setVisible(ready && turns_.empty() && !pendingQuestion_);
    for (auto* button : prompts_->findChildren<QPushButton*>()) button->setEnabled(ask);
    setUp_->setVisible(!ready);
    passageRow_->setVisible(!selectedExcerpt_.isEmpty());
    passageLabel_->setText(selectedExcerpt_);
    // At most three lines of the passage.
    passageLabel_->setMaximumHeight(QFontMetrics(passageLabel_->font()).lineSpacing() * 3);
    credits_->setVisible(usesCredits() && ready);
    credits_->setRunning(running_);
    field_->setEnabled(ready);
    spinner_->setVisible(running_);
    cancel_->setVisible(running_);
    sendButton_->setVisible(!running_);
    // running_ needs no test here, since the button is hidden while a question runs.
    sendButton_->setEnabled(ask && !question().trimmed().isEmpty());
    messageLabel_->setVisible(!message_.isEmpty());
    messageLabel_->setText(message_);
    emit stateChanged();
}

void BookCopilot::jumpToBottom() {
    // Waits for the event loop, so that the rebuilt conversation is in place before its height is
    // used. Activating the layout then brings sizes up to date; an old maximum would end the glide
    // above the newest turn.
    QTimer::singleShot(0, this, [self = QPointer<BookCopilot>(this)] {
        if (!self) return;
        self->scroller_->widget()->layout()->activate();
        QScrollBar* bar = self->scroller_->verticalScrollBar();
        // The scroll bar owns the animation, which therefore cannot outlive it, and
        // DeleteWhenStopped removes it after the glide.
        auto* glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(200);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setStartValue(bar->value());
        glide->setEndValue(bar->maximum());
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void BookCopilot::fitQuestionField() {
    // From one line to five, then it scrolls.
    const QFontMetrics metrics(field_->font());
    // A QPlainTextEdit's document gives its height in lines, not pixels, with wrapped lines
    // counted. Seven lines at a spacing of 16 therefore show as five: 5 * 16 = 80 plus the frame,
    // with a scroll bar for the rest.
    const int lines = int(field_->document()->size().height());
    const int shown = std::clamp(lines, 1, 5);
    const QMargins margins = field_->contentsMargins();
    const int frame = int(field_->document()->documentMargin() * 2) + margins.top() + margins.bottom() + 4;
    field_->setFixedHeight(metrics.lineSpacing() * shown + frame);
    field_->setVerticalScrollBarPolicy(lines > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool BookCopilot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter asks, while Shift with either falls through and starts a new line. The
        // key is swallowed even if ask refuses, so that no stray line break is left in the
        // question.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            ask();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
