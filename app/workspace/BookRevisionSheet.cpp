/*
 * Shows a book's revision plan: a goal, its steps as check boxes with open buttons, and a free
 * note. plan_ holds the state being edited; the controls write to it, and refresh() derives the
 * ticks, button texts, progress and save button from it. load() fills plan_ from the library, then
 * showGoal() builds the rows for the chosen goal and calls refresh(), which relies on those rows.
 * save() passes plan_ to the model, closes the sheet on success and may then open a step's screen.
 */
#include "workspace/BookRevisionSheet.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/ProgressBar.h"
#include "library/LibraryModel.h"
#include "planning/ToggleStyle.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int sheetWidth = 510;
constexpr int sheetHeight = 570;
constexpr int fewestNoteLines = 3;
constexpr int mostNoteLines = 5;
// A book this short is still being drafted.
constexpr uint64_t draftingWords = 499;

QString qs(const std::string& text) { return QString::fromStdString(text); }
// Goal and step labels are English wordings of the catalogue.
QString lc(const std::string& english) { return uiText(english.c_str()); }

QLabel* wrapped(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

BookRevisionSheet::BookRevisionSheet(LibraryModel& model, quenbar::ProjectSummary book,
                                     std::vector<quenbar::RevisionGoal> goals, QWidget* parent)
    : Sheet(uiText("Revision plan"), parent), model_(model), book_(std::move(book)), goals_(std::move(goals)) {
    setObjectName(QStringLiteral("bookRevisionSheet"));
    setFixedSize(sheetWidth, sheetHeight);
    cancel_ = setCloseControl(uiText("Cancel"));
    QVBoxLayout* column = body();
    column->setSpacing(Space::l);

    auto* bookTitle = new QLabel(this);
    bookTitle->setFont(Type::body());
    // Shortened with the label's own metrics, so the font must be set first. The tooltip keeps the
    // full title.
    bookTitle->setText(bookTitle->fontMetrics().elidedText(qs(book_.title), Qt::ElideRight, sheetWidth - 44));
    bookTitle->setToolTip(qs(book_.title));

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(inner);
    innerColumn->addWidget(content_);
    innerColumn->addStretch(1);
    scroller->setWidget(inner);
    inner->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);

    auto* plan = new QVBoxLayout(content_);
    plan->setContentsMargins(Space::even(Space::xs));
    plan->setSpacing(Space::m);
    auto* goalRow = new QHBoxLayout;
    auto* goalLabel = new QLabel(uiText("My goal"), content_);
    goalLabel->setFont(Type::body());
    goalPicker_ = new QComboBox(content_);
    goalPicker_->setAccessibleName(uiText("My goal"));
    // Each entry shows the translated label and carries the goal's id, which is what the plan
    // stores.
    for (const auto& goal : goals_) goalPicker_->addItem(lc(goal.label), qs(goal.id));
    goalRow->addWidget(goalLabel);
    goalRow->addWidget(goalPicker_, 1);
    plan->addLayout(goalRow);

    progress_ = new ProgressBar(0, &Palette::accent, &Palette::border, 6, content_);
    progressLabel_ = new QLabel(content_);
    progressLabel_->setFont(Type::caption());
    auto* progress = new QVBoxLayout;
    progress->setSpacing(Space::s);
    progress->addWidget(progressLabel_);
    progress->addWidget(progress_);
    plan->addLayout(progress);
    steps_ = new QVBoxLayout;
    steps_->setSpacing(Space::hairline);
    plan->addLayout(steps_);

    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    plan->addWidget(divider);
    auto* intentHeading = new QLabel(uiText("Author intentions (optional)"), content_);
    intentHeading->setFont(Type::bodyStrong());
    plan->addWidget(intentHeading);
    intent_ = new QPlainTextEdit(content_);
    intent_->setPlaceholderText(uiText("Mara lies about the letter until chapter 18."));
    intent_->setAccessibleName(uiText("Author intentions (optional)"));
    intent_->setTabChangesFocus(true);
    intent_->setFont(Type::body());
    const int line = intent_->fontMetrics().lineSpacing();
    const int frame = 2 * (intent_->frameWidth() + int(intent_->document()->documentMargin()));
    // The note box may be between three and five text lines high, with the frame and margin
    // counted for top and bottom. Longer notes scroll inside it.
    intent_->setMinimumHeight(fewestNoteLines * line + frame);
    intent_->setMaximumHeight(mostNoteLines * line + frame);
    plan->addWidget(intent_);
    auto* explanation = wrapped(uiText("These notes go to your selected AI for supported reports and full-book "
                                       "Copilot. Opening a step does not run AI."),
                                Type::caption(), content_);
    plan->addWidget(explanation);
    noteWarning_ = wrapped(uiText("Shorten your note to 1,200 characters."), Type::caption(), content_);
    plan->addWidget(noteWarning_);

    problemLabel_ = wrapped(QString(), Type::body(), this);
    problemLabel_->hide();
    save_ = addActionButton(SheetAction::primary, uiText("Save plan"));

    column->addWidget(bookTitle);
    column->addWidget(scroller, 1);
    column->addWidget(problemLabel_);

    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    // activated follows the user's choice and not setCurrentIndex(), so showGoal() can set the
    // picker without being called again. Steps already marked done stay in plan_.done when the
    // goal changes.
    connect(goalPicker_, &QComboBox::activated, this, [this](int index) {
        plan_.goal = goalPicker_->itemData(index).toString().toStdString();
        showGoal();
    });
    connect(intent_, &QPlainTextEdit::textChanged, this, [this] {
        plan_.intent = intent_->toPlainText().toStdString();
        refresh();
    });
    followTheme(this, [this, bookTitle, explanation, divider] {
        const Palette& colors = currentPalette();
        setTextColor(bookTitle, colors.ink2);
        setTextColor(explanation, colors.ink2);
        setTextColor(progressLabel_, colors.ink2);
        setTextColor(noteWarning_, colors.danger);
        setTextColor(problemLabel_, colors.danger);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(colors.border.name()));
        // Read from the map at each theme change, since showGoal() replaces the boxes whenever the
        // goal changes.
        for (auto& [id, box] : stepBoxes_) styleToggle(box);
    });

    // Comes last, as loading touches the picker, the note, the warning and the save button.
    load();
}

void BookRevisionSheet::load() {
    loaded_ = false;
    const auto& library = model_.library();
    // The plan is read only while this book is the selected one and a library is there. Otherwise
    // loaded_ stays false, which hides the plan and blocks saving.
    if (library && model_.selectedBookID() == book_.id) {
        try {
            // Without a stored plan, a book of 499 words starts on the goal "draft", while one of
            // 500 leaves the goal in plan_ as it is. Both count as loaded.
            if (auto stored = library->revisionPlan(book_.id))
                plan_ = std::move(*stored);
            else if (book_.wordCount <= draftingWords)
                plan_.goal = "draft";
            loaded_ = true;
        } catch (const quenbar::CoreError& error) {
            setProblem(qs(error.message()));
            // A stored plan that cannot be read has no copy to keep: the writer starts
            // afresh, and the core lets a plan read from nothing replace it.
            loaded_ = error.kind() == quenbar::CoreError::Kind::Refused;
        } catch (const std::exception& error) {
            setProblem(qs(LibraryModel::errorMessage(error)));
        }
    }
    {
        // Signals are held back because textChanged would run refresh() before showGoal() has
        // built the rows, and its at() lookups throw for a step without a box.
        const QSignalBlocker quiet(intent_);
        intent_->setPlainText(qs(plan_.intent));
    }
    showGoal();
}

const quenbar::RevisionGoal* BookRevisionSheet::chosenGoal() const {
    // The result points into goals_, and is null when the plan names a goal that is not in the
    // list.
    const auto found = std::find_if(goals_.begin(), goals_.end(),
                                    [&](const quenbar::RevisionGoal& goal) { return goal.id == plan_.goal; });
    return found == goals_.end() ? nullptr : &*found;
}

void BookRevisionSheet::showGoal() {
    // takeAt() hands over the item but not the widget in it, which belongs to content_. Each row
    // is therefore emptied first, deleting widget and item, before the row's own layout goes.
    while (QLayoutItem* item = steps_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    // The maps still point to the deleted widgets, so they are emptied before new rows are made.
    stepBoxes_.clear();
    stepButtons_.clear();
    const quenbar::RevisionGoal* goal = chosenGoal();
    // Hidden too when the goal is unknown, so a failed load leaves the book title and the problem
    // text in view.
    content_->setVisible(loaded_ && goal);
    if (goal) {
        goalPicker_->setCurrentIndex(goalPicker_->findData(qs(goal->id)));
        for (const auto& step : goal->steps) {
            auto* row = new QHBoxLayout;
            auto* box = new QCheckBox(lc(step.label), content_);
            box->setFont(Type::body());
            styleToggle(box);
            auto* open = new StyledButton(ButtonKind::secondary, QString(), content_);
            open->setToolTip(lc(step.label));
            row->addWidget(box);
            row->addStretch(1);
            row->addWidget(open);
            steps_->addLayout(row);
            stepBoxes_[step.id] = box;
            stepButtons_[step.id] = open;
            // The handlers outlive this loop, so they keep their own copies of the ids.
            const std::string id = step.id;
            const std::string screen = step.screen;
            // clicked is used because refresh() calls setChecked(), which emits toggled but not
            // clicked. With toggled, each refresh that changed a tick would call setStep() again.
            connect(box, &QCheckBox::clicked, this, [this, id](bool on) { setStep(id, on); });
            // Opening a step saves the plan first, and the screen does not change if that fails.
            connect(open, &StyledButton::clicked, this, [this, screen] { save(screen); });
        }
    }
    refresh();
}

void BookRevisionSheet::setStep(const std::string& stepId, bool on) {
    auto& done = plan_.done;
    // Removed before it is added, so an id is in the list at most once. Ticking b in [b, a] gives
    // [a, b], and unticking it gives [a].
    done.erase(std::remove(done.begin(), done.end(), stepId), done.end());
    if (on) done.push_back(stepId);
    refresh();
}

// QString counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts
// as two.
bool BookRevisionSheet::noteTooLong() const { return intent_->toPlainText().size() > noteLimit; }

void BookRevisionSheet::refresh() {
    const bool tooLong = noteTooLong();
    noteWarning_->setVisible(tooLong);
    save_->setEnabled(loaded_ && !tooLong);
    const quenbar::RevisionGoal* goal = chosenGoal();
    // The warning and save button are set above even when there is no goal; the rest needs the
    // goal's rows.
    if (!goal) return;
    int finished = 0;
    // The first unfinished step is the one marked "Continue". With three steps and the first done,
    // the buttons read Open, Continue, Open, and the progress is 1/3.
    bool firstOpenStep = true;
    for (const auto& step : goal->steps) {
        const bool isDone = std::find(plan_.done.begin(), plan_.done.end(), step.id) != plan_.done.end();
        finished += isDone;
        stepBoxes_.at(step.id)->setChecked(isDone);
        StyledButton* open = stepButtons_.at(step.id);
        open->setText(!isDone && firstOpenStep ? uiText("Continue") : uiText("Open"));
        if (!isDone) firstOpenStep = false;
        // Opening saves first, and a note that is too long cannot be saved, so these buttons are
        // disabled along with the save button.
        open->setEnabled(!tooLong);
    }
    const int steps = int(goal->steps.size());
    // A goal without steps would divide by zero, so its bar is set to 0.
    progress_->setFraction(steps == 0 ? 0.0 : double(finished) / steps);
    progress_->setAccessibleName(QStringLiteral("%1/%2").arg(finished).arg(steps));
    progressLabel_->setText(finished < steps ? uiText("Mark each step when you finish it.")
                                             : uiText("All steps complete"));
}

void BookRevisionSheet::setProblem(const QString& problem) {
    // An empty text hides the label, so it takes no room while there is no problem.
    problem_ = problem;
    problemLabel_->setText(problem_);
    problemLabel_->setVisible(!problem_.isEmpty());
}

void BookRevisionSheet::save(const std::optional<std::string>& screenId) {
    // Checked here as well, since Enter gets here without the save button and so passes by its
    // disabled state.
    if (!loaded_ || noteTooLong()) return;
    bool saved = false;
    try {
        // Failure comes in two forms, an exception with its own message or a plain false. Both
        // show a problem and leave the sheet open with the plan unchanged.
        saved = model_.saveRevisionPlan(plan_, book_.id);
    } catch (const std::exception& error) {
        setProblem(qs(LibraryModel::errorMessage(error)));
        return;
    }
    if (!saved) {
        setProblem(uiText("Could not save the plan. Check your book access and try again."));
        return;
    }
    // Taken before accept(), because closing may destroy the sheet and model_ with it. The screen
    // is switched after the sheet has closed.
    LibraryModel& model = model_;
    accept();
    if (screenId) model.showScreen(*screenId);
}

QCheckBox* BookRevisionSheet::stepBox(const std::string& stepId) const {
    // Gives null for a step that is not in the goal now shown.
    const auto found = stepBoxes_.find(stepId);
    return found == stepBoxes_.end() ? nullptr : found->second;
}

StyledButton* BookRevisionSheet::stepButton(const std::string& stepId) const {
    const auto found = stepButtons_.find(stepId);
    return found == stepButtons_.end() ? nullptr : found->second;
}

void BookRevisionSheet::keyPressEvent(QKeyEvent* event) {
    // Plain Enter saves without opening a screen. While the note has the focus, the text box takes
    // the key itself and starts a new line.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}
