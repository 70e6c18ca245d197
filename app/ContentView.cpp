/*
 * Keeps a column of header and main content in step with the library model, and turns the model's
 * pending alert or dialog into a modal question. Model signals rebuild the column directly, while
 * presentations are queued to the next event-loop pass. A dialog travels from the model through
 * dialogAlert to the presenter, and the answer goes back as either a cleared dialog or a
 * confirmation. The presenting_ flag is shared by both kinds of question, so one box is up at a
 * time.
 */
#include "ContentView.h"

#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "AlertPresenter.h"
#include "LibraryView.h"
#include "Theme.h"
#include "ThemeObserver.h"
#include "UiText.h"
#include "WorkspaceHeader.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QString copy(quenbar::CopyKey key) { return text(quenbar::bindings::copyText(key)); }

AlertButton cancelButton() { return {uiText("Cancel"), AlertButton::Role::cancel, {}}; }

}  // namespace

ContentView::ContentView(LibraryModel& model, Theme& theme, AlertPresenter& alerts, QWidget* parent)
    : QWidget(parent), model_(model), theme_(theme), alerts_(alerts), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    setAutoFillBackground(true);
    // Auto-fill paints the palette's Window colour, so the theme's background has to be copied
    // into it whenever the theme changes.
    followTheme(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, currentPalette().bg);
        setPalette(colours);
    });
    showHeader();
    showMainContent();
    // Each of these signals can change what the two show methods decide. Both methods return early
    // when the widget already fits the state, so calling them too often costs little.
    for (auto changed : {&LibraryModel::needsFirstRunChanged, &LibraryModel::selectedBookIDChanged,
                         &LibraryModel::workspaceChanged, &LibraryModel::librarySectionChanged})
        connect(&model_, changed, this, [this] {
            showHeader();
            showMainContent();
        });
    // Presentations run after the change that raised them, never inside a model setter.
    connect(&model_, &LibraryModel::alertChanged, this, [this] { QTimer::singleShot(0, this, &ContentView::presentAlert); });
    connect(&model_, &LibraryModel::dialogChanged, this, [this] { QTimer::singleShot(0, this, &ContentView::presentDialog); });
    // An alert set before this view existed raised its signal with nobody connected, so it is
    // picked up here.
    if (model_.alert()) QTimer::singleShot(0, this, &ContentView::presentAlert);
}

// The value is stored even while there is no header, because showHeader hands it to the next one
// it creates. Setting the same value again emits nothing.
void ContentView::setFullScreen(bool fullScreen) {
    if (fullScreen_ == fullScreen) return;
    fullScreen_ = fullScreen;
    if (header_) header_->setFullScreen(fullScreen);
    emit fullScreenChanged(fullScreen);
}

bool ContentView::showsChrome() const { return !model_.needsFirstRun(); }

void ContentView::showHeader() {
    if (!showsChrome()) {
        delete header_;
        return;
    }
    if (header_) return;
    header_ = new WorkspaceHeader(theme_, this);
    // A new header knows nothing of earlier changes, so the current state is pushed in before the
    // signals below take over.
    header_->setFullScreen(fullScreen_);
    header_->setWorkspace(model_.workspace());
    header_->setLibrarySection(model_.librarySection());
    header_->setImporting(model_.importing());
    connect(header_, &WorkspaceHeader::chooseWorkspace, &model_, &LibraryModel::setWorkspace);
    connect(header_, &WorkspaceHeader::chooseLibrarySection, &model_, &LibraryModel::setLibrarySection);
    // The header is the context object, so these connections end with it and the lambdas cannot
    // run after it is deleted.
    connect(&model_, &LibraryModel::workspaceChanged, header_, [this] { header_->setWorkspace(model_.workspace()); });
    connect(&model_, &LibraryModel::librarySectionChanged, header_,
            [this] { header_->setLibrarySection(model_.librarySection()); });
    connect(&model_, &LibraryModel::importingChanged, header_, [this] { header_->setImporting(model_.importing()); });
    // Index 0 keeps the header on top even when it is created after the main content, as happens
    // once the first run ends.
    column_->insertWidget(0, header_);
}

void ContentView::showMainContent() {
    // Of the window's screens only the library home is part of the app so far; the
    // first-run, book and editorial rows pass on to the library sections.
    const bool libraryHome = model_.librarySection() == LibraryModel::LibrarySection::library;
    // Nothing to do when the wanted state and the present one agree. mainContent_ is a QPointer
    // and turns null on delete, which keeps this test true to the facts.
    if (libraryHome == bool(mainContent_)) return;
    if (!libraryHome) {
        delete mainContent_;
        return;
    }
    mainContent_ = new LibraryView(model_, this);
    column_->addWidget(mainContent_, 1);
}

void ContentView::presentAlert() {
    // The box runs its own event loop, so a queued presentation can arrive while one is open; the
    // flag turns it away.
    if (presenting_ || !model_.alert()) return;
    presenting_ = true;
    const Alert alert{uiText("Quenbar"), text(*model_.alert()), {AlertButton{uiText("OK"), AlertButton::Role::normal, {}}},
                      std::nullopt, {}};
    alerts_.run(alert);
    presenting_ = false;
    // Should clearing the alert make the model signal again, the queued call finds no alert and
    // returns.
    model_.setAlert(std::nullopt);
}

// The branches are chosen at compile time because the alternatives hold different members.
// Whatever is not named falls to the last branch, so a new alternative needs a chapter with a
// title or a branch of its own. A book titled Dune gives: Delete “Dune”?
QString ContentView::dialogTitle(const std::optional<LibraryModel::Dialog>& dialog) {
    if (!dialog) return {};
    return std::visit(
        [](const auto& value) -> QString {
            using Kind = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Kind, LibraryModel::RenameBook>) {
                return uiText("Rename book");
            } else if constexpr (std::is_same_v<Kind, LibraryModel::DeleteBook>) {
                return QStringLiteral("Delete \u201C") + text(value.book.title) + QStringLiteral("\u201D?");
            } else if constexpr (std::is_same_v<Kind, LibraryModel::RenameChapter>) {
                return uiText("Rename chapter");
            } else {
                return text(quenbar::bindings::chapterDeletePrompt(value.chapter.title));
            }
        },
        *dialog);
}

// The label is the same for every dialog; dialogAlert uses it just in its last branch.
QString ContentView::dialogButtonLabel(const LibraryModel::Dialog&) { return copy(quenbar::CopyKey::delete_); }

// In every branch the action is button 0 and cancel is button 1. presentDialog depends on that
// order, and the cancel role gives presenters their default answer.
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
    if (presenting_ || !model_.dialog()) return;
    presenting_ = true;
    // Copied, because the model's dialog may change while the box is open and the answer must
    // apply to what was asked.
    const LibraryModel::Dialog dialog = *model_.dialog();
    const Alert alert = dialogAlert(dialog);
    const AlertAnswer answer = alerts_.run(alert);
    presenting_ = false;
    // The condition is tested again on the returned text because a presenter need not enforce it.
    // For Rename and Cancel, answer 0 confirms, while 1 or -1 drops the dialog.
    const bool confirmed = answer.button == 0 && alert.buttons[0].role != AlertButton::Role::cancel &&
                           (!alert.buttons[0].enabledFor || alert.buttons[0].enabledFor(answer.fieldText));
    if (!confirmed) {
        model_.setDialog(std::nullopt);
        return;
    }
    // The typed text must reach the model first, since confirmDialog receives the dialog alone.
    if (alert.fieldPrompt) model_.setDraftTitle(answer.fieldText.toStdString());
    model_.confirmDialog(dialog);
}
