/*
 * Takes a file or pasted text through to a stored manuscript or revision. readSource() loads the
 * source in the background and its callback puts the result in draft_ or the error in message_.
 * showState() then derives visibility and the enabled buttons from the draft, the fields and
 * reading_; it also runs on each edit. submit() hands draft_ to the library, either with the
 * intake fields or, when previous_ is set, as the next version of that project.
 */
#include "editorial/EditorialIntake.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

namespace core = quenbar::bindings;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

using ReadResult = std::variant<std::shared_ptr<core::ImportDraft>, std::string>;

// A client's Word file may carry comments and tracked changes that the reading view
// drops; the note tells how many, so the file is kept for the Word handoff. None for
// any other source, or when they cannot be counted.
std::optional<std::string> wordNoteFor(const quenbar::ImportSource& source) {
    // Null for pasted text, which has no file to inspect.
    const auto* file = std::get_if<quenbar::ImportSource::file>(&source.value);
    if (!file || !QString::fromStdString(file->path).endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        return std::nullopt;
    // A failure here costs only the note; the caller still delivers the draft.
    try {
        return core::wordFileNote(core::editorialWordReadComments(file->path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// The base class is initialised first, so the title can still test previous before it is moved
// from. After that only previous_ may be read, and it decides between the two forms of the sheet.
EditorialIntake::EditorialIntake(std::shared_ptr<core::BookLibrary> library, std::optional<quenbar::ReviewHeader> previous,
                                 QWidget* parent)
    : Sheet(previous ? uiText("Import revision") : uiText("New manuscript"), parent), library_(std::move(library)),
      previous_(std::move(previous)) {
    // The default reader. readSource() copies the loader when a read starts, so a replacement
    // affects later reads only.
    loader = [](const quenbar::ImportSource& source) {
        return std::make_shared<core::ImportDraft>(core::importLoadSource(source));
    };
    const bool fresh = !previous_;
    setMinimumWidth(480);
    layout()->setContentsMargins(Space::even(Space::xl));
    setCloseControl(uiText("Cancel"));
    QVBoxLayout* column = body();
    column->setSpacing(Space::m);

    auto* choose = new QPushButton(uiText("Choose manuscript file"), this);
    connect(choose, &QPushButton::clicked, this, &EditorialIntake::chooseManuscriptFile);
    column->addWidget(choose, 0, Qt::AlignLeft);
    paste_ = new QPlainTextEdit(this);
    paste_->setPlaceholderText(uiText("Paste manuscript text"));
    // Between three and eight lines of the current font, plus a margin.
    paste_->setMaximumHeight(8 * fontMetrics().lineSpacing() + Space::m);
    paste_->setMinimumHeight(3 * fontMetrics().lineSpacing() + Space::m);
    column->addWidget(paste_);
    review_ = new QPushButton(uiText("Review pasted chapters"), this);
    connect(review_, &QPushButton::clicked, this, [this] {
        readSource(quenbar::ImportSource{quenbar::ImportSource::text{paste_->toPlainText().toStdString()}});
    });
    // Connected to showState() so that the review button follows whether there is text to read.
    connect(paste_, &QPlainTextEdit::textChanged, this, &EditorialIntake::showState);
    column->addWidget(review_, 0, Qt::AlignLeft);

    count_ = new QLabel(this);
    column->addWidget(count_);
    wordNote_ = new QLabel(this);
    wordNote_->setObjectName(QStringLiteral("wordFileNote"));
    wordNote_->setWordWrap(true);
    wordNote_->setEnabled(false);
    column->addWidget(wordNote_);
    chapters_ = new QLabel(this);
    chapters_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    // setWidget() moves the label into the scroll area's viewport. showState() relies on that
    // nesting to find the area again.
    scroll->setWidget(chapters_);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(95);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("chapterList"));
    column->addWidget(scroll);

    // Appends a line edit to the column at the point of the call, so the order of the calls is the
    // order on screen. Each edit rechecks whether the sheet can be submitted.
    auto field = [&](const QString& placeholder) {
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(placeholder);
        connect(edit, &QLineEdit::textChanged, this, &EditorialIntake::showState);
        column->addWidget(edit);
        return edit;
    };
    // These fields exist only for a new manuscript and stay null for a revision, so code that uses
    // them must first check previous_ or the pointer.
    if (fresh) {
        title_ = field(uiText("Manuscript title"));
        client_ = field(uiText("Client reference"));
        service_ = new QComboBox(this);
        service_->setAccessibleName(uiText("Service"));
        // The option is stored as text and as data; submit() reads the data.
        for (const auto& option : core::editorialServiceOptions()) service_->addItem(qs(option), qs(option));
        column->addWidget(service_);
        deadline_ = field(uiText("Deadline (YYYY-MM-DD)"));
        language_ = new QComboBox(this);
        language_->setAccessibleName(uiText("Manuscript language"));
        // The core splits a tag only at "-", so a locale name with "_" reads as undecided.
        const std::string initial = core::defaultManuscriptLanguage(QLocale::system().name().toStdString());
        for (const auto& choice : core::languagePickerChoices(quenbar::LanguagePicker::newBook, initial))
            language_->addItem(qs(choice.name), qs(choice.code));
        // findData() gives -1 when the code is not among the choices; max() turns that into 0, the
        // first entry, instead of leaving nothing selected.
        language_->setCurrentIndex(std::max(0, language_->findData(qs(initial))));
        column->addWidget(language_);
    }
    version_ = field(uiText("Version label"));
    // The proposal counts on from the previous revision: revision 2 gives "Version 3". It remains
    // editable.
    version_->setText(fresh ? QStringLiteral("Version 1")
                            : QStringLiteral("Version ") + QString::number(previous_->revision + 1));
    if (fresh) {
        consent_ = new QCheckBox(uiText("I have permission to process this manuscript."), this);
        connect(consent_, &QCheckBox::toggled, this, &EditorialIntake::showState);
        column->addWidget(consent_);
    }
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    column->addWidget(message_);
    // showState() returns early until this pointer is set, so the button has to come after the
    // widgets that showState() reads.
    primary_ = addActionButton(SheetAction::primary, fresh ? uiText("Create manuscript") : uiText("Import revision"));
    primary_->setDefault(true);
    connect(primary_, &QPushButton::clicked, this, &EditorialIntake::submit);
    showState();
}

void EditorialIntake::chooseManuscriptFile() {
    std::optional<QString> path;
    if (chooseFile) {
        path = chooseFile();
    } else {
        QStringList patterns;
        // Each extension is listed as given and in capitals, so ".docx" gives "*.docx *.DOCX" and
        // both spellings match where the filter is case-sensitive.
        for (const auto& kind : core::importSourceKinds())
            for (const std::string& extension : kind.extensions)
                patterns << QStringLiteral("*") + qs(extension) << QStringLiteral("*") + qs(extension).toUpper();
        const QString chosen = QFileDialog::getOpenFileName(this, uiText("Choose manuscript file"), QString(),
                                                            uiText("Manuscripts") + QStringLiteral(" (") +
                                                                patterns.join(u' ') + QStringLiteral(")"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (path) readSource(quenbar::ImportSource{quenbar::ImportSource::file{path->toStdString()}});
}

void EditorialIntake::readSource(const quenbar::ImportSource& source) {
    // With reads 1 and 2 started in turn, newestRead_ is 2. If result 1 arrives it is dropped and
    // reading_ stays true until result 2 comes, in whichever order they finish.
    const uint64_t serial = ++newestRead_;
    reading_ = true;
    showState();
    // Written by the worker before its result, read only once it has been delivered.
    auto note = std::make_shared<std::optional<std::string>>();
    quenbar::background::run(
        this,
        [load = loader, source, note]() -> ReadResult {
            // Exceptions become the string alternative of the result, which is how a failure
            // reaches the callback.
            try {
                auto draft = load(source);
                *note = wordNoteFor(source);
                return draft;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [this, serial, note](const ReadResult& result) {
            // A superseded read changes nothing and does not emit readEnded().
            if (serial != newestRead_) return;
            reading_ = false;
            // A failed read leaves draft_, its count and its note as they were, and adds only the
            // message.
            if (const auto* failure = std::get_if<std::string>(&result)) {
                message_->setText(qs(*failure));
            } else {
                draft_ = std::get<std::shared_ptr<core::ImportDraft>>(result);
                // The suggestion fills an empty title only, so a typed one is kept. For a revision
                // title_ is null.
                if (title_ && title_->text().isEmpty()) title_->setText(qs(draft_->review().suggestedTitle));
                wordNote_->setText(note->has_value() ? qs(**note) : QString());
                message_->clear();
            }
            showState();
            emit readEnded();
        });
}

void EditorialIntake::showState() {
    // Fields filled while the sheet is still being built report before the button exists.
    if (!primary_) return;
    review_->setEnabled(!paste_->toPlainText().isEmpty() && !reading_);
    std::optional<quenbar::DraftView> view;
    if (draft_) view = draft_->review();
    count_->setVisible(view.has_value());
    wordNote_->setVisible(view.has_value() && !wordNote_->text().isEmpty());
    // The label's parent is the viewport and the viewport's parent is the scroll area. Hiding the
    // area itself takes its space out of the layout too.
    chapters_->parentWidget()->parentWidget()->setVisible(view.has_value());
    if (view) {
        count_->setText(qs(view->countLabel));
        QStringList lines;
        for (const auto& chapter : view->chapters) lines << qs(chapter.title) + QStringLiteral(" · ") + qs(chapter.words);
        chapters_->setText(lines.join(u'\n'));
    }
    message_->setVisible(!message_->text().isEmpty());
    // Without a draft the first test already fails, so view is not read. During a new read the
    // button is off even though the earlier draft is still shown.
    bool ready = view && view->importable && !reading_;
    // Only a new manuscript needs consent and a title; the widgets tested here do not exist for a
    // revision.
    if (!previous_) ready = ready && consent_->isChecked() && !title_->text().isEmpty();
    primary_->setEnabled(ready);
}

void EditorialIntake::submit() {
    if (!draft_ || !library_) return;
    try {
        QString id;
        // The revision this sheet was opened for goes along with the draft, and the project keeps
        // its id. A new manuscript gets its id from the library instead.
        if (previous_) {
            library_->editorialVersionImportDraft(previous_->projectId, version_->text().toStdString(), *draft_,
                                                  previous_->revision);
            id = qs(previous_->projectId);
        } else {
            quenbar::ManuscriptIntake intake;
            intake.title = title_->text().toStdString();
            intake.clientReference = client_->text().toStdString();
            intake.service = service_->currentData().toString().toStdString();
            intake.deadline = deadline_->text().toStdString();
            intake.versionLabel = version_->text().toStdString();
            intake.manuscriptLanguage = language_->currentData().toString().toStdString();
            intake.consent = consent_->isChecked();
            id = qs(library_->editorialIntakeFromDraft(intake, *draft_));
        }
        // Reached only when the library has stored the draft. Listeners get the id before the
        // sheet closes.
        emit saved(id);
        accept();
    } catch (const std::exception& error) {
        // On failure the sheet stays open with the draft and fields intact, so the user can
        // correct them and submit again.
        message_->setText(qs(error.what()));
        showState();
    }
}
