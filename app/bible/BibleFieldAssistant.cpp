/*
 * Handles one suggestion at a time for a field of a story-bible entry. suggest() notes the stored
 * value, has the prompt built in a detached call and sends it to the writing connection; finish()
 * takes the reply or the failure, and useSuggestion() writes the text back. The optional running_
 * and its serial decide whether a late callback still counts. refresh() sets the widgets from the
 * members, so the methods change members first and call it afterwards.
 */
#include "bible/BibleFieldAssistant.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "ai_reports_service/DetachedCall.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Looks through the template fields before the other ones, so a key present in both gives the
// template field. The pointer leads into `entry` and lasts no longer than it; null means that no
// field has the key.
const quenbar::EntryField* findField(const quenbar::BibleEntry& entry, const QString& key) {
    for (const auto* fields : {&entry.fields, &entry.otherFields})
        for (const auto& field : *fields)
            if (qs(field.info.key) == key) return &field;
    return nullptr;
}

}  // namespace

BibleFieldAssistant::BibleFieldAssistant(LibraryModel& model, std::string bookId, quenbar::BibleEntry entry,
                                         std::function<void()> updated, QWidget* parent)
    : Sheet(uiFormat("Writing assistance for {name}", {{"name", QString::fromStdString(entry.name)}}), parent),
      model_(model), bookId_(std::move(bookId)), entry_(std::move(entry)),
      updated_(std::move(updated)), picker_(new QComboBox(this)), statusLine_(new QLabel(this)),
      suggestion_(new QLabel), suggestionBox_(new QScrollArea(this)), spinner_(new Spinner(this)),
      suggest_(addActionButton(SheetAction::secondary, uiText("Suggest"))),
      use_(addActionButton(SheetAction::primary, uiText("Use suggestion"))) {
    setObjectName(QStringLiteral("bible-field-assistant"));
    setWindowTitle(uiText("Suggest field content"));
    setFixedWidth(450);
    layout()->setContentsMargins(20, 20, 20, 20);
    layout()->setSpacing(14);
    setCloseControl(uiText("Close"));
    QVBoxLayout* column = body();
    column->setSpacing(14);
    auto* pickerRow = new QHBoxLayout;
    auto* pickerLabel = new QLabel(uiText("Field"), this);
    pickerLabel->setFont(Type::body());
    pickerRow->addWidget(pickerLabel);
    for (const auto* fields : {&entry_.fields, &entry_.otherFields})
        for (const auto& field : *fields) picker_->addItem(qs(field.info.label), qs(field.info.key));
    pickerRow->addWidget(picker_, 1);
    column->addLayout(pickerRow);
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setWordWrap(true);
    statusLine_->setFont(Type::caption());
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(statusLine_);
    // The reply is shown as plain text, so any tags in it appear as typed.
    suggestion_->setTextFormat(Qt::PlainText);
    suggestion_->setWordWrap(true);
    suggestion_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    suggestion_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    suggestion_->setFont(Type::body());
    suggestionBox_->setWidgetResizable(true);
    suggestionBox_->setFrameShape(QFrame::NoFrame);
    suggestionBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suggestionBox_->setWidget(suggestion_);
    suggestionBox_->setMaximumHeight(220);
    column->addWidget(suggestionBox_);
    addToActionRow(spinner_);

    connect(suggest_, &QPushButton::clicked, this, &BibleFieldAssistant::suggest);
    connect(use_, &QPushButton::clicked, this, &BibleFieldAssistant::useSuggestion);
    // activated() comes from the user's choice and not from setCurrentIndex(), so refresh() can
    // set the picker without calling back into setField().
    connect(picker_, &QComboBox::activated, this, [this](int index) { setField(picker_->itemData(index).toString()); });
    followTheme(this, [this, pickerLabel] {
        const Palette& colors = currentPalette();
        for (QLabel* label : {pickerLabel, statusLine_, suggestion_}) setTextColor(label, colors.ink);
    });
    // The first template field; custom fields are chosen by hand.
    field_ = entry_.fields.empty() ? QString() : qs(entry_.fields.front().info.key);
    refresh();
}

BibleFieldAssistant::~BibleFieldAssistant() {
    // There is an id to cancel only once the prompt has been sent. If the prompt is still being
    // built, its callback finds the QPointer null and stops.
    if (running_ && running_->send) model_.writingAI().cancel(*running_->send);
}

// Closing the sheet drops its request without a message.
void BibleFieldAssistant::hideEvent(QHideEvent* event) {
    Sheet::hideEvent(event);
    if (!running_) return;
    // The id is copied and running_ cleared before the cancel, so a callback that arrives during
    // or after it no longer finds its run and changes nothing.
    const auto send = running_->send;
    running_.reset();
    if (send) model_.writingAI().cancel(*send);
    refresh();
}

void BibleFieldAssistant::setField(const QString& key) {
    // During a request the field cannot change, since the reply belongs to the field it was asked
    // for. Calling refresh() even so puts the picker back on field_.
    if (key == field_ || running()) return refresh();
    field_ = key;
    text_.clear();
    status_.clear();
    refresh();
}

void BibleFieldAssistant::suggest() {
    const auto library = model_.library();
    if (running_ || field_.isEmpty() || !library) return;
    const QString key = field_;
    status_.clear();
    text_.clear();
    // The send id is still empty here and is filled in once the prompt goes out. The serial tells
    // runs apart: if run 4 is dropped by closing the sheet and run 5 starts, a late callback of
    // run 4 compares 4 with 5 and returns.
    running_ = Running{++serial_, std::nullopt};
    const int serial = serial_;
    refresh();
    try {
        // The value is read afresh from the library, as entry_ dates from when the sheet was made.
        // It is noted before the prompt is built, so a later edit, even one made during the
        // request, is noticed in useSuggestion().
        const quenbar::BibleEntry stored = library->bibleById(entry_.id);
        const auto* field = findField(stored, key);
        original_ = field ? qs(field->value) : QString();
    } catch (const std::exception& error) {
        return finish(serial, std::nullopt, qs(LibraryModel::errorMessage(error)));
    }
    QPointer<BibleFieldAssistant> self(this);
    // The call works on copies of the library handle, the ids and the key, so it needs nothing
    // from the sheet, which may be gone before it ends.
    detachedCall<quenbar::WritingPrompt>(
        this, [library, book = bookId_, id = entry_.id, key = key.toStdString()] {
            return library->storyAiBibleFieldRequest(book, id, key);
        },
        [self, serial](const DetachedOutcome<quenbar::WritingPrompt>& built) {
            // The null check on `self` must come first, since the other two read members of the
            // sheet.
            if (!self || !self->running_ || self->running_->serial != serial) return;
            if (const auto* error = std::get_if<std::exception_ptr>(&built)) {
                // The failure arrives as an exception_ptr, so it has to be thrown again to get at
                // its message.
                try {
                    std::rethrow_exception(*error);
                } catch (const std::exception& e) {
                    return self->finish(serial, std::nullopt, qs(LibraryModel::errorMessage(e)));
                }
            }
            WritingRequest request;
            request.prompt = std::get<quenbar::WritingPrompt>(built);
            request.feature = QStringLiteral("bible-field");
            // The id is kept so that closing or destroying the sheet can cancel the request.
            self->running_->send = self->model_.writingAI().send(request, [self, serial](const WritingOutcome& outcome) {
                if (!self || !self->running_ || self->running_->serial != serial) return;
                if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                    if (failure->cancelled()) return;
                    return self->finish(serial, std::nullopt, failure->message());
                }
                // A reply of nothing but white space becomes empty, and refresh() then shows
                // neither the suggestion box nor the use button.
                self->finish(serial, std::get<QString>(outcome).trimmed(), std::nullopt);
            });
        });
}

// Ends the run with this serial and ignores others. Callers pass either a text or a failure; the
// one left out keeps the empty value that suggest() gave it.
void BibleFieldAssistant::finish(int serial, const std::optional<QString>& text, const std::optional<QString>& failure) {
    if (!running_ || running_->serial != serial) return;
    if (text) text_ = *text;
    if (failure) status_ = *failure;
    running_.reset();
    refresh();
}

void BibleFieldAssistant::useSuggestion() {
    const auto library = model_.library();
    if (text_.isEmpty() || !library) return;
    try {
        const quenbar::BibleEntry stored = library->bibleById(entry_.id);
        const auto* field = findField(stored, field_);
        // The suggestion may replace only the value it was asked for. If original_ is "grey eyes"
        // and the field now says "green eyes", nothing is written and the suggestion stays on
        // show; another suggest() takes the new value as its base. A field that has since gone is
        // refused in the same way.
        if (!field || qs(field->value) != original_) {
            status_ = uiText("The field has changed. Request a fresh suggestion.");
            return refresh();
        }
        library->bibleSetData(entry_.id, {quenbar::FieldValue{field_.toStdString(), text_.toStdString()}});
    } catch (const std::exception& error) {
        status_ = qs(LibraryModel::errorMessage(error));
        return refresh();
    }
    // The callback runs after the write has succeeded and before accept() closes the sheet.
    if (updated_) updated_();
    accept();
}

void BibleFieldAssistant::refresh() {
    const bool busy = running();
    // A key that is not in the picker gives -1, which leaves the picker with no selection.
    const int index = picker_->findData(field_);
    picker_->setCurrentIndex(index);
    picker_->setEnabled(!busy);
    statusLine_->setText(status_);
    statusLine_->setVisible(!status_.isEmpty());
    suggestion_->setText(text_);
    suggestionBox_->setVisible(!text_.isEmpty());
    spinner_->setVisible(busy);
    suggest_->setVisible(!busy);
    suggest_->setEnabled(!field_.isEmpty());
    use_->setVisible(!text_.isEmpty());
    // The size is fitted last, once it is settled which of the widgets are visible.
    adjustSize();
    emit stateChanged();
}
