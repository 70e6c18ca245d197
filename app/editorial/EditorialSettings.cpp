/*
 * Lays out the manuscript's settings as a form, with a row of links and a folded delete section
 * below it. The fields start from a settings copy that stays as it was given; changes() compares
 * against that copy and two touched flags to tell an absent date from an emptied one. Saving and
 * deleting run through the two callbacks, and an exception from either ends up in the error label
 * through showError().
 */
#include "editorial/EditorialSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/DisclosureGroup.h"
#include "controls/Sheet.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The locale's long date with its month abbreviated and no weekday.
QString abbreviatedDate(int64_t ms) {
    // Works on the locale's format pattern, not on the finished text. For example "dddd, MMMM d,
    // yyyy" becomes "MMM d, yyyy", and "dddd d MMMM yyyy" becomes "d MMM yyyy". Both weekday forms
    // are removed, with and without the comma, and the trim drops spaces left at the ends. The day
    // is taken in local time.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    format.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd "));
    return locale.toString(QDateTime::fromMSecsSinceEpoch(ms).date(), format.trimmed());
}

}  // namespace

EditorialSettings::Links EditorialSettings::buildLinks() {
    // Both macros must expand to string literals at build time, because QStringLiteral takes
    // nothing else. An empty literal is allowed.
    return Links{QStringLiteral(QUENBAR_DATA_PROCESSING_URL), QStringLiteral(QUENBAR_PRIVACY_URL)};
}

EditorialSettings::EditorialSettings(quenbar::ManuscriptSettings settings,
                                     std::function<void(const quenbar::ManuscriptChanges&)> save,
                                     std::function<void(const std::string&)> remove, Links links, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)), save_(std::move(save)), remove_(std::move(remove)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Labels beside the fields: a filled field's placeholder no longer says what it holds.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    column->addLayout(form);
    // Each call appends its row at once, so the order of calls is the order on the form; that is
    // why the second date is created after the notes.
    auto line = [&](const QString& placeholder, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        edit->setMaximumWidth(420);
        form->addRow(placeholder, edit);
        return edit;
    };
    title_ = line(uiText("Manuscript title"), qs(settings_.title));
    client_ = line(uiText("Client reference"), qs(settings_.clientReference));
    service_ = line(uiText("Service"), qs(settings_.service));
    deadline_ = line(uiText("Deadline (YYYY-MM-DD)"), qs(settings_.deadline.value_or("")));
    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // leaves the flag down. The flag stays up even if the user types the old value back.
    connect(deadline_, &QLineEdit::textEdited, this, [this] { deadlineTouched_ = true; });

    status_ = new QComboBox(this);
    status_->setAccessibleName(uiText("Status"));
    // Each entry carries its status as an int, which findData() matches below and changes() casts
    // back. The position in the list therefore has no meaning of its own.
    for (const auto& option : quenbar::bindings::editorialReviewStatuses())
        status_->addItem(qs(option.label), static_cast<int>(option.status));
    // findData() gives -1 for a status that is not among the options; the max turns that into 0,
    // so the box shows its first entry instead of a blank.
    status_->setCurrentIndex(std::max(0, status_->findData(static_cast<int>(settings_.status))));
    status_->setMaximumWidth(330);
    form->addRow(uiText("Status"), status_);

    notes_ = new QPlainTextEdit(qs(settings_.internalNotes), this);
    notes_->setPlaceholderText(uiText("Internal notes"));
    notes_->setAccessibleName(uiText("Internal notes"));
    notes_->setMaximumWidth(420);
    // Room for four lines of text plus 14 pixels: a line spacing of 16 gives 78. Longer notes
    // scroll inside the field.
    notes_->setFixedHeight(4 * fontMetrics().lineSpacing() + 14);
    form->addRow(uiText("Internal notes"), notes_);
    deleteAfter_ = line(uiText("Delete after (YYYY-MM-DD)"), qs(settings_.deleteAfter.value_or("")));
    connect(deleteAfter_, &QLineEdit::textEdited, this, [this] { deleteAfterTouched_ = true; });
    ai_ = new QCheckBox(uiText("Allow AI checks for this manuscript"), this);
    ai_->setChecked(settings_.aiAllowed);
    column->addWidget(ai_);
    auto* save_button = new QPushButton(uiText("Save manuscript settings"), this);
    connect(save_button, &QPushButton::clicked, this, &EditorialSettings::saveSettings);
    column->addWidget(save_button, 0, Qt::AlignLeft);

    // The value is optional, so a manuscript without a recorded time gets no label at all. When
    // present it counts milliseconds since the epoch.
    if (settings_.consentAtMs) {
        auto* consent = new QLabel(uiText("Permission recorded") + QStringLiteral(" · ") +
                                       abbreviatedDate(*settings_.consentAtMs),
                                   this);
        consent->setObjectName(QStringLiteral("permissionRecorded"));
        column->addWidget(consent);
    }
    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(Space::l);
    // Pairs each label with its address so that both links share one setup. The address is copied
    // into the click handler, as the pair is gone once the loop ends.
    for (const auto& [label, address] : {std::pair{uiText("Data processing"), links.dataProcessing},
                                         std::pair{uiText("Privacy and retention"), links.privacy}}) {
        if (address.isEmpty()) continue;
        auto* link = new QPushButton(label, this);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setObjectName(QStringLiteral("makerLink"));
        connect(link, &QPushButton::clicked, this, [address] { QDesktopServices::openUrl(QUrl(address)); });
        linkRow->addWidget(link);
    }
    // The stretch takes the spare width and keeps the links at the left, also when one or both
    // were skipped.
    linkRow->addStretch(1);
    column->addLayout(linkRow);

    // The field and its button share one container, so the disclosure group can show or hide them
    // together.
    auto* deleting = new QWidget(this);
    auto* deleteColumn = new QVBoxLayout(deleting);
    deleteColumn->setContentsMargins(0, Space::xs, 0, 0);
    typed_ = new QLineEdit(deleting);
    typed_->setPlaceholderText(uiText("Type the manuscript title"));
    typed_->setAccessibleName(uiText("Type the manuscript title"));
    typed_->setMaximumWidth(520);
    deleteColumn->addWidget(typed_);
    auto* remove_button = new SheetButton(SheetAction::destructive, uiText("Delete manuscript"), deleting);
    remove_button->setObjectName(QStringLiteral("deleteManuscript"));
    // The button is not tied to the typed title here: a press always reaches deleteManuscript(),
    // and the callback judges the text.
    connect(remove_button, &QPushButton::clicked, this, &EditorialSettings::deleteManuscript);
    deleteColumn->addWidget(remove_button, 0, Qt::AlignLeft);
    column->addWidget(new DisclosureGroup(uiText("Delete manuscript"), deleting, this));

    error_ = new QLabel(this);
    error_->setWordWrap(true);
    // Messages come from exceptions, so any markup characters in them are shown literally. The
    // label stays hidden until showError() gets a message that is not empty.
    error_->setTextFormat(Qt::PlainText);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->hide();
    column->addWidget(error_);
}

// Reads the current widget values into a new record without storing anything, so it can be called
// at any time to see what a save would send.
quenbar::ManuscriptChanges EditorialSettings::changes() const {
    quenbar::ManuscriptChanges changes;
    changes.title = title_->text().toStdString();
    changes.clientReference = client_->text().toStdString();
    changes.service = service_->text().toStdString();
    // An untouched date that never had a value stays none; an emptied one is "".
    changes.deadline =
        deadlineTouched_ || settings_.deadline ? std::optional(deadline_->text().toStdString()) : std::nullopt;
    // Reverses the int stored with each entry in the constructor.
    changes.status = static_cast<quenbar::ManuscriptStatus>(status_->currentData().toInt());
    // The language has no field on this form, so the loaded value is passed through; leaving this
    // out would send the record's default instead.
    changes.manuscriptLanguage = settings_.manuscriptLanguage;
    changes.internalNotes = notes_->toPlainText().toStdString();
    // Same rule as the deadline. With no stored date, an untouched field sends none, while typing
    // and then clearing sends "". With a stored date the field's text is sent whether touched or
    // not, so clearing it also sends "".
    changes.deleteAfter = deleteAfterTouched_ || settings_.deleteAfter
                              ? std::optional(deleteAfter_->text().toStdString())
                              : std::nullopt;
    changes.aiAllowed = ai_->isChecked();
    return changes;
}

void EditorialSettings::saveSettings() {
    try {
        // The callback signals failure by throwing; a normal return leaves the form as it is.
        save_(changes());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
}

void EditorialSettings::deleteManuscript() {
    try {
        // The text goes over exactly as typed, without trimming or a comparison with the title. A
        // refusal has to arrive as an exception to be shown.
        remove_(typed_->text().toStdString());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
}

// An empty message hides the label again, so it takes no room in the column.
void EditorialSettings::showError(const QString& message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}
