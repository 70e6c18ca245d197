/*
 * Connects one prose view's inline completion to the writing service. The constructor gives the
 * completion a fetch and a report callback. A fetch builds its prompt in the background, passes it
 * through the voices, sends it and filters the answer, and every stage either calls done or hands
 * it on. Reports come back through showDisplay, which divides them between the message row and the
 * status bar. The row shows only when the last report was a message and no credits pause holds, so
 * both applyOptions and showDisplay combine the two.
 */
#include "draft/ChapterSuggestions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "draft/CreditsPause.h"
#include "draft/StatusBar.h"
#include "library/LibraryModel.h"
#include "ProseTextView.h"
#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/Voices.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::editor::CompletionAnswer;
using quenbar::editor::CompletionDisplay;
using quenbar::editor::InlineCompletion;

namespace {

// The rounded fill behind the message, inset from the row's sides.
class MessageFill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = currentPalette().ink;
        fill.setAlphaF(0.06);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(12, 0, -12, 0), 8, 8);
    }
};

}  // namespace

ChapterSuggestions::ChapterSuggestions(LibraryModel& model, const CreditsPause& pause,
                                       quenbar::editor::ProseTextView& view, QWidget* parent)
    : QWidget(parent), model_(model), pause_(pause), view_(view), message_(new QLabel(this)),
      dismiss_(new StyledButton(ButtonKind::quiet, uiText("Dismiss"), this)) {
    setObjectName(QStringLiteral("suggestion-message-row"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* fill = new MessageFill(this);
    outer->addWidget(fill);
    auto* row = new QHBoxLayout(fill);
    // The 12 matches the inset MessageFill paints and the 14 is padding inside it: in a row 400
    // wide the fill spans 12 to 388 and the content starts at 26. The two insets have to change
    // together.
    row->setContentsMargins(12 + 14, 6, 12 + 14, 6);
    row->setSpacing(10);
    // Messages can carry failure text from outside the app, so any markup in it is shown as typed.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setFont(Type::body());
    row->addWidget(message_, 1);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    hide();

    InlineCompletion& completion = InlineCompletion::of(view_);
    completion.setFetch([this](const QString& context, InlineCompletion::Done done) { return fetch(context, std::move(done)); });
    completion.setReport([this](const CompletionDisplay& display) { showDisplay(display); });
    // The editor of the key window is the one dismissed, and it need not be view_, which serves
    // only when there is no such editor.
    connect(dismiss_, &StyledButton::clicked, this, [this] {
        if (auto* editor = LibraryModel::keyWindowEditor()) InlineCompletion::of(*editor).dismiss();
        else InlineCompletion::of(view_).dismiss();
    });
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &ChapterSuggestions::applyOptions);
    connect(&pause_, &CreditsPause::changed, this, &ChapterSuggestions::applyOptions);
    followTheme(this, [this] { setTextColor(message_, currentPalette().ink); });
    // The signals above report later changes only, so the first state is applied by hand.
    applyOptions();
}

// showDisplay also compares the bar's line with these texts to recognise its own, so both uses
// have to go through this function.
std::optional<QString> ChapterSuggestions::statusText(const CompletionDisplay& display) {
    if (display.kind == CompletionDisplay::Kind::waiting) return uiText("Asking your model…");
    if (display.kind == CompletionDisplay::Kind::stopping) return uiText("Stopping the last suggestion…");
    return std::nullopt;
}

void ChapterSuggestions::applyOptions() {
    const WritingConfiguration c = model_.writingAI().configuration();
    const bool paused = pause_.aiPaused();
    // Suggestions are on only with no pause, a ready configuration and the autocomplete setting
    // together. The automatic flag and the delay pass through unchanged even while suggestions are
    // off.
    InlineCompletion::of(view_).setOptions({!paused && c.isReady() && c.autocomplete, c.automatic, c.delay});
    // The credits notice stands in the message row's place.
    setVisible(messageShown_ && !paused);
}

void ChapterSuggestions::showDisplay(const CompletionDisplay& display) {
    const bool message = display.kind == CompletionDisplay::Kind::message;
    if (message) message_->setText(display.text);
    // Remembered apart from the visibility: a message that arrives during a pause stays hidden,
    // and applyOptions brings it up when the pause ends.
    messageShown_ = message;
    setVisible(message && !pause_.aiPaused());
    StatusBar* bar = statusBar_;
    if (!bar) return;
    // The status line can also hold text set elsewhere. A display without a waiting text therefore
    // clears the line only when it equals one of the two texts from statusText.
    const auto status = statusText(display);
    if (status) bar->setSuggesting(status);
    else if (bar->suggesting() && (bar->suggesting() == statusText({CompletionDisplay::Kind::waiting, {}}) ||
                                   bar->suggesting() == statusText({CompletionDisplay::Kind::stopping, {}})))
        bar->setSuggesting(std::nullopt);
}

// Returns the function that cancels this call. The answer handed to done holds the suggestion, a
// failure message and a cancelled flag, in that order; a cancelled call sets only the flag.
std::function<void()> ChapterSuggestions::fetch(const QString& context, InlineCompletion::Done done) {
    const auto library = model_.library();
    const auto chapter = model_.selectedChapter();
    if (!library || !chapter) {
        // Queued so that done runs after fetch has returned, when the caller already holds the
        // cancel function. That function has nothing to stop here.
        QMetaObject::invokeMethod(this, [done] { done({std::nullopt, std::nullopt, false}); }, Qt::QueuedConnection);
        return [] {};
    }
    // Cancelling before the send goes out stops the chain; after, it cancels the send.
    struct Call {
        bool cancelled = false;
        // Empty until the request has gone out, which is how the cancel function tells the two
        // cases apart.
        std::optional<QUuid> send;
    };
    // Shared, because the callbacks and the returned cancel function both outlive this method and
    // must see the same state.
    auto call = std::make_shared<Call>();
    QPointer<ChapterSuggestions> self(this);
    using Built = std::variant<quenbar::WritingPrompt, std::string>;
    // The background work gets its own copies of the id and the text and does not touch this
    // widget, which may be destroyed meanwhile.
    const std::string chapterId = chapter->id;
    const std::string before = context.toStdString();
    // Delivered to the completion that waits, not to this bar: should the bar go first,
    // the completion still hears that its call ended.
    quenbar::background::run(&InlineCompletion::of(view_), [library, chapterId, before]() -> Built {
        // The exception becomes the string alternative of Built, so the callback below receives a
        // failure as an ordinary result.
        try {
            return library->writingAiCompletionRequest(chapterId, before);
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [self, call, done, context, before, book = chapter->projectId](const Built& built) {
        // Time passes before each callback, so the widget and the flag are tested again in both
        // before self is used.
        if (!self || call->cancelled) return done({std::nullopt, std::nullopt, true});
        if (const auto* failure = std::get_if<std::string>(&built))
            return done({std::nullopt, QString::fromStdString(*failure), false});
        self->model_.voices().promptBlock(
            std::get<quenbar::WritingPrompt>(built), QString::fromStdString(book), context,
            [self, call, done, before](const Voices::Outcome<quenbar::WritingPrompt>& voiced) {
                if (!self || call->cancelled) return done({std::nullopt, std::nullopt, true});
                if (const auto* failure = std::get_if<QString>(&voiced)) return done({std::nullopt, *failure, false});
                WritingRequest request;
                request.prompt = std::get<quenbar::WritingPrompt>(voiced);
                request.feature = QStringLiteral("autocomplete");
                call->send = self->model_.writingAI().send(request, [done, before](const WritingOutcome& outcome) {
                    if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                        if (failure->cancelled()) return done({std::nullopt, std::nullopt, true});
                        return done({std::nullopt, failure->message(), false});
                    }
                    // The filter gets the same preceding text the prompt was built from. It may
                    // reject the answer, and done then receives neither a suggestion nor a
                    // failure.
                    const auto shown = quenbar::bindings::completionFilter(before, std::get<QString>(outcome).toStdString());
                    done({shown ? std::optional<QString>(QString::fromStdString(*shown)) : std::nullopt, std::nullopt, false});
                });
            });
    });
    return [self, call] {
        call->cancelled = true;
        if (self && call->send) self->model_.writingAI().cancel(*call->send);
    };
}
