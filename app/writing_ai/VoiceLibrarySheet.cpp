/*
 * Edits the voice profile of the narrator or of a character in the selected book. profile_ is the
 * working copy: the controls write into it, refresh writes it back into the controls, and it
 * reaches storage when saveVoice hands it to Voices. Choosing another voice reloads profile_ and
 * drops unsaved edits. derive asks the model for a description from the samples, and task_ is
 * non-zero while that runs. Loads and derivations carry numbers, so that an answer overtaken by a
 * newer step is ignored.
 */
#include "writing_ai/VoiceLibrarySheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/DeleteConfirmation.h"
#include "controls/Sheet.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/Graphemes.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/CustomTools.h"
#include "writing_ai_service/ModelError.h"
#include "writing_ai_service/Voices.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

constexpr int sheetWidth = 520;
constexpr int sheetHeight = 510;
// The most graphemes of one sample that go into a derive prompt; the sample in the profile stays
// whole.
constexpr int deriveCut = 900;

// Bounds a field between two heights counted in text lines, plus 12 pixels: with a line spacing of
// 16, 2 to 6 lines give 44 to 108. Tab moves on to the next control instead of typing a tab.
QPlainTextEdit* growingField(const QString& placeholder, int minLines, int maxLines, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(minLines * line + 12);
    edit->setMaximumHeight(maxLines * line + 12);
    return edit;
}

}  // namespace

VoiceLibrarySheet::VoiceLibrarySheet(LibraryModel& model, Voices& voices, WritingConnection& connection, QWidget* parent)
    : Sheet(uiText("Voice Library"), parent), model_(model), voices_(voices), connection_(connection) {
    setObjectName(QStringLiteral("voice-library"));
    setWindowTitle(uiText("Voice Library"));
    setFixedSize(sheetWidth, sheetHeight);

    QVBoxLayout* column = body();

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(uiText("Voice"), this));
    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("voice"));
    pickerRow->addWidget(picker_, 1);
    column->addLayout(pickerRow);
    // activated fires for a choice by the user and not for setCurrentIndex, so setTarget can set
    // the index without calling itself again.
    connect(picker_, &QComboBox::activated, this, [this](int index) { setTarget(picker_->itemData(index).toString()); });

    pause_ = new QCheckBox(uiText("Pause voice matching"), this);
    pause_->setObjectName(QStringLiteral("pause"));
    column->addWidget(pause_);
    // Changes the working copy; the stored profile follows with saveVoice.
    connect(pause_, &QCheckBox::toggled, this, [this](bool on) { profile_.paused = on; });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(Space::hairline, Space::hairline, Space::m, Space::hairline);
    stack->setSpacing(Space::s);
    // Holds two items for each sample, a row and a divider line, which refresh and rebuildSamples
    // both rely on.
    samples_ = new QVBoxLayout;
    samples_->setSpacing(Space::s);
    stack->addLayout(samples_);
    sampleField_ = growingField(uiText("Paste a passage of your own writing"), 2, 6, inner);
    sampleField_->setObjectName(QStringLiteral("sample"));
    stack->addWidget(sampleField_);
    // sample_ mirrors the field, and the refresh updates whether the text may be added.
    connect(sampleField_, &QPlainTextEdit::textChanged, this, [this] {
        sample_ = sampleField_->toPlainText();
        refresh();
    });
    add_ = new StyledButton(ButtonKind::secondary, uiText("Add sample"), inner);
    add_->setObjectName(QStringLiteral("add-sample"));
    stack->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &QAbstractButton::clicked, this, &VoiceLibrarySheet::addSample);

    auto* descriptionRow = new QHBoxLayout;
    auto* heading = new QLabel(uiText("Voice description"), inner);
    heading->setFont(Type::headline());
    descriptionRow->addWidget(heading);
    descriptionRow->addStretch(1);
    deriveButton_ = new StyledButton(ButtonKind::secondary, uiText("Derive from samples"), inner);
    deriveButton_->setObjectName(QStringLiteral("derive"));
    descriptionRow->addWidget(deriveButton_);
    stack->addLayout(descriptionRow);
    connect(deriveButton_, &QAbstractButton::clicked, this, &VoiceLibrarySheet::derive);

    description_ = growingField(uiText("Describe the rhythm, vocabulary and dialogue"), 3, 8, inner);
    description_->setObjectName(QStringLiteral("description"));
    stack->addWidget(description_);
    // No refresh here, since no button's state depends on the description.
    connect(description_, &QPlainTextEdit::textChanged, this, [this] { profile_.description = description_->toPlainText(); });
    auto* spinner = new Spinner(inner);
    spinner_ = spinner;
    stack->addWidget(spinner, 0, Qt::AlignLeft);
    stack->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    caption_ = new QLabel(uiText("Samples are encrypted on this computer. Voice matching adds the profile and examples to "
                                 "writing requests sent to your selected provider."),
                          this);
    caption_->setWordWrap(true);
    caption_->setFont(Type::footnote());
    column->addWidget(caption_);

    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("status"));
    statusLine_->setWordWrap(true);
    statusLine_->setFont(Type::caption());
    column->addWidget(statusLine_);

    setCloseControl(uiText("Close"))->setObjectName(QStringLiteral("close"));
    auto* remove = addActionButton(SheetAction::destructive, uiText("Delete voice…"));
    remove->setObjectName(QStringLiteral("delete-voice"));
    save_ = addActionButton(SheetAction::primary, uiText("Save voice"));
    save_->setObjectName(QStringLiteral("save-voice"));
    connect(remove, &QAbstractButton::clicked, this, &VoiceLibrarySheet::askDelete);
    connect(save_, &QAbstractButton::clicked, this, &VoiceLibrarySheet::saveVoice);
    // Deriving needs a ready configuration, so its button follows changes made in the settings.
    connect(&connection_, &WritingConnection::configurationChanged, this, &VoiceLibrarySheet::refresh);

    followTheme(this, [this] { restyle(); });
    // Filling the picker and loading the profile wait until the controls exist, because
    // reloadProfile ends in refresh, which touches save_, spinner_ and statusLine_.
    loadPeople();
    reloadProfile();
}

// The reply callback of derive holds a bare this, so its request is cancelled before the sheet
// goes away.
VoiceLibrarySheet::~VoiceLibrarySheet() { cancelDerive(); }

// Hiding ends a running derivation; the refresh then takes the spinner away and enables saving for
// the next time the sheet is shown.
void VoiceLibrarySheet::hideEvent(QHideEvent* event) {
    cancelDerive();
    refresh();
    Sheet::hideEvent(event);
}

void VoiceLibrarySheet::loadPeople() {
    picker_->clear();
    picker_->addItem(uiText("Narrator"), QStringLiteral("narrator"));
    const auto& library = model_.library();
    const auto& book = model_.selectedBookID();
    if (library && book) {
        try {
            for (const auto& row : library->bibleEntryCards(*book, "").rows) {
                // Matches any type label containing "character" in either case, so "Main
                // Characters" counts as well.
                if (!QString::fromStdString(row.typeLabel).contains(QLatin1String("character"), Qt::CaseInsensitive)) continue;
                // The key joins book and entry, such as "b1/7" for entry 7 of book b1, so equal
                // entry ids in two books do not share a voice. The same key is the picker's item
                // data and the target under which the profile is saved.
                people_[QString::fromStdString(*book + "/" + row.id)] = QString::fromStdString(row.name);
            }
        } catch (const std::exception&) {
            // Without the cards the picker offers the narrator alone.
        }
    }
    // An entry without a name is listed by its key, so its row is not blank.
    for (const auto& [key, name] : people_) picker_->addItem(name.isEmpty() ? key : name, key);
}

void VoiceLibrarySheet::setTarget(const QString& target) {
    target_ = target;
    // findData gives -1 for a target the picker does not hold, which leaves the picker with no
    // choice shown.
    picker_->setCurrentIndex(picker_->findData(target_));
    reloadProfile();
}

void VoiceLibrarySheet::cancelDerive() {
    if (!task_) return;
    // Cleared before the connection's cancel, so a callback made during that call finds its number
    // out of date and changes nothing.
    task_ = 0;
    if (!request_.isNull()) connection_.cancel(request_);
    request_ = QUuid();
}

// Drops the unadded sample text, the status and any running derivation, then asks for the profiles
// again.
void VoiceLibrarySheet::reloadProfile() {
    cancelDerive();
    sample_.clear();
    status_.clear();
    const int reload = ++reload_;
    const QString target = target_;
    voices_.profiles([this, reload, target](const Voices::Outcome<Voices::Profiles>& outcome) {
        // Guards against answers out of order: if the voice is switched twice, load 1 may answer
        // when reload_ is already 2, and its profile belongs to the earlier voice.
        if (reload != reload_) return;
        if (const auto* failure = std::get_if<QString>(&outcome)) {
            setStatus(*failure);
            return refresh();
        }
        const auto& all = std::get<Voices::Profiles>(outcome);
        const auto found = all.find(target);
        // A voice with nothing saved starts from an empty profile.
        profile_ = found == all.end() ? VoiceProfile{} : found->second;
        refresh();
    });
    refresh();
}

// Goes through the field, so textChanged updates sample_ and the buttons just as typing does.
void VoiceLibrarySheet::setSample(const QString& text) { sampleField_->setPlainText(text); }

void VoiceLibrarySheet::setDescription(const QString& text) { description_->setPlainText(text); }

void VoiceLibrarySheet::addSample() {
    // The button's state carries the rules refresh works out: text that is not blank, within the
    // length limit, and room for one more sample. Checking it here holds direct calls to the same
    // rules.
    if (!add_->isEnabled()) return;
    profile_.samples.push_back(sample_.trimmed());
    // Clearing the field fires textChanged, which empties sample_ too.
    sampleField_->clear();
    refresh();
}

void VoiceLibrarySheet::removeSample(int index) {
    if (index < 0 || index >= profile_.samples.size()) return;
    profile_.samples.removeAt(index);
    refresh();
}

void VoiceLibrarySheet::saveVoice() {
    // A running derivation is about to replace the description, so saving waits for it.
    if (task_) return;
    const auto person = people_.find(target_);
    // The narrator is not among people_, so that profile is saved with an empty name.
    profile_.name = person == people_.end() ? QString() : person->second;
    voices_.save(profile_, target_, [this](const std::optional<QString>& failure) {
        setStatus(failure ? *failure : uiText("Voice saved."));
    });
}

void VoiceLibrarySheet::askDelete() {
    // Asking again replaces an earlier confirmation instead of stacking a second one.
    if (confirm_) confirm_->deleteLater();
    confirm_ = openDeleteConfirmation(this, uiText("Delete this voice and its samples?"), [this] { confirmDelete(); });
}

void VoiceLibrarySheet::confirmDelete() {
    // Passes no profile where saveVoice passes one. Once that succeeds, the reload brings the
    // controls in line with what is stored.
    voices_.save(std::nullopt, target_, [this](const std::optional<QString>& failure) {
        if (failure) return setStatus(*failure);
        reloadProfile();
    });
}

// Builds a prompt from the samples with a script, checks its shape, sends it, and puts the reply
// into the description field for the writer to look over. The profile is not saved here.
void VoiceLibrarySheet::derive() {
    if (!deriveButton_->isEnabled()) return;
    setStatus(QString());
    // The counter only moves up, so a cancelled derivation's number does not come back; task_
    // holds the running one, or 0 for none.
    const int task = ++taskCounter_;
    task_ = task;
    const QStringList samples = profile_.samples;
    const bool narrator = target_ == QLatin1String("narrator");
    const auto person = people_.find(target_);
    const QString name = person == people_.end() ? QString() : person->second;
    QString system;
    QString user;
    try {
        auto context = CustomTools::makeToolContext();
        ScriptValue result;
        if (narrator) {
            // The two scripts take different input: the narrator's gets objects with a "text"
            // field, the character's gets the name and a list of plain strings.
            QJsonArray passages;
            for (const QString& s : samples) passages.push_back(QJsonObject{{"text", firstGraphemes(s, deriveCut)}});
            result = CustomTools::callToolScript(QStringLiteral("buildDescriptionPrompt"),
                                                 {CustomTools::scriptValue(passages)}, *context);
        } else {
            QJsonArray lines;
            for (const QString& s : samples) lines.push_back(firstGraphemes(s, deriveCut));
            result = CustomTools::callToolScript(QStringLiteral("characterDescriptionPrompt"),
                                                 {CustomTools::scriptValue(name), CustomTools::scriptValue(lines)}, *context);
        }
        const QJsonValue value = CustomTools::jsonValue(result);
        const QJsonObject object = value.toObject();
        bool texts = value.isObject();
        // The script must return an object whose values are all strings, with "system" and "user"
        // among them. {"system": "a", "user": "b", "n": 1} is refused because of the number.
        for (auto it = object.begin(); it != object.end(); ++it) texts = texts && it.value().isString();
        if (!texts || !object.value(QStringLiteral("system")).isString() || !object.value(QStringLiteral("user")).isString())
            throw std::runtime_error(ModelError{ModelError::Kind::invalidResponse}.message().toStdString());
        system = object.value(QStringLiteral("system")).toString();
        user = object.value(QStringLiteral("user")).toString();
    } catch (const std::exception& error) {
        // Nothing was sent, so the task is dropped here; otherwise the refresh would leave the
        // spinner on and saving off.
        task_ = 0;
        setStatus(CustomTools::failureText(error));
        return refresh();
    }
    WritingRequest request{quenbar::WritingPrompt{system.toStdString(), user.toStdString(), 350, 0.3, false},
                           QStringLiteral("voice-profile"), true, std::nullopt, std::nullopt};
    request_ = connection_.send(request, [this, task](const WritingOutcome& outcome) {
        // A reply to a derivation that was cancelled or replaced must not overwrite the
        // description now on show.
        if (task != task_) return;
        task_ = 0;
        request_ = QUuid();
        if (const auto* reply = std::get_if<QString>(&outcome)) {
            // Signals stay on here so that textChanged copies the reply into profile_. With them
            // blocked, the refresh below would put the old description back.
            description_->setPlainText(*reply);
            setStatus(uiText("Review the description and save the voice."));
        } else {
            setStatus(std::get<WritingFailure>(outcome).message());
        }
        refresh();
    });
    refresh();
}

void VoiceLibrarySheet::setStatus(const QString& text) {
    status_ = text;
    statusLine_->setText(status_);
    statusLine_->setVisible(!status_.isEmpty());
}

void VoiceLibrarySheet::rebuildSamples() {
    // takeAt only detaches an item, and the labels and buttons belong to the host widget, so each
    // widget is deleted by hand or it would stay on screen.
    while (QLayoutItem* item = samples_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        // Deletes the divider lines; for a row widget() is null and the delete does nothing.
        delete item->widget();
        delete item;
    }
    QWidget* host = sampleField_->parentWidget();
    for (int i = 0; i < profile_.samples.size(); ++i) {
        auto* row = new QHBoxLayout;
        auto* text = new QLabel(profile_.samples[i], host);
        text->setObjectName(QStringLiteral("sample-text"));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Shows about four lines of a sample: with a line spacing of 16 the label stops at 66
        // pixels, though the profile keeps the whole text.
        text->setMaximumHeight(4 * text->fontMetrics().lineSpacing() + 2);
        row->addWidget(text, 1, Qt::AlignTop);
        auto* remove = new StyledButton(ButtonKind::quiet, uiText("Remove"), host);
        remove->setObjectName(QStringLiteral("remove-sample"));
        row->addWidget(remove, 0, Qt::AlignTop);
        // The index is fixed when the row is made. It stays right because refresh rebuilds the
        // rows as soon as they differ from the samples.
        connect(remove, &QAbstractButton::clicked, this, [this, i] { removeSample(i); });
        samples_->addLayout(row);
        auto* line = new QFrame(host);
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        samples_->addWidget(line);
    }
}

void VoiceLibrarySheet::refresh() {
    {
        // Keeps setChecked from running the toggled handler while the state is only being shown.
        const QSignalBlocker pause(pause_);
        pause_->setChecked(profile_.paused);
    }
    // Compared first because setPlainText moves the cursor to the start and clears the undo
    // history, which would disturb a writer who is typing.
    if (description_->toPlainText() != profile_.description) {
        const QSignalBlocker block(description_);
        description_->setPlainText(profile_.description);
    }
    if (sampleField_->toPlainText() != sample_) {
        // Unblocked, this would fire textChanged and enter refresh again from within itself.
        const QSignalBlocker block(sampleField_);
        sampleField_->setPlainText(sample_);
    }
    // Rebuilds the rows only when they differ from the samples, so typing does not recreate them
    // at each key. Three samples need six items, with sample i in the row at 2 * i; a wrong count
    // is caught first, so itemAt stays in range.
    if (samples_->count() != 2 * profile_.samples.size() ||
        [&] {
            for (int i = 0; i < profile_.samples.size(); ++i) {
                const auto* row = samples_->itemAt(2 * i)->layout();
                const auto* label = row ? qobject_cast<QLabel*>(row->itemAt(0)->widget()) : nullptr;
                if (!label || label->text() != profile_.samples[i]) return true;
            }
            return false;
        }())
        rebuildSamples();
    // The length is counted on the text as typed, so spaces around it use up the limit although
    // addSample trims them off.
    add_->setEnabled(!sample_.trimmed().isEmpty() && graphemeCount(sample_) <= Voices::maxSampleLength &&
                     profile_.samples.size() < Voices::maxSamples);
    deriveButton_->setEnabled(!task_ && !profile_.samples.isEmpty() && connection_.configuration().isReady());
    save_->setEnabled(!task_);
    spinner_->setVisible(task_ != 0);
    setStatus(status_);
    restyle();
}

void VoiceLibrarySheet::restyle() {
    const Palette& palette = currentPalette();
    QPalette p = this->palette();
    // Window and WindowText are replaced on a copy of the sheet's palette, which leaves its other
    // roles as they were.
    p.setColor(QPalette::Window, palette.surface);
    p.setColor(QPalette::WindowText, palette.ink);
    setPalette(p);
    setAutoFillBackground(true);
    setTextColor(caption_, palette.muted);
}
