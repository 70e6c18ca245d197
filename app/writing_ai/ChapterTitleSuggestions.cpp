/*
 * Runs title suggestions as two asynchronous steps: a prompt is built in the background, then sent
 * through the writing connection, and the reply is decoded into choices. The constructor starts
 * the first run through request() and tryAgain() starts another. Both callbacks carry the attempt
 * number they began with and drop their result if attempt_ has moved on or the sheet is gone. A
 * run reports its result through finish(), and refresh() redraws the whole sheet from choices_,
 * message_ and running_. Picking a row leads to useTitle(), which renames the chapter and closes
 * the sheet.
 */
#include "writing_ai/ChapterTitleSuggestions.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Sheet.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {
// Counts usable titles only: of twelve titles with two blank ones, ten are usable and the first
// eight are kept.
constexpr std::size_t mostChoices = 8;
}

// One title that is not text rejects the whole reply, while a missing or non-text rationale only
// leaves that field empty. An empty list decodes successfully to no choices; request() turns that
// into a message.
std::variant<std::vector<ChapterTitleSuggestions::TitleChoice>, QString> ChapterTitleSuggestions::decodeTitles(
    const QString& reply) {
    QString text = reply.trimmed();
    const QString fence = QStringLiteral("```");
    // Models often wrap JSON in a code fence. Everything through the first line break goes,
    // language tag included, then the last three characters: a "```json" line, {"titles":[]} and a
    // "```" line leave just the object and a line break, which the parser accepts. A fence on a
    // single line is left alone and fails to parse.
    if (text.startsWith(fence) && text.endsWith(fence) && text.contains(u'\n')) {
        text = text.mid(text.indexOf(u'\n') + 1);
        text.chop(3);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return error.errorString();
    // Reading before the isObject() check is harmless: for a top-level array, object() is empty,
    // so the value is undefined and the test below rejects it.
    const QJsonValue titles = document.object().value(QStringLiteral("titles"));
    if (!document.isObject() || !titles.isArray()) return uiText("The model's reply has no list of titles.");
    std::vector<TitleChoice> out;
    for (const QJsonValue& item : titles.toArray()) {
        // An item that is not an object converts to an empty one, so it fails the same text check
        // as a wrong title.
        const QJsonValue title = item.toObject().value(QStringLiteral("title"));
        if (!title.isString()) return uiText("A title in the model's reply is not text.");
        const QJsonValue rationale = item.toObject().value(QStringLiteral("rationale"));
        out.push_back({title.toString(), rationale.isString() ? std::optional(rationale.toString()) : std::nullopt});
    }
    return out;
}

ChapterTitleSuggestions::ChapterTitleSuggestions(const quenbar::ChapterSummary& chapter, LibraryModel& model,
                                                 QWidget* parent)
    : Sheet(uiText("Suggest chapter titles"), parent), chapter_(chapter), model_(model),
      progress_(new QLabel(uiText("Reading the chapter…"), this)), spinner_(new Spinner(this)),
      messageLabel_(new QLabel(this)), list_(new QWidget), rows_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("chapter-title-suggestions"));
    setWindowTitle(uiText("Suggest chapter titles"));
    setFixedSize(475, 390);
    QVBoxLayout* column = body();
    auto* current = new QLabel(QString::fromStdString(chapter_.title), this);
    current->setTextFormat(Qt::PlainText);
    current->setFont(Type::body());
    column->addWidget(current);
    auto* busy = new QHBoxLayout;
    busy->addWidget(spinner_);
    progress_->setFont(Type::body());
    busy->addWidget(progress_);
    busy->addStretch(1);
    column->addLayout(busy);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLabel_->setFont(Type::body());
    column->addWidget(messageLabel_);
    auto* scroller = new QScrollArea(this);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(Space::m);
    // This stretch must stay the last item: it holds the rows at the top, and refresh() counts on
    // it when clearing and inserting.
    rows_->addStretch(1);
    list_->setAutoFillBackground(false);
    scroller->setWidget(list_);
    scroller->viewport()->setAutoFillBackground(false);
    column->addWidget(scroller, 1);
    setCloseControl(uiText("Close"));
    again_ = addActionButton(SheetAction::primary, uiText("Try again"));
    connect(again_, &QAbstractButton::clicked, this, &ChapterTitleSuggestions::tryAgain);
    // Row labels get their colours when they are built, so a theme change has to rebuild them
    // through refresh(), not just recolour the fixed labels.
    followTheme(this, [this, current] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {messageLabel_, progress_}) setTextColor(label, colors.ink);
        setTextColor(current, colors.muted);
        refresh();
    });
    request();
}

ChapterTitleSuggestions::~ChapterTitleSuggestions() {
    // Only a prompt already sent has an id to cancel. One still being built is covered by the null
    // check on self in its callback.
    if (send_) model_.writingAI().cancel(*send_);
}

void ChapterTitleSuggestions::tryAgain() {
    if (running_) return;
    // Raised before request() copies it, so the new callbacks match and older ones no longer do.
    ++attempt_;
    request();
}

// Clears the previous result and shows the busy state before any work starts, so old titles cannot
// be picked during a new run. Without a library it returns before changing anything.
void ChapterTitleSuggestions::request() {
    const auto library = model_.library();
    if (!library) return;
    if (send_) model_.writingAI().cancel(*send_);
    send_.reset();
    running_ = true;
    message_.clear();
    choices_.clear();
    refresh();
    const int attempt = attempt_;
    QPointer<ChapterTitleSuggestions> self(this);
    using Built = std::variant<quenbar::WritingPrompt, std::string>;
    // The work captures only the library and a copy of the chapter id, nothing of the sheet, so it
    // does not depend on the sheet staying alive. An exception becomes the string alternative of
    // Built and reaches the writer as the message.
    quenbar::background::run(this, [library, id = chapter_.id]() -> Built {
        try {
            return library->writerTitlesRequest(id);
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [self, attempt](const Built& built) {
        if (!self || self->attempt_ != attempt) return;
        if (const auto* failure = std::get_if<std::string>(&built)) return self->finish({}, QString::fromStdString(*failure));
        WritingRequest request;
        request.prompt = std::get<quenbar::WritingPrompt>(built);
        request.feature = QStringLiteral("chapter-titles");
        self->send_ = self->model_.writingAI().send(request, [self, attempt](const WritingOutcome& outcome) {
            if (!self || self->attempt_ != attempt) return;
            // The send is over, so its id is dropped first; otherwise the destructor or the next
            // request() would cancel a finished one.
            self->send_.reset();
            if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                if (failure->cancelled()) return;
                return self->finish({}, failure->message());
            }
            auto decoded = decodeTitles(std::get<QString>(outcome));
            if (const auto* reason = std::get_if<QString>(&decoded)) return self->finish({}, *reason);
            std::vector<TitleChoice> kept;
            // Keeps the model's order. Trimming serves only the blank test; the title itself is
            // stored as it came.
            for (auto& choice : std::get<std::vector<TitleChoice>>(decoded))
                if (!choice.title.trimmed().isEmpty() && kept.size() < mostChoices) kept.push_back(std::move(choice));
            const QString none = kept.empty() ? uiText("The model returned no titles. Try again.") : QString();
            self->finish(std::move(kept), none);
        });
    });
}

// Failures pass no choices and a reason; a success passes choices and an empty message. running_
// must be cleared before refresh(), which hides the spinner and enables the retry button from it.
void ChapterTitleSuggestions::finish(std::vector<TitleChoice> choices, const QString& message) {
    choices_ = std::move(choices);
    message_ = message;
    running_ = false;
    refresh();
}

// The chapter need not be the open one: it is renamed by id, as long as nobody renamed it
// since the sheet opened, so an answer asked for from the chapter list can be used.
void ChapterTitleSuggestions::useTitle(const QString& title) {
    const auto& chapters = model_.chapters();
    const auto it = std::find_if(chapters.begin(), chapters.end(),
                                 [&](const quenbar::ChapterSummary& c) { return c.id == chapter_.id; });
    // chapter_ is the copy taken when the sheet opened. If it held "Chapter 3" and the list now
    // says "Storm", the rename is refused; a deleted chapter gets the same message.
    if (it == chapters.end() || it->title != chapter_.title) {
        message_ = uiText("The chapter changed. Close this window and request new titles.");
        refresh();
        return;
    }
    model_.renameChapter(*it, title.toStdString());
    accept();
}

void ChapterTitleSuggestions::refresh() {
    spinner_->setVisible(running_);
    progress_->setVisible(running_);
    messageLabel_->setText(message_);
    messageLabel_->setVisible(!message_.isEmpty());
    again_->setEnabled(!running_);
    // Stops at the trailing stretch: three rows make four items, so three are removed. takeAt()
    // hands over the layout item but not its widget, so both are deleted here.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    const Palette& colors = currentPalette();
    int index = 0;
    for (const TitleChoice& choice : choices_) {
        auto* row = new QWidget(list_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::hairline);
        auto* name = new QLabel(choice.title, row);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setFont(Type::headline());
        setTextColor(name, colors.ink);
        alignToLeadingEdge(name);
        texts->addWidget(name);
        if (choice.rationale) {
            auto* why = new QLabel(*choice.rationale, row);
            why->setTextFormat(Qt::PlainText);
            why->setWordWrap(true);
            why->setFont(Type::caption());
            setTextColor(why, colors.muted);
            alignToLeadingEdge(why);
            texts->addWidget(why);
        }
        line->addLayout(texts, 1);
        auto* use = new StyledButton(ButtonKind::secondary, uiText("Use title"), row);
        use->setAccessibleName(uiFormat("Use {title}", {{"title", choice.title}}));
        // The title is captured by value, so the button does not depend on choices_ keeping its
        // elements.
        connect(use, &StyledButton::clicked, this, [this, title = choice.title] { useTitle(title); });
        line->addWidget(use, 0, Qt::AlignVCenter);
        // Indexes count up from 0, which puts each row after the previous one and before the
        // stretch.
        rows_->insertWidget(index++, row);
    }
    emit stateChanged();
}
