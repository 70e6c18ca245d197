/*
 * Shows one settings section in a scroll area and redraws it from scratch whenever something it
 * displays changes. rebuild() replaces the content widget and hands its layout to one of four
 * builders, chosen by section name. What must outlive a redraw, such as the typed message, the
 * brand name, the chosen language and the status message, is kept in members that the builders
 * read back. Control handlers that need a redraw queue it, so the control that fired finishes
 * first. Feedback is the exception: its widgets are updated in place while a submission reports
 * its changes.
 */
#include "settings/DesktopSettingsPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "ai_reports/FeedbackStatus.h"
#include "library/FeedbackSubmission.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "platform/DesktopUpdater.h"
#include "platform/UrlOpener.h"
#include "settings/WritingProfileSheet.h"
#include "platform/Preferences.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

#ifndef QUENBAR_COMMUNITY_URL
#error "QUENBAR_COMMUNITY_URL names the community page; the build sets it"
#endif
#ifndef QUENBAR_APP_VERSION
#error "QUENBAR_APP_VERSION is the app's version; the build sets it"
#endif

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QLabel* line(const QString& value, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    // Without this QLabel would guess the format, and text from the core that looks like markup
    // would lose its tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

// Entries as a bold title over their body, folded under a heading.
template <class Entries>
DisclosureGroup* entryGroup(const QString& heading, const Entries& entries, QWidget* parent) {
    // Works for any list whose entries have a title and a body, which lets intro slides, feature
    // guides and tour steps share it. The body starts without a parent and is handed to the group.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(Space::s);
    for (const auto& entry : entries) {
        column->addWidget(line(text(entry.title), Type::bodyStrong(), body));
        column->addWidget(line(text(entry.body), Type::body(), body));
    }
    return new DisclosureGroup(heading, body, parent);
}

// Keeps the order of preference that the system reports. support() passes the list along with the
// language setting when it picks the guide's language.
std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
    return languages;
}

}  // namespace

DesktopSettingsPane::DesktopSettingsPane(const QString& section, LibraryModel& model, Theme& theme,
                                         std::function<void()> quit, QWidget* parent)
    : QScrollArea(parent),
      section_(section),
      model_(model),
      theme_(theme),
      quit_(std::move(quit)),
      submission_(new FeedbackSubmission(this)) {
    // The submission belongs to the pane and not to the page inside it, so a redraw in the middle
    // of a send doesn't end it. The signal may arrive in a section without feedback controls,
    // which is why showFeedbackState() tests each of them.
    connect(submission_, &FeedbackSubmission::changed, this, &DesktopSettingsPane::showFeedbackState);
    setObjectName(QStringLiteral("settings-pane"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(Space::even(Space::xl));
    column_->setSpacing(Space::m);
    column_->setAlignment(Qt::AlignTop);
    // The page gets its layout before this call, as QScrollArea requires for the widget to be
    // sized and shown properly.
    setWidget(page);
    if (const auto& library = model_.library()) {
        // The two reads are guarded separately, so a failure to read the language doesn't cost the
        // brand name, or the other way round.
        try {
            lang_ = text(library->prefsPage().interfaceLanguage);
        } catch (const std::exception&) {
            lang_ = QStringLiteral("system");
        }
        try {
            brand_ = text(library->editorialOfficeBrand().value_or(std::string()));
        } catch (const std::exception&) {
            brand_.clear();
        }
    }
    // Comes last because rebuild() needs column_, lang_ and brand_. The constructor makes no
    // direct call to rebuild(), so the first content also comes through this callback.
    followTheme(this, [this] { rebuild(); });
}

QString DesktopSettingsPane::appVersion() { return QString::fromStdString(quenbar::bindings::aboutInfo()); }

void DesktopSettingsPane::openCommunityPage() { UrlOpener::open(QStringLiteral(QUENBAR_COMMUNITY_URL)); }

// The message is kept in a member and drawn at the end of the section, so it survives later
// redraws until another replaces it. An empty message removes the line.
void DesktopSettingsPane::setMessage(const QString& message) {
    message_ = message;
    rebuild();
}

// Draws the whole section again. Widgets from the previous page must not be used afterwards, so
// anything worth keeping has to be in a member before this runs.
void DesktopSettingsPane::rebuild() {
    if (content_) {
        // deleteLater() only takes effect in the event loop; until then the old page would stay
        // visible above the new one.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(widget());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);
    auto* title = line(uiText(section_),
                       Type::pageTitle(), content_);
    title->setObjectName(QStringLiteral("settings-title"));
    column->addWidget(title);
    // The builders below rely on this test and use the library without checking it. Sections are
    // compared by their untranslated names, and a name that matches none of the three gets the
    // support page. Without a library only the title is drawn.
    if (model_.library()) {
        if (section_ == QLatin1String("Appearance and language"))
            appearance(*column);
        else if (section_ == QLatin1String("Account and privacy"))
            privacy(*column);
        else if (section_ == QLatin1String("Updates and shortcuts"))
            updates(*column);
        else
            support(*column);
        if (!message_.isEmpty()) {
            auto* status = line(message_, Type::body(), content_);
            status->setObjectName(QStringLiteral("settings-message"));
            status->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(status);
        }
    }
    column_->addWidget(content_);
}

void DesktopSettingsPane::appearance(QVBoxLayout& column) {
    auto* themes = new QComboBox(content_);
    themes->setObjectName(QStringLiteral("settings-theme"));
    for (ThemeChoice choice : themechoice::allCases) {
        QString name = themechoice::rawValue(choice);
        // Raises the first letter for display only, so a raw value "dark" would be listed as
        // "Dark"; the entry's data keeps the enum value. The raw value must not be empty.
        name[0] = name[0].toUpper();
        themes->addItem(name, static_cast<int>(choice));
    }
    // The handler listens to activated, which fires on a user's choice and not on this call, so a
    // redraw doesn't set the theme again.
    themes->setCurrentIndex(themes->findData(static_cast<int>(theme_.choice())));
    // The app stores a chosen theme in the library as it follows the preference.
    connect(themes, &QComboBox::activated, this,
            [this, themes] { theme_.setChoice(static_cast<ThemeChoice>(themes->currentData().toInt())); });
    column.addWidget(line(uiText("Theme"), Type::body(), content_));
    column.addWidget(themes, 0, Qt::AlignLeft);

    auto* languages = new QComboBox(content_);
    languages->setObjectName(QStringLiteral("settings-language"));
    languages->addItem(uiText("System"), QStringLiteral("system"));
    for (const auto& language : quenbar::bindings::interfaceLanguages())
        languages->addItem(text(language.nativeName), text(language.code));
    // findData() gives -1 for a code that isn't listed; the maximum turns that into 0, the System
    // entry added first.
    languages->setCurrentIndex(std::max(0, languages->findData(lang_)));
    connect(languages, &QComboBox::activated, this,
            [this, languages] { chooseLanguage(languages->currentData().toString()); });
    column.addWidget(line(uiText("Interface language"), Type::body(), content_));
    column.addWidget(languages, 0, Qt::AlignLeft);
    // An empty launch setting counts as "system". Launched with an empty setting, choosing "de"
    // makes the two differ and brings up the restart button; going back to System makes them equal
    // and the button goes.
    const QString launched = LaunchValues::current().launchLanguageSetting.isEmpty()
                                 ? QStringLiteral("system")
                                 : LaunchValues::current().launchLanguageSetting;
    if (lang_ != launched) {
        auto* restart = new StyledButton(ButtonKind::primary, uiText("Restart now"),
                                         content_);
        restart->setObjectName(QStringLiteral("settings-restart"));
        connect(restart, &QAbstractButton::clicked, this, &DesktopSettingsPane::restartNow);
        column.addWidget(restart, 0, Qt::AlignLeft);
    }

    std::vector<quenbar::PreferenceRow> rows;
    try {
        rows = model_.library()->prefsRows(quenbar::Platform::linux_);
    } catch (const std::exception&) {
        // No rows rather than a message.
    }
    for (const auto& row : rows) {
        auto* toggle = new QCheckBox(text(row.label), content_);
        toggle->setChecked(row.on);
        // The preference is captured by value because rows ends with this method. The redraw runs
        // whether or not the save succeeded, so a box that couldn't be saved returns to the stored
        // state. It is queued because it replaces the very checkbox that is sending the signal.
        connect(toggle, &QCheckBox::toggled, this, [this, preference = row.preference](bool on) {
            const auto library = model_.library();
            model_.runAlerting([&] {
                library->prefsSet(preference, on);
                model_.reloadWritingSettings();
            });
            // Every row shows what the core holds now.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        column.addWidget(toggle);
    }
}

void DesktopSettingsPane::privacy(QVBoxLayout& column) {
    auto* location = line(text(quenbar::bindings::libraryLocationText(LibraryModel::defaultDatabasePath())),
                          Type::body(), content_);
    location->setObjectName(QStringLiteral("settings-library-location"));
    // Selectable so that the path can be copied.
    location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column.addWidget(location);

    const auto library = model_.library();
    std::optional<quenbar::WritingProfile> profile;
    try {
        profile = library->firstRunWritingProfile();
    } catch (const std::exception&) {
        // Without a profile the block is left out.
    }
    if (profile) {
        for (const auto& row : profile->rows) {
            auto* entry = line(text(row.label) + QStringLiteral(" · ") + text(row.value), Type::body(), content_);
            entry->setObjectName(QStringLiteral("settings-profile-row"));
            column.addWidget(entry);
        }
        auto* edit = new StyledButton(ButtonKind::secondary, uiText("Edit writing profile"), content_);
        edit->setObjectName(QStringLiteral("settings-edit-profile"));
        // Captures a copy of the profile, since the local optional is gone by the time the button
        // is clicked.
        connect(edit, &QAbstractButton::clicked, this, [this, profile = *profile] { editProfile(profile); });
        column.addWidget(edit, 0, Qt::AlignLeft);
    }

    column.addWidget(line(uiText("Editorial brand name"), Type::body(), content_));
    auto* brand = new QLineEdit(brand_, content_);
    brand->setObjectName(QStringLiteral("settings-brand"));
    brand->setAccessibleName(uiText("Editorial brand name"));
    brand->setMinimumWidth(320);
    // Keeps unsaved typing in brand_, from which the field is filled again after a redraw. Nothing
    // reaches the library until the save button is clicked.
    connect(brand, &QLineEdit::textChanged, this, [this](const QString& typed) { brand_ = typed; });
    column.addWidget(brand, 0, Qt::AlignLeft);
    auto* save = new StyledButton(ButtonKind::secondary, uiText("Save brand name"), content_);
    save->setObjectName(QStringLiteral("settings-save-brand"));
    connect(save, &QAbstractButton::clicked, this, &DesktopSettingsPane::saveBrand);
    column.addWidget(save, 0, Qt::AlignLeft);
}

// Opens the editor on the profile as it was when the page was drawn. The library is tested again
// here because the click comes later than the drawing.
void DesktopSettingsPane::editProfile(const quenbar::WritingProfile& profile) {
    const auto library = model_.library();
    if (!library) return;
    auto* sheet = new WritingProfileSheet(library, profile, [this] {
        // The rows are read again from the core.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    }, this);
    // Each click creates a new sheet with the pane as its parent; without this, closed sheets
    // would pile up until the pane itself is destroyed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(uiText("Edit writing profile"));
    sheet->open();
}

void DesktopSettingsPane::saveBrand() {
    const auto library = model_.library();
    if (!library) return;
    model_.runAlerting([&] { library->editorialReviewSetBrand(brand_.toStdString()); });
}

void DesktopSettingsPane::chooseLanguage(const QString& code) {
    // Set before anything else because the queued redraw takes both the selected entry and the
    // restart button from it.
    lang_ = code;
    const auto library = model_.library();
    if (!library) return;
    model_.runAlerting([&] {
        // Picking the language that is already stored writes nothing and gives no new notice. The
        // return leaves only the lambda, so the redraw still follows.
        if (text(library->prefsPage().interfaceLanguage) == code) return;
        library->prefsSetLanguage(code.toStdString());
        // A code that matches no listed language, such as "system" when the list has no such
        // entry, keeps the translated System label in the notice.
        std::string name = uiText("System").toStdString();
        for (const auto& language : quenbar::bindings::interfaceLanguages())
            if (text(language.code) == code) name = language.nativeName;
        message_ = text(quenbar::bindings::restartLanguageNotice(name));
    });
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void DesktopSettingsPane::restartNow() {
    // The order matters: pending edits are flushed only when no restore or import is running, and
    // a flush that fails cancels the restart, so the app stays open.
    if (model_.restoring() || model_.importing() || !model_.flushPendingSave()) return;
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty()) return;
    // The new copy waits for this one's lock, which goes with it through the usual quit.
    QProcess relaunch;
    relaunch.setProgram(program);
    relaunch.setArguments({QStringLiteral("--relaunched")});
    // The detached process lives on after this one quits. If it can't be started, the error is
    // shown and this copy keeps running.
    if (!relaunch.startDetached()) {
        model_.setAlert(relaunch.errorString().toStdString());
        return;
    }
    if (quit_) quit_();
}

void DesktopSettingsPane::updates(QVBoxLayout& column) {
    // Without a feed or a writable install there is nothing to check, so nothing is offered.
    DesktopUpdater& updater = DesktopUpdater::shared();
    if (updater.isActive()) {
        const quenbar::UpdateCopy copy = quenbar::bindings::updateCopy(quenbar::Platform::linux_);
        auto* status = line({}, Type::bodyStrong(), content_);
        status->setObjectName(QStringLiteral("settings-update-status"));
        column.addWidget(status);
        column.addWidget(line(text(copy.note), Type::body(), content_));
        auto* check = new StyledButton(ButtonKind::secondary, text(copy.button), content_);
        check->setObjectName(QStringLiteral("settings-update-check"));
        connect(check, &QAbstractButton::clicked, &updater, &DesktopUpdater::checkForUpdates);
        column.addWidget(check, 0, Qt::AlignLeft);
        // Used for the first display and for both signals, so text and button follow the same
        // updater state.
        const auto show = [status, check, &updater] {
            status->setText(text(quenbar::bindings::updateStatusLine(quenbar::bindings::aboutInfo(), updater.state())));
            check->setEnabled(updater.canCheck());
        };
        // The signals report only later changes, and the label was created empty, so the current
        // state has to be filled in here.
        show();
        // With the label as context, the connections end when the page is deleted. The updater is
        // shared and outlives the page, and would otherwise call back into deleted widgets.
        connect(&updater, &DesktopUpdater::stateChanged, status, show);
        connect(&updater, &DesktopUpdater::canCheckChanged, status, show);
    }
    if (const auto notes = quenbar::bindings::helpReleaseNotes()) {
        auto* body = line(text(notes->markdown), Type::body(), nullptr);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column.addWidget(new DisclosureGroup(uiText("What's new"), body, content_));
    }
    auto* shortcuts = new QWidget;
    auto* rows = new QVBoxLayout(shortcuts);
    for (const auto& row : quenbar::bindings::helpShortcutRows(quenbar::Platform::linux_))
        rows->addWidget(line(text(row.keys) + QStringLiteral("    ") + text(row.action), Type::body(), shortcuts));
    column.addWidget(new DisclosureGroup(uiText("Keyboard shortcuts"), shortcuts, content_));
}

void DesktopSettingsPane::support(QVBoxLayout& column) {
    // Uses lang_, so the guide link follows a language just chosen in this pane, even before a
    // restart.
    const std::string language = quenbar::bindings::bestInterfaceLanguage(lang_.toStdString(), preferredLanguages());
    const QString howTo = text(quenbar::bindings::helpSiteUrl(language));
    if (UrlOpener::opens(howTo)) {
        auto* link = new StyledButton(ButtonKind::quiet, uiText("How-to guides"), content_);
        link->setObjectName(QStringLiteral("settings-how-to"));
        connect(link, &QAbstractButton::clicked, this, [howTo] { UrlOpener::open(howTo); });
        column.addWidget(link, 0, Qt::AlignLeft);
    }
    auto* community = new StyledButton(ButtonKind::secondary,
                                       uiText("Quenbar Community"), content_);
    connect(community, &QAbstractButton::clicked, this, &DesktopSettingsPane::openCommunityPage);
    column.addWidget(community, 0, Qt::AlignLeft);

    column.addWidget(entryGroup(uiText("Getting around"), quenbar::bindings::helpLibraryIntro(), content_));
    column.addWidget(entryGroup(uiText("Feature guide"), quenbar::bindings::helpWritingAidGuides(), content_));
    // The steps depend on where the user is: with a book selected they describe the writing
    // screen, otherwise the library.
    const auto tour = model_.selectedBookID() ? quenbar::WriterTour::write : quenbar::WriterTour::library;
    column.addWidget(entryGroup(uiText("Tour this screen"), quenbar::bindings::helpTourSteps(tour), content_));

    column.addWidget(line(uiText("Message"), Type::body(), content_));
    // Filled from mailText_ so that a draft survives a redraw. The handler is connected
    // afterwards, so this filling doesn't count as typing.
    auto* message = new QPlainTextEdit(mailText_, content_);
    message->setObjectName(QStringLiteral("settings-mail"));
    message->setMinimumHeight(110);
    connect(message, &QPlainTextEdit::textChanged, this, [this, message] {
        mailText_ = message->toPlainText();
        // A new message after a sent one is new feedback.
        if (submission_->sent() && !mailText_.isEmpty()) renewSubmission();
    });
    column.addWidget(message);
    auto* caption = line(uiText("Feedback goes to Quenbar with your account. Diagnostics apply only to support email."),
                         Type::footnote(), content_);
    caption->setForegroundRole(QPalette::PlaceholderText);
    column.addWidget(caption);
    auto* feedback = new StyledButton(ButtonKind::primary, uiText("Send feedback"), content_);
    feedback->setObjectName(QStringLiteral("settings-send-feedback"));
    connect(feedback, &QAbstractButton::clicked, this, &DesktopSettingsPane::sendFeedback);
    auto* send = new StyledButton(ButtonKind::secondary, uiText("Contact support"), content_);
    send->setObjectName(QStringLiteral("settings-contact"));
    // Reads the text and the diagnostics choice at the time of the click, not as they were when
    // the page was drawn.
    connect(send, &QAbstractButton::clicked, this, [this] { contactSupport(mailText_, diagnostics_); });
    auto* diagnostics = new QCheckBox(uiText("Include diagnostics"), content_);
    diagnostics->setObjectName(QStringLiteral("settings-diagnostics"));
    diagnostics->setChecked(diagnostics_);
    connect(diagnostics, &QCheckBox::toggled, this, [this](bool on) { diagnostics_ = on; });
    auto* row = new QHBoxLayout;
    row->addWidget(feedback);
    row->addWidget(send);
    row->addWidget(diagnostics);
    row->addStretch(1);
    column.addLayout(row);
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    slot->addWidget(new FeedbackStatus(*submission_, content_));
    column.addLayout(slot);
    // The members must point to the new widgets before showFeedbackState() runs. That call then
    // applies the current state to them, so a page redrawn during a send comes up with its
    // controls disabled.
    mailField_ = message;
    sendButton_ = feedback;
    contactButton_ = send;
    statusSlot_ = slot;
    showFeedbackState();
}

void DesktopSettingsPane::sendFeedback() { submission_->sendNote(model_, mailText_); }

// Starts a fresh submission once the user types after a sent one. Only the status line is
// exchanged; a full redraw would replace the editor in which the user is typing.
void DesktopSettingsPane::renewSubmission() {
    // Deferred deletion keeps the old submission alive while the status line built on it is
    // removed below.
    submission_->deleteLater();
    submission_ = new FeedbackSubmission(this);
    connect(submission_, &FeedbackSubmission::changed, this, &DesktopSettingsPane::showFeedbackState);
    if (statusSlot_) {
        // The status line follows one submission; the new one gets its own.
        while (QLayoutItem* old = statusSlot_->takeAt(0)) {
            // takeAt() hands over the layout item but doesn't delete its widget, so both are
            // deleted here.
            delete old->widget();
            delete old;
        }
        statusSlot_->addWidget(new FeedbackStatus(*submission_, content_));
    }
    showFeedbackState();
}

// Brings the feedback controls in line with the submission. renewSubmission() exchanges the
// submission before calling this, so the text just typed isn't cleared on account of the old one.
void DesktopSettingsPane::showFeedbackState() {
    if (submission_->sent() && !mailText_.isEmpty()) {
        // Clearing the field fires its textChanged handler, which finds the text empty and so
        // doesn't start a new submission.
        mailText_.clear();
        if (mailField_) mailField_->clear();
    }
    const bool sending = submission_->sending();
    if (mailField_) mailField_->setEnabled(!sending);
    if (contactButton_) contactButton_->setEnabled(!sending);
    if (sendButton_) {
        sendButton_->setText(sending ? uiText("Sending…") : uiText("Send feedback"));
        // After a successful send the button stays disabled while the field is usable again. The
        // first character typed renews the submission, and the button follows the new one's state.
        sendButton_->setEnabled(!sending && !submission_->sent());
    }
}

// Tries to open a prepared support email and falls back to the clipboard. Without the diagnostics
// choice, details stays empty and no system information is passed to the draft.
void DesktopSettingsPane::contactSupport(const QString& typed, bool diagnostics) {
    std::optional<quenbar::Diagnostics> details;
    if (diagnostics)
        details = quenbar::Diagnostics{appVersion().toStdString(), osName().toStdString(),
                                       QSysInfo::prettyProductName().toStdString(), {}};
    model_.runAlerting([&] {
        const quenbar::MailDraft draft = quenbar::bindings::helpSupportEmail(typed.toStdString(), std::nullopt, details);
        // A draft that doesn't fit is never opened, and one that fails to open is treated the same
        // way: subject and body go to the clipboard, parted by a blank line. The return leaves
        // only the lambda.
        if (draft.fits && UrlOpener::open(text(draft.url))) return;
        QApplication::clipboard()->setText(text(draft.subject) + QStringLiteral("\n\n") + text(draft.body));
        message_ = uiText("Email draft copied to clipboard.");
    });
    // Queued because the click comes from a button on the page being replaced; the redraw is what
    // makes the clipboard message visible.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}
