/*
 * Builds the setup questionnaire one page at a time from lists the core supplies, and turns what
 * was entered into one set of answers. Each input writes its value into a member as it changes, so
 * a page can be thrown away and remade without losing anything. next() and back() move step_ and
 * call rebuild(), which replaces the page and the footer together. answers() converts the members
 * to core types on demand, for the suggested aids, the closing summary and finish(). finish()
 * hands them to the library and, once that has worked, lowers the model's first-run flag.
 */
#include "settings/FirstRunView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// This table and the three below are paired with the core's choice lists by position alone, so
// their order must follow those lists. Swapping two entries would store a different answer from
// the one the writer saw and picked.
constexpr quenbar::WriterType writerTypes[] = {quenbar::WriterType::professional, quenbar::WriterType::aspiring,
                                               quenbar::WriterType::hobbyist, quenbar::WriterType::student,
                                               quenbar::WriterType::other};
constexpr quenbar::WritingProcess processes[] = {quenbar::WritingProcess::pantser, quenbar::WritingProcess::planner,
                                                 quenbar::WritingProcess::both};
constexpr quenbar::BookPhase phases[] = {quenbar::BookPhase::new_, quenbar::BookPhase::draft,
                                         quenbar::BookPhase::finished};
// Several of these may be ticked at once, so answers() walks this table itself instead of going
// through valueOf().
constexpr quenbar::SupportWanted needs[] = {quenbar::SupportWanted::improve, quenbar::SupportWanted::draft,
                                            quenbar::SupportWanted::organize, quenbar::SupportWanted::analyze};

// The enumeration value at the position of the choice whose id is chosen.
template <class T, size_t N>
std::optional<T> valueOf(const std::vector<quenbar::FirstRunChoice>& choices, const QString& id, const T (&values)[N]) {
    // Both lengths bound the loop, so neither the list nor the table is read past its end if one
    // is longer. With the writer table, an id found at position 2 gives hobbyist.
    for (size_t i = 0; i < choices.size() && i < N; ++i)
        if (text(choices[i].id) == id) return values[i];
    // An id that no choice carries gives no value, which is how a question left at "Not set" stays
    // unanswered.
    return std::nullopt;
}

// "Not set" for the empty id, then the choices by label.
// Named by its English title, which stays the same in every interface language.
QComboBox* picker(const char* title, const std::vector<quenbar::FirstRunChoice>& choices, const QString& chosen,
                  QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("setup-") + QString::fromUtf8(title));
    box->setAccessibleName(uiText(title));
    box->addItem(uiText("Not set"), QString());
    for (const auto& choice : choices) box->addItem(text(choice.label), text(choice.id));
    // findData() gives -1 when nothing matches, and the maximum turns that into row 0, "Not set".
    // The extra first row shifts the choices by one: the choice at position 2 of the list sits in
    // row 3.
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
    return box;
}

QFormLayout* form(QWidget* page) {
    auto* layout = new QFormLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::s);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return layout;
}

}  // namespace

// The step labels and choice lists are read once and kept, so every page and answers() work from
// the same ids and positions. The manuscript language starts from the default locale's name, such
// as "de_DE", which the core maps to a code.
FirstRunView::FirstRunView(LibraryModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      steps_(quenbar::bindings::firstRunStepLabels()),
      writerChoices_(quenbar::bindings::firstRunChoicesProfessional()),
      processChoices_(quenbar::bindings::firstRunChoicesPantser()),
      phaseChoices_(quenbar::bindings::firstRunChoicesNew()),
      supportChoices_(quenbar::bindings::firstRunChoicesImprove()),
      language_(text(quenbar::bindings::defaultManuscriptLanguage(QLocale().name().toStdString()))) {
    setObjectName(QStringLiteral("first-run"));
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only the questions scroll. The footer goes into the outer layout below this area, so its
    // buttons stay in view on a long page.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    page_ = new QVBoxLayout(inner);
    page_->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::s);
    page_->setSpacing(Space::m);
    page_->setAlignment(Qt::AlignTop);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    followTheme(this, [this, scroll, inner] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, currentPalette().bg);
        setPalette(colours);
        // A child widget does not paint its palette's window colour unless told to. The viewport
        // and the inner widget get the same palette, so the background stays one colour behind a
        // short page too.
        setAutoFillBackground(true);
        scroll->viewport()->setPalette(colours);
        inner->setPalette(colours);
    });
    // Comes last because rebuild() needs page_ and the outer layout to exist.
    rebuild();
}

// The clamp has to come before the narrowing cast. A goal of -5 becomes 0, and 5,000,000,000
// becomes 4,294,967,295, where a bare cast would wrap it round to 705,032,704.
uint32_t FirstRunView::clampedGoal(qint64 goal) {
    return static_cast<uint32_t>(std::clamp<qint64>(goal, 0, std::numeric_limits<uint32_t>::max()));
}

std::vector<std::string> FirstRunView::genreList(const QString& typed) {
    std::vector<std::string> genres;
    // Skipping empty parts deals with doubled or trailing commas, but a piece of spaces is only
    // seen to be empty after trimming. So " fantasy, ,crime," gives "fantasy" and "crime". Order
    // and repeated names are kept.
    for (const QString& piece : typed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty()) genres.push_back(name.toStdString());
    }
    return genres;
}

quenbar::FirstRunAnswers FirstRunView::answers() const {
    quenbar::FirstRunAnswers answers;
    answers.writerType = valueOf(writerChoices_, writer_, writerTypes);
    answers.process = valueOf(processChoices_, process_, processes);
    answers.phase = valueOf(phaseChoices_, phase_, phases);
    answers.genres = genreList(genres_);
    answers.manuscriptLanguage = language_.toStdString();
    answers.dailyGoal = clampedGoal(goal_);
    // Walking the choices, not the set, puts the supports in the order of the list, whatever order
    // they were ticked in.
    for (size_t i = 0; i < supportChoices_.size() && i < std::size(needs); ++i)
        if (supports_.count(text(supportChoices_[i].id))) answers.supports.push_back(needs[i]);
    // Filled by position, so the three flags must stay in the order of the record's fields.
    answers.aids = {proof_, typewriter_, nudge_};
    answers.automaticBackups = automatic_;
    // An empty field leaves the extra folder unset instead of passing on an empty path.
    if (!folder_.isEmpty()) answers.alsoFolder = folder_.toStdString();
    return answers;
}

void FirstRunView::next() {
    // The summary is the last page, so there is nothing to move on to. An empty step list stops
    // here as well, since 0 is not below -1.
    if (step_ >= stepCount() - 1) return;
    if (step_ == 2) {
        // The help page's answers decide the aids offered next, over any earlier choice.
        const quenbar::FirstRunAnswers built = answers();
        const quenbar::WritingAids aids = quenbar::bindings::firstRunHelps(built.supports, built.process);
        // These must be set before rebuild(), because the next page takes its ticks from them. The
        // backup switch and folder are not touched.
        proof_ = aids.proofread;
        typewriter_ = aids.typewriter;
        nudge_ = aids.stuckNudge;
    }
    ++step_;
    rebuild();
}

void FirstRunView::back() {
    if (step_ == 0) return;
    --step_;
    rebuild();
}

void FirstRunView::finish(quenbar::FirstRunFinish finish) {
    const auto library = model_.library();
    // Without a library the answers cannot be stored, so the questionnaire stays as it is.
    if (!library) return;
    // A plan with no room for another book keeps the setup on its last page; the
    // model has said why.
    if (finish == quenbar::FirstRunFinish::startWriting && !model_.checkBookAllowance()) return;
    // The core calls run inside runAlerting(), so a failure is reported by the model and comes
    // back here as a result to test.
    const bool done = model_.runAlerting([&] {
        const quenbar::FirstRunAnswers built = answers();
        if (finish == quenbar::FirstRunFinish::startWriting) {
            const quenbar::FirstBook book = library->firstRunBook(built, quenbar::bindings::firstRunStarterBible());
            // The list is read again before the new id is selected, so that the selection names a
            // book the list already holds.
            model_.reloadBooks();
            model_.selectBook(book.project.id);
            // Leaves only the lambda, not finish(). Creating the first book already took the
            // answers, so the plain completion below is skipped for this way out.
            return;
        }
        // Import, sample and library all store the answers first; what differs is only what opens
        // afterwards.
        library->firstRunComplete(built);
        if (finish == quenbar::FirstRunFinish::import) {
            // The answers are handed over before the importer is shown, so they are in place when
            // it opens.
            model_.setFirstImportAnswers(built);
            model_.setShowImporter(true);
        } else if (finish == quenbar::FirstRunFinish::sample) {
            model_.openSampleBook();
        }
    });
    // The flag is lowered only after success. After a failure the setup stays up with its answers
    // intact, and another try is possible.
    if (done) model_.setNeedsFirstRun(false);
}

void FirstRunView::rebuild() {
    // The change may come from a click inside the page being replaced.
    for (QWidget* old : {content_, footer_}) {
        // Both are null on the first call, which comes from the constructor.
        if (!old) continue;
        // deleteLater() destroys the widget only once control is back in the event loop. Hiding it
        // now keeps the old page from showing beside the new one until then.
        old->hide();
        old->deleteLater();
    }
    content_ = new QWidget(this);
    // Questions read best in one column, not spread across a wide window.
    content_->setMaximumWidth(560);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);
    // The index stays within the labels, and becomes -1 when there are none, which gives an empty
    // title instead of a read outside the vector.
    const int index = std::min(step_, stepCount() - 1);
    auto* title = new QLabel(index >= 0 ? text(steps_[size_t(index)].label) : QString(), content_);
    title->setObjectName(QStringLiteral("setup-title"));
    title->setFont(Type::pageTitle());
    column->addWidget(title);
    // step_ counts from zero, so the second of five pages reads "2 / 5", in the locale's own
    // digits.
    auto* count = new QLabel(QLocale().toString(step_ + 1) + QStringLiteral(" / ") + QLocale().toString(stepCount()),
                             content_);
    count->setObjectName(QStringLiteral("setup-count"));
    // Digits alone have no direction of their own: keep them at the window's leading edge.
    count->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (count->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    count->setFont(Type::body());
    count->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(count);
    // Signing in is offered on the first page only, and only while the account workspace has no
    // summary.
    if (AccountWorkspace* account = model_.accountWorkspace(); step_ == 0 && account && !account->summary()) {
        auto* signIn = new StyledButton(ButtonKind::secondary, uiText("Sign in to open your Quenbar library…"), content_);
        signIn->setObjectName(QStringLiteral("setup-sign-in"));
        connect(signIn, &QAbstractButton::clicked, account, [account] { account->setShowingAccount(true); });
        column->addWidget(signIn, 0, Qt::AlignLeft);
    }
    // The case numbers give step_ its meaning. next() relies on page 2 being the help page, so
    // moving a page here means changing the test there too.
    switch (step_) {
        case 0: column->addWidget(pageAboutYou()); break;
        case 1: column->addWidget(pageYourBook()); break;
        case 2: column->addWidget(pageWhatHelps()); break;
        case 3: column->addWidget(pageYourLibrary()); break;
        default: column->addWidget(pageReady()); break;
    }
    page_->addWidget(content_);
    footer_ = footer();
    // Appended after the scroll area, which has the stretch and so takes all the spare height.
    layout()->addWidget(footer_);
}

QWidget* FirstRunView::pageAboutYou() {
    auto* page = new QWidget(content_);
    auto* layout = form(page);
    auto* writer = picker(QB_TEXT("Writer"), writerChoices_, writer_, page);
    // Connected after picker() has set the starting row, so restoring an earlier choice does not
    // count as a change. The handler reads the row's id, not its index, because the index also
    // counts "Not set".
    connect(writer, &QComboBox::currentIndexChanged, this, [this, writer] { writer_ = writer->currentData().toString(); });
    layout->addRow(uiText("Writer"), writer);
    auto* process = picker(QB_TEXT("How you work"), processChoices_, process_, page);
    connect(process, &QComboBox::currentIndexChanged, this,
            [this, process] { process_ = process->currentData().toString(); });
    layout->addRow(uiText("How you work"), process);
    return page;
}

QWidget* FirstRunView::pageYourBook() {
    auto* page = new QWidget(content_);
    auto* layout = form(page);
    auto* phase = picker(QB_TEXT("Your book"), phaseChoices_, phase_, page);
    connect(phase, &QComboBox::currentIndexChanged, this, [this, phase] { phase_ = phase->currentData().toString(); });
    layout->addRow(uiText("Your book"), phase);

    auto* genres = new QLineEdit(genres_, page);
    genres->setObjectName(QStringLiteral("setup-Genres"));
    genres->setPlaceholderText(uiText("Genres"));
    // The raw text is kept and split only in answers(), so coming back to this page shows exactly
    // what was typed.
    connect(genres, &QLineEdit::textChanged, this, [this](const QString& typed) { genres_ = typed; });
    layout->addRow(uiText("Genres"), genres);

    auto* language = new QComboBox(page);
    language->setObjectName(QStringLiteral("setup-Manuscript language"));
    for (const auto& choice :
         quenbar::bindings::languagePickerChoices(quenbar::LanguagePicker::newBook, language_.toStdString()))
        language->addItem(text(choice.name), text(choice.code));
    // Shows the first row when no choice carries the current code.
    language->setCurrentIndex(std::max(0, language->findData(language_)));
    connect(language, &QComboBox::currentIndexChanged, this,
            [this, language] { language_ = language->currentData().toString(); });
    layout->addRow(uiText("Manuscript language"), language);

    auto* goal = new QLineEdit(QLocale().toString(goal_), page);
    goal->setObjectName(QStringLiteral("setup-Daily word goal"));
    // A text that reads as no whole number keeps the last goal that did.
    connect(goal, &QLineEdit::textChanged, this, [this](const QString& typed) {
        bool ok = false;
        // Read with the same locale that wrote the field, so grouped digits such as "1,500" in
        // English come back as 1500. The value is stored unclamped; answers() limits it to the
        // core's range.
        const qint64 value = QLocale().toLongLong(typed.trimmed(), &ok);
        if (ok) goal_ = value;
    });
    layout->addRow(uiText("Daily word goal"), goal);
    return page;
}

QWidget* FirstRunView::pageWhatHelps() {
    auto* page = new QWidget(content_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    for (const auto& choice : supportChoices_) {
        const QString id = text(choice.id);
        auto* toggle = new QCheckBox(text(choice.label), page);
        toggle->setObjectName(QStringLiteral("setup-support-") + id);
        toggle->setChecked(supports_.count(id) > 0);
        // The id is captured by value because it is local to one turn of the loop, while the
        // handler runs long after.
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                supports_.insert(id);
            else
                supports_.erase(id);
        });
        column->addWidget(toggle);
    }
    return page;
}

QWidget* FirstRunView::pageYourLibrary() {
    auto* page = new QWidget(content_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // Each row names the member it controls, so one loop can build all four switches. The first
    // three may have been set by next() from the answers on the page before.
    const struct {
        const char* label;
        const char* name;
        bool FirstRunView::*flag;
    } toggles[] = {{QB_TEXT("Proofread"), "setup-proofread", &FirstRunView::proof_},
                   {QB_TEXT("Typewriter mode"), "setup-typewriter", &FirstRunView::typewriter_},
                   {QB_TEXT("Offer starters when I stall"), "setup-nudge", &FirstRunView::nudge_},
                   {QB_TEXT("Keep a backup copy after every writing session"), "setup-automatic", &FirstRunView::automatic_}};
    for (const auto& row : toggles) {
        auto* toggle = new QCheckBox(uiText(row.label), page);
        toggle->setObjectName(QString::fromLatin1(row.name));
        toggle->setChecked(this->*row.flag);
        // The member pointer is copied out of the row, since the table is gone by the time a
        // switch is clicked.
        connect(toggle, &QCheckBox::toggled, this, [this, flag = row.flag](bool on) { this->*flag = on; });
        column->addWidget(toggle);
    }
    auto* folder = new QLineEdit(folder_, page);
    folder->setObjectName(QStringLiteral("setup-folder"));
    folder->setPlaceholderText(uiText("Additional backup folder (optional)"));
    connect(folder, &QLineEdit::textChanged, this, [this](const QString& typed) { folder_ = typed; });
    column->addWidget(folder);

    auto* box = new QFrame(page);
    box->setFrameShape(QFrame::StyledPanel);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(Space::even(Space::m));
    boxColumn->setSpacing(Space::s);
    auto* heading = new QLabel(uiText("Local AI for your manuscript"), box);
    heading->setFont(Type::headline());
    boxColumn->addWidget(heading);
    auto* body = new QLabel(uiText("Check every chapter for continuity without uploading a device book. Use Ollama or "
                                   "LM Studio on this computer. Writing AI starts off."),
                            box);
    body->setWordWrap(true);
    body->setFont(Type::body());
    boxColumn->addWidget(body);
    auto* setUp = new StyledButton(ButtonKind::secondary, uiText("Set up writing AI…"), box);
    setUp->setObjectName(QStringLiteral("setup-writing-ai"));
    connect(setUp, &QAbstractButton::clicked, this, [this] { model_.setShowAISettings(true); });
    boxColumn->addWidget(setUp, 0, Qt::AlignLeft);
    column->addWidget(box);
    return page;
}

QWidget* FirstRunView::pageReady() {
    auto* page = new QWidget(content_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // The core words the summary from the answers as they stand now. footer() asks for the same
    // step in the same rebuild, so the rows and the button labels agree.
    const quenbar::ReadyStep ready = quenbar::bindings::firstRunReadyStep(answers());
    auto* heading = new QLabel(text(ready.heading), page);
    heading->setFont(Type::headline());
    column->addWidget(heading);
    for (const auto& row : ready.rows) {
        auto* line = new QLabel(text(row.label) + QStringLiteral(" · ") + text(row.value), page);
        line->setObjectName(QStringLiteral("setup-row"));
        line->setWordWrap(true);
        line->setFont(Type::body());
        column->addWidget(line);
    }
    return page;
}

QWidget* FirstRunView::footer() {
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(Space::xl, Space::s, Space::xl, Space::m);
    column->setSpacing(Space::s);
    if (step_ >= stepCount() - 1) {
        const quenbar::ReadyStep ready = quenbar::bindings::firstRunReadyStep(answers());
        auto* actions = new QHBoxLayout;
        actions->setSpacing(Space::s);
        auto* primary = new StyledButton(ButtonKind::primary, text(ready.primary.label), bar);
        primary->setObjectName(QStringLiteral("setup-primary"));
        // The value is copied into the handler because the ready step is a local. The captured
        // name hides the method, hence the explicit this-> in the call.
        connect(primary, &QAbstractButton::clicked, this, [this, finish = ready.primary.finish] { this->finish(finish); });
        auto* sample = new StyledButton(ButtonKind::secondary, text(ready.sample.label), bar);
        sample->setObjectName(QStringLiteral("setup-sample"));
        connect(sample, &QAbstractButton::clicked, this, [this] { finish(quenbar::FirstRunFinish::sample); });
        actions->addWidget(primary);
        actions->addWidget(sample);
        actions->addStretch(1);
        column->addLayout(actions);
    }
    auto* row = new QHBoxLayout;
    auto* library = new StyledButton(ButtonKind::quiet, uiText("Go to your library"), bar);
    library->setObjectName(QStringLiteral("setup-library"));
    // Offered on every page, so the remaining questions can be skipped. Whatever has been answered
    // so far is stored, with the starting values for the rest.
    connect(library, &QAbstractButton::clicked, this, [this] { finish(quenbar::FirstRunFinish::library); });
    row->addWidget(library);
    row->addStretch(1);
    // Buttons that would do nothing are left out, not greyed. With five steps, page 0 has Next
    // alone, pages 1 to 3 have both, and page 4 has Back alone.
    if (step_ >= 1) {
        auto* backButton = new StyledButton(ButtonKind::secondary, uiText("Back"), bar);
        backButton->setObjectName(QStringLiteral("setup-back"));
        connect(backButton, &QAbstractButton::clicked, this, &FirstRunView::back);
        row->addWidget(backButton);
    }
    if (step_ < stepCount() - 1) {
        auto* nextButton = new StyledButton(ButtonKind::primary, uiText("Next"), bar);
        nextButton->setObjectName(QStringLiteral("setup-next"));
        connect(nextButton, &QAbstractButton::clicked, this, &FirstRunView::next);
        row->addWidget(nextButton);
    }
    column->addLayout(row);
    return bar;
}
