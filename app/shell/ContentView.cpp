/*
 * Keeps one header and one content widget in a vertical column in step with the library model, and
 * turns the model's alerts, dialog, book form and help item into windows. Model signals drive it:
 * showHeader and showMainContent each derive a string key from the model and rebuild only when
 * that key changes, while presentations are queued with zero timers. Alerts and the dialog share
 * the loop in presentWaiting, so they appear one at a time. State that has been shown or cancelled
 * is cleared in the model, so it can be raised again.
 */
#include "shell/ContentView.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "settings/DesktopHelp.h"
#include "settings/FirstRunView.h"
#include "controls/AlertPresenter.h"
#include "shell/KeyProblemNotice.h"
#include "shell/RestorePickerPresenter.h"
#include "shell/ScreenTourHost.h"
#include "workspace/BookFormSheet.h"
#include "workspace/BookView.h"
#include "editorial/EditorialDesk.h"
#include "library_screens/BookDialogTexts.h"
#include "library_screens/LibraryView.h"
#include "progress/LibrarySprints.h"
#include "series/SeriesLibrary.h"
#include "workspace/ProjectHeader.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"
#include "controls/NavTab.h"
#include "navigation/WorkspaceHeader.h"
#include "navigation/WorkspaceSwitch.h"
#include "transfer/ExportSheetPresenter.h"
#include "account/ReadOnlyBookPresenter.h"
#include "transfer/ImportSheetPresenter.h"
#include "shell/WritingAISettingsPresenter.h"

namespace {

// Hidden at once, so the layout gives its room to the replacement, but deleted only from the event
// loop, since a signal of the widget or its children may still be running. Null is accepted
// because the first build has nothing to replace.
void dispose(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

QString text(const std::string& value) { return QString::fromStdString(value); }

QString copy(quenbar::CopyKey key) { return text(quenbar::bindings::copyText(key)); }

// The empty third field is the enabling check; without one the button does not depend on the typed
// text.
AlertButton cancelButton() { return {uiText("Cancel"), AlertButton::Role::cancel, {}}; }

}  // namespace

ContentView::ContentView(LibraryModel& model, Theme& theme, AlertPresenter& alerts, QWidget* parent)
    : QWidget(parent), model_(model), theme_(theme), alerts_(alerts), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    setAutoFillBackground(true);
    followTheme(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, currentPalette().bg);
        setPalette(colours);
    });
    // Built first because the positions below depend on whether a header exists: with one, the
    // notice goes to 1 and the tour host gets 2; without one, 0 and 1. A header that comes later
    // is inserted at 0 and pushes the rest down, and new content is added at the end, so the order
    // holds.
    showHeader();
    showMainContent();
    // Between the header and the content: the key problem, then the tour offer.
    column_->insertWidget(header_ ? 1 : 0, new KeyProblemNotice(model_, model_.writingAI(), this));
    tours_ = new ScreenTourHost(model_, *this, *column_, header_ ? 2 : 1);
    // When several of these fire for one change, the key checks turn the extra calls into early
    // returns.
    for (auto changed : {&LibraryModel::needsFirstRunChanged, &LibraryModel::selectedBookIDChanged,
                         &LibraryModel::workspaceChanged, &LibraryModel::librarySectionChanged,
                         &LibraryModel::booksChanged})
        connect(&model_, changed, this, [this] {
            showHeader();
            showMainContent();
        });
    // These two only affect showsChrome. The content key reads neither, so the content is left as
    // it is.
    for (auto changed : {&LibraryModel::focusModeChanged, &LibraryModel::screenIdChanged})
        connect(&model_, changed, this, &ContentView::showHeader);
    // Presentations run after the change that raised them, never inside a model setter.
    // Each alert is taken as it is raised, so one raised while another shows is kept.
    connect(&model_, &LibraryModel::alertChanged, this, [this] {
        // Clearing the alert is a change too; with nothing to take there is nothing to queue.
        if (!model_.alert()) return;
        waitingAlerts_.append(text(*model_.alert()));
        QTimer::singleShot(0, this, &ContentView::presentWaiting);
    });
    connect(&model_, &LibraryModel::dialogChanged, this, [this] {
        // Set even when the change cleared the dialog; presentDialog returns at once if none is
        // left.
        dialogWaiting_ = true;
        QTimer::singleShot(0, this, &ContentView::presentWaiting);
    });
    connect(&model_, &LibraryModel::bookFormChanged, this,
            [this] { QTimer::singleShot(0, this, &ContentView::presentBookForm); });
    // The tours take their own help items at once; every other one opens the help window.
    connect(&model_, &LibraryModel::helpItemChanged, this,
            [this] { QTimer::singleShot(0, this, &ContentView::presentHelp); });
    new ExportSheetPresenter(model_, this);
    new ReadOnlyBookPresenter(model_, this);
    new ImportSheetPresenter(model_, this);
    new WritingAISettingsPresenter(model_, this);
    new RestorePickerPresenter(model_, alerts_, this);
    // An alert raised before this view connected sent its signal too early to be heard here, so it
    // is queued by hand.
    if (model_.alert()) {
        waitingAlerts_.append(text(*model_.alert()));
        QTimer::singleShot(0, this, &ContentView::presentWaiting);
    }
}

void ContentView::setFullScreen(bool fullScreen) {
    if (fullScreen_ == fullScreen) return;
    fullScreen_ = fullScreen;
    // Only an existing header can be told; one built later reads fullScreen_ in showHeader.
    if (header_) header_->setFullScreen(fullScreen);
    emit fullScreenChanged(fullScreen);
}

// The order matters: first run hides the header whatever else is set, and focus mode counts only
// with a book selected. With a book in focus mode, a screen whose mode is "write" hides the
// header, while another mode, or no current screen, keeps it.
bool ContentView::showsChrome() const {
    if (model_.needsFirstRun()) return false;
    if (!model_.selectedBookID()) return true;
    // Focus writing on the draft leaves the page alone.
    const auto screen = model_.currentScreen();
    return !(model_.focusMode() && screen && screen->mode == "write");
}

void ContentView::showHeader() {
    const auto book = model_.selectedBookID() ? model_.selectedBook() : std::nullopt;
    // A book's header shows its title, so a renamed book gets a new one.
    QString key;
    // An empty key stands for no header. Renaming a book with id "a" from "Old" to "New" turns
    // "book:a\nOld" into "book:a\nNew", which forces a rebuild.
    if (showsChrome()) key = book ? QStringLiteral("book:") + text(book->id + "\n" + book->title) : QStringLiteral("library");
    // The second half compares the key with the widget itself: if the header was destroyed
    // elsewhere, its QPointer is null and an unchanged key still leads to a rebuild.
    if (key == headerKey_ && bool(header_) == !key.isEmpty()) return;
    // The change may come from a click inside the header being replaced.
    dispose(header_);
    header_ = nullptr;
    headerKey_ = key;
    if (key.isEmpty()) return;
    if (book) {
        header_ = new ProjectHeader(model_, theme_, *book, this);
    } else {
        auto* header = new WorkspaceHeader(theme_, this);
        header->setWorkspace(model_.workspace());
        header->setLibrarySection(model_.librarySection());
        header->setImporting(model_.importing());
        // The "library" key stays the same across workspaces and sections, so this header outlives
        // those changes and must be updated by signal. The header is the context of the model
        // connections, so they end when it is deleted.
        connect(header, &WorkspaceHeader::chooseWorkspace, &model_, &LibraryModel::setWorkspace);
        connect(header, &WorkspaceHeader::chooseLibrarySection, &model_, &LibraryModel::setLibrarySection);
        connect(&model_, &LibraryModel::workspaceChanged, header, [this, header] { header->setWorkspace(model_.workspace()); });
        connect(&model_, &LibraryModel::librarySectionChanged, header,
                [this, header] { header->setLibrarySection(model_.librarySection()); });
        connect(&model_, &LibraryModel::importingChanged, header,
                [this, header] { header->setImporting(model_.importing()); });
        header_ = header;
    }
    header_->setFullScreen(fullScreen_);
    column_->insertWidget(0, header_);
}

void ContentView::showMainContent() {
    const bool firstRun = model_.needsFirstRun();
    const auto book = model_.selectedBookID() ? model_.selectedBook() : std::nullopt;
    const bool libraryHome = model_.librarySection() == LibraryModel::LibrarySection::library;
    const bool series = model_.librarySection() == LibraryModel::LibrarySection::series;
    const bool sprints = model_.librarySection() == LibraryModel::LibrarySection::sprints;
    const bool editor = model_.workspace() == LibraryModel::Workspace::editor;
    // The first match wins: first run, then a selected book, then the editor workspace, then the
    // library section. A book opened from the editor workspace therefore shows the book. The book
    // key holds only the id, so a rename replaces the header but keeps the BookView and its state.
    const QString key = firstRun ? QStringLiteral("first-run")
                        : book   ? QStringLiteral("book:") + text(book->id)
                        : editor ? QStringLiteral("editor")
                        : libraryHome ? QStringLiteral("library")
                        : series      ? QStringLiteral("series")
                        : sprints     ? QStringLiteral("sprints")
                                      : QString();
    if (key == mainKey_ && bool(mainContent_) == !key.isEmpty()) return;
    // The change may come from a click inside the content being replaced.
    dispose(mainFrame_);
    // The frame is the content itself or its parent, so disposing of it covers both and both
    // pointers are cleared.
    mainContent_ = nullptr;
    mainFrame_ = nullptr;
    mainKey_ = key;
    if (firstRun)
        mainContent_ = new FirstRunView(model_, this);
    else if (book)
        mainContent_ = new BookView(model_, theme_, *book, this);
    else if (editor)
        mainContent_ = new EditorialDesk(model_, this);
    else if (libraryHome)
        mainContent_ = new LibraryView(model_, this);
    else if (series)
        mainContent_ = new SeriesLibrary(model_, this);
    else if (sprints)
        mainContent_ = new LibrarySprints(model_, quenbar::bindings::sprintLengthOptions(), this);
    if (!mainContent_) return;
    mainFrame_ = mainContent_;
    if (firstRun) {
        // The questions keep to one centred column, however wide the window.
        mainFrame_ = new QWidget(this);
        mainFrame_->setObjectName(QStringLiteral("first-run-column"));
        auto* row = new QHBoxLayout(mainFrame_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        mainContent_->setMaximumWidth(firstRunWidth);
        // The 1 : 1000 : 1 stretch gives the content nearly all the width until it reaches its
        // maximum; the outer stretches then share the rest. At 1240 pixels the content gets 520
        // and each side 360.
        row->addStretch(1);
        row->addWidget(mainContent_, 1000);
        row->addStretch(1);
    }
    column_->addWidget(mainFrame_, 1);
}

void ContentView::presentHelp() {
    const auto& item = model_.helpItem();
    // A quick tour or this-screen item counts as no sheet here, so it closes an open help window
    // and opens none.
    const bool sheet = item && item->action != quenbar::HelpAction::quickTour &&
                       item->action != quenbar::HelpAction::thisScreen;
    if (help_ && (!sheet || !(help_->item() == *item))) {
        // Disconnected before closing, so the finished handler below does not run for a window
        // that is being replaced. The pointer is cleared by hand because the deletion may come
        // later.
        help_->disconnect(this);
        help_->reject();
        help_ = nullptr;
    }
    if (!sheet || help_) return;
    help_ = new DesktopHelp(*item, model_, theme_, [this] { window()->close(); }, this);
    help_->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because item refers into the model, which may hold another item by the time the
    // window closes. The handler clears the model only if it still holds this one.
    const quenbar::HelpItem shown = *item;
    connect(help_, &QDialog::finished, this, [this, shown] {
        if (model_.helpItem() == shown) model_.setHelpItem(std::nullopt);
    });
    help_->open();
}

BookFormHost ContentView::bookFormHost() {
    // The callbacks hold the model weakly: one that runs after the model is gone does nothing, or
    // answers with no value, false or an empty list.
    const QPointer<LibraryModel> m(&model_);
    BookFormHost host;
    host.bookSettingsForm = [m](const std::string& id) { return m ? m->bookSettings(id) : std::nullopt; };
    host.saveBookSettings = [m](const std::string& id, const quenbar::BookSettings& settings) {
        return m && m->saveBookSettings(id, settings);
    };
    host.createBook = [m](const std::string& title, const std::string& language) {
        if (m) m->createBook(title, language);
    };
    host.alert = [m]() -> std::optional<QString> {
        if (!m || !m->alert()) return std::nullopt;
        return text(*m->alert());
    };
    host.books = [m] { return m ? m->books() : std::vector<quenbar::ProjectSummary>{}; };
    host.showImporter = [m] {
        if (m) m->setShowImporter(true);
    };
    host.presentDeleteBook = [m](const quenbar::ProjectSummary& book) {
        if (m) m->presentDialog(LibraryModel::DeleteBook{book});
    };
    return host;
}

void ContentView::presentBookForm() {
    const auto& form = model_.bookForm();
    if (!form) {
        // The finished handler then finds no form in the model and leaves it alone.
        if (bookForm_) bookForm_->reject();
        return;
    }
    // One sheet per form: a form for another book replaces the one shown.
    if (bookForm_ && bookForm_->form().identity() == form->identity()) return;
    if (bookForm_) {
        bookForm_->disconnect(this);
        bookForm_->reject();
    }
    bookForm_ = new BookFormSheet(*form, bookFormHost(), this);
    bookForm_->setAttribute(Qt::WA_DeleteOnClose);
    // Kept by value, so that a sheet ending late cannot clear a newer form with another identity.
    const std::string identity = form->identity();
    connect(bookForm_, &QDialog::finished, this, [this, identity] {
        if (model_.bookForm() && model_.bookForm()->identity() == identity) model_.setBookForm(std::nullopt);
    });
    bookForm_->open();
}

void ContentView::presentWaiting() {
    // Taken alerts are cleared, so the same text raised again is a new alert.
    if (model_.alert()) model_.setAlert(std::nullopt);
    // The presentation under way picks up whatever was raised meanwhile.
    if (presenting_) return;
    // Guards against re-entry while an alert runs. If B is raised while A shows, the queued call
    // clears B from the model and returns, and this loop shows B from waitingAlerts_ once A ends.
    presenting_ = true;
    while (!waitingAlerts_.isEmpty() || dialogWaiting_) {
        if (!waitingAlerts_.isEmpty()) {
            const Alert alert{uiText("Quenbar"), waitingAlerts_.takeFirst(),
                              {AlertButton{uiText("OK"), AlertButton::Role::normal, {}}}, std::nullopt, {}};
            alerts_.run(alert);
        } else {
            // Lowered before presenting, so a dialog raised while this one shows, or by confirming
            // it, sets the flag again and gets its own round.
            dialogWaiting_ = false;
            presentDialog();
        }
        // Nothing is lost here: the alertChanged handler has already copied the text into
        // waitingAlerts_.
        if (model_.alert()) model_.setAlert(std::nullopt);
    }
    presenting_ = false;
}

QString ContentView::dialogTitle(const std::optional<LibraryModel::Dialog>& dialog) { return bookDialogTitle(dialog); }

QString ContentView::dialogButtonLabel(const LibraryModel::Dialog& dialog) { return bookDialogButtonLabel(dialog); }

// The confirming button must come first, since presentDialog takes index 0 as the confirmation. A
// fieldPrompt marks the dialogs whose typed text goes back to the model.
Alert ContentView::dialogAlert(const LibraryModel::Dialog& dialog) {
    Alert alert{dialogTitle(dialog), {}, {}, std::nullopt, {}};
    if (std::holds_alternative<LibraryModel::RenameBook>(dialog) ||
        std::holds_alternative<LibraryModel::RenameChapter>(dialog)) {
        alert.fieldPrompt = uiText("Title");
        alert.fieldText = text(model_.draftTitle());
        alert.buttons = {{uiText("Rename"), AlertButton::Role::normal, {}}, cancelButton()};
    } else if (const auto* book = std::get_if<LibraryModel::DeleteBook>(&dialog)) {
        const auto form = model_.bookSettings(book->book.id);
        alert.message = copy(quenbar::CopyKey::deleteProjectWarning);
        // Without settings for the book, its plain title serves as the prompt.
        alert.fieldPrompt = form ? text(form->deletePrompt) : text(book->book.title);
        alert.fieldText = text(model_.draftTitle());
        // A copy for the button's check to own, so the check does not depend on the dialog it was
        // made from.
        const std::string title = book->book.title;
        alert.buttons = {{copy(quenbar::CopyKey::deleteForever), AlertButton::Role::destructive,
                          [title](const QString& typed) {
                              return quenbar::bindings::classifyTextValue(typed.toStdString(), title);
                          }},
                         cancelButton()};
    } else {
        alert.buttons = {{dialogButtonLabel(dialog), AlertButton::Role::destructive, {}}, cancelButton()};
    }
    return alert;
}

void ContentView::presentDialog() {
    if (!model_.dialog()) return;
    // Copied before the alert runs, so a change of the model's dialog in the meantime cannot alter
    // what gets confirmed.
    const LibraryModel::Dialog dialog = *model_.dialog();
    const Alert alert = dialogAlert(dialog);
    const AlertAnswer answer = alerts_.run(alert);
    // The enabling check is repeated on the final text, so an answer naming button 0 with text
    // that fails it counts as a cancel.
    const bool confirmed = answer.button == 0 && alert.buttons[0].role != AlertButton::Role::cancel &&
                           (!alert.buttons[0].enabledFor || alert.buttons[0].enabledFor(answer.fieldText));
    if (!confirmed) {
        model_.setDialog(std::nullopt);
        return;
    }
    // confirmDialog receives only the dialog, so the typed title has to be in the model before it
    // is called.
    if (alert.fieldPrompt) model_.setDraftTitle(answer.fieldText.toStdString());
    model_.confirmDialog(dialog);
}
