/*
 * Runs one rewrite of a passage at a time and lays out the sheet from its state. suggest builds a
 * prompt, passes it through the voices, then sends it on the writing connection; finish stores the
 * reply or the failure, and replaceSelection puts the reply into the editor. running_ marks the
 * sheet as busy, and its serial number tells a live answer from one that comes after a cancel.
 * Methods change the fields first and then call refresh, which sets the controls from them.
 */
#include "writing_ai/RewritePassage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/Segmented.h"
#include "controls/Sheet.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai/CreditWritingControls.h"
#include "writing_ai_service/Voices.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Wraps a label in a frameless box that scrolls vertically once the text is taller than maxHeight.
// Plain text format keeps a passage holding something like "<b>" from being read as markup. The
// scroll area takes ownership of the label, which is why callers create it without a parent.
QScrollArea* textBox(QLabel* label, int maxHeight, QWidget* parent) {
    auto* box = new QScrollArea(parent);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(Type::body());
    label->setContentsMargins(Space::even(Space::s));
    box->setWidget(label);
    box->setMaximumHeight(maxHeight);
    return box;
}

}  // namespace

// replyLabel_ is declared before replyBox_ in the class and so is initialised first; the other
// order would hand textBox a pointer with no value yet.
RewritePassage::RewritePassage(const SelectedPassage& passage, LibraryModel& model, QWidget* parent)
    : Sheet(uiText("Rewrite selection"), parent), passage_(passage), model_(model),
      picker_(new Segmented(uiText("Edit"),
                            {{QStringLiteral("shorter"), uiText("Shorter")},
                             {QStringLiteral("vivid"), uiText("More vivid")},
                             {QStringLiteral("less_telly"), uiText("Show, don’t tell")},
                             {QStringLiteral("custom"), uiText("Custom")}},
                            QStringLiteral("shorter"), false, 12, 12, 5, false, this)),
      instructionField_(new QPlainTextEdit(this)), messageLabel_(new QLabel(this)),
      replyHeading_(new QLabel(uiText("Suggested rewrite"), this)), replyLabel_(new QLabel),
      replyBox_(textBox(replyLabel_, 175, this)), spinner_(new Spinner(this)),
      close_(setCloseControl(uiText("Close"))) {
    addToActionRow(spinner_);
    cancel_ = addActionButton(SheetAction::secondary, uiText("Cancel"));
    request_ = addActionButton(SheetAction::primary, uiText("Suggest rewrite"));
    replace_ = addActionButton(SheetAction::primary, uiText("Replace selection"));
    setObjectName(QStringLiteral("rewrite-passage"));
    request_->setObjectName(QStringLiteral("rewrite-request"));
    setWindowTitle(uiText("Rewrite selection"));
    setFixedWidth(520);
    QVBoxLayout* column = body();
    auto* words = new QLabel(passage_.words);
    auto* wordsBox = textBox(words, 95, this);
    wordsBox->setObjectName(QStringLiteral("rewrite-words"));
    column->addWidget(wordsBox);
    column->addWidget(picker_, 0, Qt::AlignLeft);
    instructionField_->setPlaceholderText(uiText("Editing instructions"));
    instructionField_->setFixedHeight(60);
    column->addWidget(instructionField_);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel_->setFont(Type::caption());
    column->addWidget(messageLabel_);
    credits_ = new CreditWritingControls(model_.writingAI(), QStringLiteral("rewrite"), this);
    connect(credits_, &CreditWritingControls::optionsChanged, this, &RewritePassage::refresh);
    column->addWidget(credits_);
    setUp_ = new StyledButton(ButtonKind::secondary, uiText("Set up writing AI…"), this);
    connect(setUp_, &StyledButton::clicked, this, [this] { model_.setShowAISettings(true); });
    column->addWidget(setUp_, 0, Qt::AlignLeft);
    replyHeading_->setFont(Type::bodyStrong());
    column->addWidget(replyHeading_);
    replyBox_->setObjectName(QStringLiteral("rewrite-reply"));
    column->addWidget(replyBox_);
    // Return replaces once there is a suggestion, as the sheet's default button.
    returnKey_ = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(returnKey_, &QShortcut::activated, this, &RewritePassage::replaceSelection);

    connect(picker_, &Segmented::select, this, [this](const QVariant& choice) { setIntent(choice.toString()); });
    connect(instructionField_, &QPlainTextEdit::textChanged, this,
            [this] { setInstruction(instructionField_->toPlainText()); });
    connect(cancel_, &QAbstractButton::clicked, this, &RewritePassage::cancel);
    connect(request_, &QAbstractButton::clicked, this, &RewritePassage::suggest);
    connect(replace_, &QAbstractButton::clicked, this, &RewritePassage::replaceSelection);
    // The passage label has no member, so the closure captures it to recolour it with the others.
    followTheme(this, [this, words] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {words, messageLabel_, replyHeading_, replyLabel_}) setTextColor(label, colors.ink);
        setUp_->setIcon(icons::icon(QStringLiteral("sparkles"), setUp_->currentLook().label, 14));
    });
    // Has to come last: refresh uses credits_, setUp_, returnKey_ and the action buttons, which
    // are null until the lines above create them.
    refresh();
}

// A closed sheet leaves nothing running behind it.
RewritePassage::~RewritePassage() {
    // While the prompt is still being made there is no send id and nothing to cancel; the
    // callbacks then find their QPointer null and return.
    if (running_ && running_->send) model_.writingAI().cancel(*running_->send);
}

// A new kind of edit drops the suggestion and message made for the old one. Choosing the current
// kind again returns early and keeps both.
void RewritePassage::setIntent(const QString& intent) {
    if (intent == intent_) return;
    intent_ = intent;
    reply_.clear();
    message_.clear();
    refresh();
}

// Changed instructions make the suggestion stale, so it goes. message_ stays, so a failure can
// still be read while the instructions are edited.
void RewritePassage::setInstruction(const QString& instruction) {
    if (instruction == instruction_) return;
    instruction_ = instruction;
    reply_.clear();
    refresh();
}

bool RewritePassage::creditMode() const { return model_.writingAI().configuration().service == ModelService::quenbar; }

// With account credits a request waits for the prices; the automatic choice needs none.
bool RewritePassage::creditsAllowRequest() const {
    // Outside credits this does not look at the configuration at all; a request may start, and a
    // refusal comes back as a failure from the send.
    if (!creditMode()) return true;
    const auto& options = credits_->options().value;
    return model_.writingAI().configuration().isReady() &&
           (std::holds_alternative<CreditWritingOptions::Available>(options) ||
            std::holds_alternative<CreditWritingOptions::LegacyAutomatic>(options));
}

void RewritePassage::suggest() {
    if (running_ || !creditsAllowRequest()) return;
    // Kept to compare with the configuration once the prompt is ready, since the settings may
    // change in between.
    const WritingConfiguration snapshot = model_.writingAI().configuration();
    message_.clear();
    reply_.clear();
    // Set before any work starts, so that a second call returns at the guard and refresh shows the
    // busy state. The serial identifies the run: if run 1 is cancelled and run 2 started, a late
    // answer carrying 1 no longer matches and is dropped.
    running_ = Running{++serial_, std::nullopt};
    const int serial = serial_;
    refresh();
    // Read once here, so the request goes out with the model chosen when it was started.
    const std::optional<CreditWritingModel> creditModel =
        creditMode() ? credits_->selectedModel() : std::nullopt;
    const auto book = model_.selectedBook();
    // "und" is the standard language tag for an undetermined language, used when no book is
    // selected.
    const std::string language = book ? book->manuscriptLanguage : "und";
    quenbar::WritingPrompt prompt;
    try {
        prompt = quenbar::bindings::rewriteRequest(passage_.words.toStdString(), intent_.toStdString(),
                                                   instruction_.toStdString(), language);
    } catch (const std::exception& error) {
        // A prompt that cannot be built ends the run through finish as well, or running_ would
        // stay set and block later requests.
        finish(std::nullopt, QString::fromStdString(LibraryModel::errorMessage(error)));
        return;
    }
    // Both callbacks can arrive after the sheet is gone; the QPointer is null by then, where a
    // bare pointer would dangle.
    QPointer<RewritePassage> self(this);
    model_.voices().promptBlock(
        prompt, book ? QString::fromStdString(book->id) : QString(), passage_.words,
        [self, serial, snapshot, creditModel](const Voices::Outcome<quenbar::WritingPrompt>& voiced) {
            if (!self || !self->running_ || self->running_->serial != serial) return;
            if (const auto* failure = std::get_if<QString>(&voiced)) return self->finish(std::nullopt, *failure);
            // Settings changed while the prompt was made: nothing goes out under them.
            if (!(self->model_.writingAI().configuration() == snapshot)) return self->finish(std::nullopt, std::nullopt);
            WritingRequest request;
            request.prompt = std::get<quenbar::WritingPrompt>(voiced);
            request.feature = QStringLiteral("rewrite");
            request.creditModel = creditModel;
            // The id is kept so that cancel and the destructor can stop the request on the
            // connection. The answer checks the serial again because the run may have been
            // cancelled or replaced since the prompt was ready.
            self->running_->send = self->model_.writingAI().send(request, [self, serial](const WritingOutcome& outcome) {
                if (!self || !self->running_ || self->running_->serial != serial) return;
                if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                    // Told before finish, because the refresh inside finish reads the credit
                    // options to decide whether another request is allowed.
                    if (self->creditMode()) self->credits_->requestFailed(*failure);
                    // A cancelled request ends without a message; other failures show theirs.
                    return self->finish(std::nullopt, failure->cancelled() ? std::nullopt : std::optional(failure->message()));
                }
                // A reply of nothing but white space trims to empty and counts as a failure, so
                // reply_ is not set to a blank suggestion.
                const QString text = std::get<QString>(outcome).trimmed();
                if (text.isEmpty()) return self->finish(std::nullopt, uiText("The provider returned an unreadable response."));
                self->finish(text, std::nullopt);
            });
        });
}

// Ends the run in each outcome. With neither a reply nor a failure it just returns the sheet to
// idle, as after a settings change.
void RewritePassage::finish(const std::optional<QString>& reply, const std::optional<QString>& failure) {
    if (reply) reply_ = *reply;
    if (failure) message_ = *failure;
    running_.reset();
    refresh();
}

void RewritePassage::cancel() {
    if (!running_) return;
    // Copied first because the reset destroys it. The reset comes before the connection's cancel,
    // so a callback made during that call finds no run and leaves the sheet alone.
    const auto send = running_->send;
    running_.reset();
    if (send) model_.writingAI().cancel(*send);
    refresh();
}

void RewritePassage::replaceSelection() {
    if (reply_.isEmpty()) return;
    // On success the sheet closes as accepted. On refusal reply_ is kept, so the suggestion stays
    // on show and can still be copied.
    if (passage_.replace(reply_, model_)) {
        accept();
        return;
    }
    message_ = uiText("The original selection changed. Close this window and select the passage again.");
    refresh();
}

void RewritePassage::refresh() {
    const bool busy = running_.has_value();
    picker_->setSelection(intent_);
    picker_->setEnabled(!busy);
    // The instructions matter to the "custom" edit alone. There the request button stays off until
    // they hold more than white space: "  " trims to nothing.
    instructionField_->setVisible(intent_ == QStringLiteral("custom"));
    instructionField_->setEnabled(!busy);
    messageLabel_->setText(message_);
    messageLabel_->setVisible(!message_.isEmpty());
    replyLabel_->setText(reply_);
    replyHeading_->setVisible(!reply_.isEmpty());
    replyBox_->setVisible(!reply_.isEmpty());
    spinner_->setVisible(busy);
    cancel_->setVisible(busy);
    request_->setVisible(!busy);
    request_->setText(reply_.isEmpty() ? uiText("Suggest rewrite") : uiText("Try again"));
    // With a suggestion on show, replacing is the primary action and asking again steps down to
    // secondary.
    request_->setAction(reply_.isEmpty() ? SheetAction::primary : SheetAction::secondary);
    const bool ready = model_.writingAI().configuration().isReady();
    credits_->setVisible(creditMode() && ready);
    credits_->setRunning(busy);
    setUp_->setVisible(creditMode() && !ready);
    // Outside credits the connection refuses what it cannot serve and says why.
    request_->setEnabled(creditsAllowRequest() && (intent_ != QStringLiteral("custom") || !instruction_.trimmed().isEmpty()));
    replace_->setVisible(!busy && !reply_.isEmpty());
    // isVisibleTo tells whether the button would show once the sheet does. Plain isVisible is
    // false before the sheet is first shown, which would leave Return off whatever the state.
    returnKey_->setEnabled(replace_->isVisibleTo(this));
    adjustSize();
    emit stateChanged();
}
