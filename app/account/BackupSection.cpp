/*
 * Shows and changes the backup settings of one library. load() fetches a BackupPanel on a worker,
 * and rebuild() draws the page from panel_, error_ and busy_, the three values that make up the
 * section's state. Actions change the library or those values and then load or rebuild, so no
 * control is updated in place. Backups and restores set busy_ while they run, which disables the
 * page and adds a spinner.
 */
#include "account/BackupSection.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>
#include <variant>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "account/RestoreQuestion.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A plain-text label, so paths and error messages are shown exactly as they are, markup characters
// included. Paths and errors are made selectable for copying.
QLabel* line(const QString& value, const QFont& font, QWidget* parent, bool selectable = false) {
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignToLeadingEdge(label);
    return label;
}

}  // namespace

BackupSection::BackupSection(LibraryModel& model, AlertPresenter& alerts, QWidget* parent)
    : QScrollArea(parent), model_(model), alerts_(alerts) {
    setObjectName(QStringLiteral("backup-section"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() below hands it to the scroll area. The page and
    // column_ last as long as the section; only content_ inside them is replaced.
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(Space::even(Space::l));
    column_->setSpacing(Space::m);
    column_->setAlignment(Qt::AlignTop);
    setWidget(page);
    // Some colours are written into the widgets as they are built, so a theme change redraws the
    // whole content.
    followTheme(this, [this] { rebuild(); });
    load();
}

// True only when the workspace's cloud model is this very model object. Without a workspace the
// library counts as the one on this computer. The answer picks the description and decides whether
// restore buttons are offered.
bool BackupSection::isAccountLibrary() const {
    const AccountWorkspace* account = model_.accountWorkspace();
    return account && account->cloud() == &model_;
}

void BackupSection::load() {
    // The library pointer and the folder are taken from the model before the work starts, so the
    // worker uses its own copies and does not touch model_.
    const auto library = model_.library();
    const std::string folder = model_.effectiveBackupsFolder();
    using Result = std::variant<quenbar::BackupPanel, std::string>;
    quenbar::background::run(this, [library, folder]() -> Result {
        try {
            // With no library open the panel can still be made from the folder alone, so the
            // section has something to show.
            if (library) return library->backupPanel(folder, quenbar::Platform::linux_);
            return quenbar::bindings::backupPanelForPlatform(folder, quenbar::Platform::linux_);
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [this](const Result& result) {
        // A failed load leaves the previous panel_ in place, so the error appears below the last
        // known settings instead of replacing them.
        if (const auto* panel = std::get_if<quenbar::BackupPanel>(&result))
            panel_ = *panel;
        else
            error_ = text(std::get<std::string>(result));
        rebuild();
        model_.checkLocalBackups();
        // Sent for both outcomes, after the content has been redrawn.
        emit loaded();
    });
}

// Writes both settings together, so a caller changing one must pass the current value of the
// other. Turning the switch off with a second folder set passes false and that folder; passing
// nullopt for the folder would drop it. Without a library nothing is stored and the panel is only
// reloaded.
void BackupSection::updateSettings(bool automatic, std::optional<std::string> alsoFolder) {
    if (const auto library = model_.library()) {
        try {
            library->backupUpdateSettings(quenbar::BackupSettings{automatic, std::move(alsoFolder)});
        } catch (const std::exception& error) {
            error_ = text(LibraryModel::errorMessage(error));
            // The switch shows the stored state again.
            rebuild();
            return;
        }
    }
    load();
}

void BackupSection::makeBackup() {
    const auto library = model_.library();
    // Pending edits are saved first so that the backup contains them. If that save fails, no
    // backup is started and the section does not become busy.
    if (!library || !model_.flushPendingSave()) return;
    setBusy(true);
    const std::string folder = model_.effectiveBackupsFolder();
    using Result = std::variant<quenbar::BackupOutcome, std::string>;
    // The callback checks this guarded pointer because the section may be closed while the backup
    // is still being written.
    const QPointer<BackupSection> self(this);
    quenbar::background::run(this, [library, folder]() -> Result {
        try {
            // The manual kind: the session-start call skips when nothing changed.
            return library->backupNow(folder, QDateTime::currentMSecsSinceEpoch());
        } catch (const std::exception& error) {
            return LibraryModel::errorMessage(error);
        }
    }, [self](const Result& result) {
        if (!self) return;
        if (const auto* outcome = std::get_if<quenbar::BackupOutcome>(&result)) {
            // A backup can return an outcome and still list failures. They are joined one to a
            // line, so two failures make a two-line error, and an empty list clears an earlier
            // error.
            QStringList failures;
            for (const auto& failure : outcome->failures) failures << text(failure);
            self->error_ = failures.isEmpty() ? std::nullopt : std::optional(failures.join(QLatin1Char('\n')));
            // Fetches the list again so the new backup appears. load() writes error_ only when it
            // fails itself, so the failures gathered above outlast a successful reload.
            self->load();
        } else {
            self->error_ = text(std::get<std::string>(result));
        }
        self->setBusy(false);
    });
}

// Restores the library from the given file once the question is answered with button 0; any other
// answer changes nothing. Both the restore buttons in the list and the file picker come through
// here, so neither can skip the question.
void BackupSection::confirmRestore(const QString& path) {
    if (alerts_.run(restoreQuestion(QFileInfo(path).fileName())).button != 0) return;
    setBusy(true);
    const QPointer<BackupSection> self(this);
    quenbar::background::whenDone(this, model_.restoreBackup(path.toStdString()), [self] {
        if (!self) return;
        // The restore's result is read from the model's alert: a text there becomes this section's
        // error, and no alert clears the old one.
        const auto& alert = self->model_.alert();
        self->error_ = alert ? std::optional(text(*alert)) : std::nullopt;
        self->load();
        self->setBusy(false);
    });
}

// The redraw is what makes the flag take effect, since rebuild() disables the content and adds the
// spinner.
void BackupSection::setBusy(bool busy) {
    busy_ = busy;
    rebuild();
}

void BackupSection::chooseAlsoFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), QDir::homePath());
    // A cancelled dialog gives an empty path. The panel is needed as well, because the current
    // automatic setting is stored along with the new folder.
    if (folder.isEmpty() || !panel_) return;
    updateSettings(panel_->automatic, folder.toStdString());
}

void BackupSection::chooseRestoreFile() {
    const QString file = pickBackupFile(this);
    if (!file.isEmpty()) confirmRestore(file);
}

void BackupSection::openFolder() {
    if (!panel_) return;
    const QString folder = text(panel_->folder);
    std::error_code failure;
    // The folder may not exist before the first backup, so it is created before it is opened. A
    // folder that is already there is not an error, and the error_code form reports failures
    // without throwing.
    std::filesystem::create_directories(std::filesystem::path(panel_->folder), failure);
    if (failure) {
        error_ = QString::fromLocal8Bit(failure.message());
        rebuild();
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Replaces content_ with a new widget drawn from the current state. It runs after loads, busy
// changes, errors and theme changes, so it must not start work or change settings itself.
void BackupSection::rebuild() {
    if (content_) {
        // The change may come from a button inside it.
        content_->hide();
        // Deletion waits for the event loop, so a button whose click led here is still alive when
        // its handler returns. Hiding it first keeps the old and new content from showing
        // together.
        content_->deleteLater();
    }
    content_ = new QWidget(widget());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);
    // A disabled parent disables the controls added to it below, so one call covers the whole page
    // while a backup or restore runs.
    content_->setEnabled(!busy_);
    const Palette& colours = currentPalette();
    // Until the first panel arrives there are no settings to draw, and only the spinner or an
    // error can appear.
    if (panel_) {
        const quenbar::BackupPanel& panel = *panel_;
        auto* title = line(text(panel.title), Type::pageTitle(), content_);
        title->setObjectName(QStringLiteral("backup-title"));
        column->addWidget(title);
        const bool account = isAccountLibrary();
        auto* description = line(account ? uiText("These backups contain the account library stored on this "
                                                  "computer. Web-only books are available through Quenbar.")
                                         : uiText("These backups contain all books and editorial records in the "
                                                  "“On this computer” library."),
                                 Type::body(), content_);
        description->setObjectName(QStringLiteral("backup-description"));
        column->addWidget(description);
        column->addWidget(line(text(panel.folderLine), Type::body(), content_, true));
        auto* show = new StyledButton(ButtonKind::secondary, text(panel.showFolder), content_);
        show->setObjectName(QStringLiteral("backup-show-folder"));
        connect(show, &QAbstractButton::clicked, this, &BackupSection::openFolder);
        column->addWidget(show, 0, Qt::AlignLeft);

        auto* automatic = new QCheckBox(text(panel.automaticLabel), content_);
        automatic->setObjectName(QStringLiteral("backup-automatic"));
        // Set before the signal is connected. The other way round, drawing a switched-on box would
        // count as a toggle, save the settings, reload and redraw, again and again.
        automatic->setChecked(panel.automatic);
        connect(automatic, &QCheckBox::toggled, this,
                [this](bool on) { updateSettings(on, panel_ ? panel_->alsoFolder : std::nullopt); });
        column->addWidget(automatic);
        column->addWidget(line(text(panel.alsoLabel), Type::body(), content_));
        if (panel.alsoFolder) column->addWidget(line(text(*panel.alsoFolder), Type::body(), content_, true));
        auto* folderRow = new QHBoxLayout;
        auto* choose = new StyledButton(ButtonKind::secondary, text(panel.chooseLabel), content_);
        connect(choose, &QAbstractButton::clicked, this, &BackupSection::chooseAlsoFolder);
        folderRow->addWidget(choose);
        if (panel.alsoFolder) {
            auto* stop = new StyledButton(ButtonKind::quiet, text(panel.stopLabel), content_);
            stop->setObjectName(QStringLiteral("backup-stop"));
            // Passing no folder is what stops the second copy; the automatic setting is passed on
            // unchanged.
            connect(stop, &QAbstractButton::clicked, this,
                    [this] { updateSettings(panel_ && panel_->automatic, std::nullopt); });
            folderRow->addWidget(stop);
        }
        folderRow->addStretch(1);
        column->addLayout(folderRow);
        auto* now = new StyledButton(ButtonKind::primary, text(panel.backUpNow), content_);
        now->setObjectName(QStringLiteral("backup-now"));
        // Without a library there is nothing to back up. While the page is busy this cannot enable
        // the button, because its parent is disabled.
        now->setEnabled(model_.library() != nullptr);
        connect(now, &QAbstractButton::clicked, this, &BackupSection::makeBackup);
        column->addWidget(now, 0, Qt::AlignLeft);

        auto* divider = new QFrame(content_);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1").arg(colours.border.name()));
        column->addWidget(divider);
        column->addWidget(line(text(panel.recentTitle), Type::headline(), content_));
        if (panel.empty) column->addWidget(line(text(*panel.empty), Type::body(), content_));
        for (const quenbar::BackupFile& backup : panel.backups) {
            auto* row = new QHBoxLayout;
            auto* names = new QVBoxLayout;
            names->setSpacing(Space::hairline);
            names->addWidget(line(QFileInfo(text(backup.path)).fileName(), Type::body(), content_));
            auto* detail = line(text(backup.kindLabel) + QStringLiteral(" · ") + text(backup.contents), Type::caption(),
                                content_);
            setTextColor(detail, colours.muted);
            names->addWidget(detail);
            row->addLayout(names, 1);
            // An account library shows its backups without restore buttons, even when a file is
            // marked restorable; the note below the list explains the other route.
            if (backup.restorable && !account) {
                auto* restore = new StyledButton(ButtonKind::secondary, text(panel.restoreLabel), content_);
                restore->setObjectName(QStringLiteral("backup-restore"));
                // The path is copied into the handler because the loop's reference points into
                // panel_, which the next load replaces.
                connect(restore, &QAbstractButton::clicked, this,
                        [this, path = text(backup.path)] { confirmRestore(path); });
                row->addWidget(restore, 0, Qt::AlignVCenter);
            }
            column->addLayout(row);
        }
        if (account) {
            // The account library is restored book by book from a restored library on this computer.
            auto* note = line(uiText("To restore a backup, switch to On this computer and choose Restore from file. "
                                     "You can then copy individual books back to your account."),
                              Type::body(), content_);
            note->setObjectName(QStringLiteral("backup-account-note"));
            column->addWidget(note);
        } else {
            auto* fromFile = new StyledButton(ButtonKind::secondary, text(panel.restoreFileLabel), content_);
            fromFile->setObjectName(QStringLiteral("backup-restore-file"));
            connect(fromFile, &QAbstractButton::clicked, this, &BackupSection::chooseRestoreFile);
            column->addWidget(fromFile, 0, Qt::AlignLeft);
        }
    }
    // The spinner and the error sit outside the panel block, so they also appear when no panel has
    // been loaded.
    if (busy_) column->addWidget(new Spinner(content_), 0, Qt::AlignLeft);
    if (error_) {
        auto* failure = line(*error_, Type::body(), content_, true);
        failure->setObjectName(QStringLiteral("backup-error"));
        setTextColor(failure, colours.danger);
        column->addWidget(failure);
    }
    column_->addWidget(content_);
}
