/*
 * Puts the account screen together and keeps it in step with the AccountWorkspace. The constructor
 * builds the fixed parts once: header, help links, backup explanations and the message line.
 * render() replaces only the account block and the writing group, each in its own holder layout,
 * while the book lists are kept and moved clear of the old block. Change signals go through
 * scheduleRender(), which gathers them into one render on the next event-loop turn. Settings and
 * backups open as a separate sheet, tracked by detail_ and detailSheet_ together.
 */
#include "account/QuenbarAccountView.h"

#include "account/AccountBookLists.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "account/AccountScreenParts.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/Sheet.h"
#include "library/LibraryModel.h"
#include "platform/UrlOpener.h"
#include "account/BackupSection.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai/WritingAISettings.h"
#include "writing_ai_service/WritingConnection.h"

using namespace account_screen;

namespace {

// Returns a new widget and, through layout, the top-aligned column inside it for the caller to
// fill. A null parent is fine when the widget is handed to another owner, such as a
// DisclosureGroup or a layout, afterwards.
QWidget* column(QWidget* parent, int spacing, QVBoxLayout** layout, QMargins margins = {}) {
    auto* widget = new QWidget(parent);
    auto* inner = new QVBoxLayout(widget);
    inner->setContentsMargins(margins);
    inner->setSpacing(spacing);
    inner->setAlignment(Qt::AlignTop);
    *layout = inner;
    return widget;
}

// The maker's help pages live under the how-to page of its website.
QUrl helpPage(const char* path) {
    // The trailing slash matters when the relative path is resolved. With it, "how-to/" and
    // "desktop/setup/local-models" give "how-to/desktop/setup/local-models"; without it, the last
    // segment "how-to" would be replaced.
    const QString base = QString::fromStdString(quenbar::bindings::helpSiteUrl("en")) + QLatin1Char('/');
    return QUrl(base).resolved(QUrl(QString::fromLatin1(path)));
}

}  // namespace

QuenbarAccountView::QuenbarAccountView(AccountWorkspace& account, bool isSheet, QWidget* parent)
    : QWidget(parent), account_(account), isSheet_(isSheet) {
    setObjectName(QStringLiteral("account-view"));
    opener_ = [](const QUrl& url) { return UrlOpener::open(url.toString()); };
    setMinimumSize(isSheet_ ? 480 : 300, 290);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::even(Space::xl));
    outer->setSpacing(Space::m);

    auto* header = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    followTheme(symbol, [symbol] {
        symbol->setPixmap(icons::pixmap(QStringLiteral("person.crop.circle"), currentPalette().ink, 22,
                                        symbol->devicePixelRatioF()));
    });
    header->addWidget(symbol);
    header->addWidget(line(uiText("Quenbar account"), Type::pageTitle(), this));
    header->addStretch(1);
    if (isSheet_) {
        auto* done = new StyledButton(ButtonKind::secondary, uiText("Done"), this);
        done->setObjectName(QStringLiteral("account-done"));
        connect(done, &QAbstractButton::clicked, this, &QuenbarAccountView::dismiss);
        // This is a plain QWidget, which has no Escape handling of its own as a QDialog does, so
        // the sheet form adds a shortcut. Outside a sheet there is neither a Done button nor a
        // shortcut.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QuenbarAccountView::dismiss);
        header->addWidget(done);
    }
    outer->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QVBoxLayout* content = nullptr;
    QWidget* page = column(scroll, Space::l, &content, Space::even(Space::hairline));
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // The book lists live across re-renders, so their own state stays with them.
    bookLists_ = column(this, Space::l, &bookListsSlot_);
    bookLists_->setObjectName(QStringLiteral("account-book-lists"));
    bookLists_->hide();
    // Only a sheet can be dismissed from the lists; elsewhere they are given an empty function.
    bookListsSlot_->addWidget(new AccountBookLists(
        account_, isSheet_ ? std::function<void()>([this] { dismiss(); }) : std::function<void()>(), bookLists_));

    // The two holders fix the places of the replaceable parts above the static ones, so a new
    // block goes where the old one was and not at the end of the page.
    blockHolder_ = new QVBoxLayout;
    blockHolder_->setContentsMargins(0, 0, 0, 0);
    content->addLayout(blockHolder_);
    writingHolder_ = new QVBoxLayout;
    writingHolder_->setContentsMargins(0, 0, 0, 0);
    content->addLayout(writingHolder_);
    buildStatic(content);
    messageLabel_ = line(QString(), callout(), page, false, true);
    messageLabel_->setObjectName(QStringLiteral("account-message"));
    content->addWidget(messageLabel_);
    content->addStretch(1);

    connect(&account_, &AccountWorkspace::changed, this, &QuenbarAccountView::scheduleRender);
    connect(&account_, &AccountWorkspace::activeLibraryChanged, this, &QuenbarAccountView::scheduleRender);
    // The first render runs directly, so the view has its content before the constructor returns.
    render();
}

QuenbarAccountView::~QuenbarAccountView() {
    // The watches end while the view's members still exist, before QObject's destructor would drop
    // the connections.
    for (const auto& c : writingWatch_) disconnect(c);
}

// Runs once, from the constructor. Because render() leaves these groups alone, a group the user
// has opened stays open when the account changes.
void QuenbarAccountView::buildStatic(QVBoxLayout* content) {
    QVBoxLayout* setupColumn = nullptr;
    QWidget* setup = column(nullptr, Space::s, &setupColumn, QMargins(0, Space::s, 0, 0));
    const std::pair<const char*, const char*> pages[] = {
        {QB_TEXT("Sign in and sync your books"), "desktop/setup/account-and-backups#sign-in"},
        {QB_TEXT("Connect your own API key"), "desktop/setup/cloud-providers"},
        {QB_TEXT("Use local models"), "desktop/setup/local-models"},
    };
    for (const auto& page : pages) {
        // The pointer may be captured although the array is local, because it points at a string
        // literal, which lasts for the whole program.
        const char* path = page.second;
        auto* button = link(uiText(page.first), setup);
        connect(button, &QPushButton::clicked, this, [this, path] { open(helpPage(path)); });
        setupColumn->addWidget(button, 0, Qt::AlignLeft);
    }
    auto* setupGroup = new DisclosureGroup(uiText("Set up Quenbar on this computer"), setup);
    setupGroup->setObjectName(QStringLiteral("account-setup"));
    content->addWidget(setupGroup);

    QVBoxLayout* syncColumn = nullptr;
    QWidget* sync = column(nullptr, Space::s, &syncColumn, QMargins(0, Space::s, 0, 0));
    syncColumn->addWidget(line(uiText("Web sync copies book settings, formatted chapters, notes, summaries, research "
                                      "links, matrix fields, story bible entries, outline, plot threads and canvas "
                                      "between devices."),
                               callout(), sync));
    syncColumn->addWidget(line(uiText("A backup copies the selected library database, including its saved chapter "
                                      "history, local tools and editorial records. The device library and each account "
                                      "library have separate backups. Keep separate copies of linked files and exports. "
                                      "Account credentials and provider keys stay in Keychain."),
                               callout(), sync));
    auto* backups = new StyledButton(ButtonKind::secondary, uiText("View backups for this library…"), sync);
    backups->setObjectName(QStringLiteral("account-view-backups"));
    connect(backups, &QAbstractButton::clicked, this, [this] { setDetail(Detail::backups); });
    syncColumn->addWidget(backups, 0, Qt::AlignLeft);
    auto* syncGroup = new DisclosureGroup(uiText("What syncs and what is backed up?"), sync);
    syncGroup->setObjectName(QStringLiteral("account-what-syncs"));
    content->addWidget(syncGroup);

    // The tester fields are created only when the workspace allows another server; otherwise
    // serverField_ and websiteField_ are not set up here.
    if (account_.allowsTestAccountServer()) content->addWidget(testerServer());
}

// Builds the server form. The typed addresses live in serverAddress_ and websiteAddress_, and
// nothing reaches the workspace until the save button passes both on.
QWidget* QuenbarAccountView::testerServer() {
    QVBoxLayout* inner = nullptr;
    QWidget* fields = column(nullptr, Space::s, &inner, QMargins(0, Space::s, 0, Space::s));
    inner->addWidget(line(QStringLiteral("Current server · ") + account_.api().origin().toString(), callout(), fields,
                          false, true));
    serverField_ = new QLineEdit(fields);
    serverField_->setObjectName(QStringLiteral("account-server-address"));
    serverField_->setPlaceholderText(uiText("Account server address"));
    serverField_->setAccessibleName(uiText("Account server address"));
    // textEdited reports typing only, not setText(), so filling the field from the stored address
    // does not come back through this handler.
    connect(serverField_, &QLineEdit::textEdited, this, [this](const QString& text) { serverAddress_ = text; });
    inner->addWidget(serverField_);
    websiteField_ = new QLineEdit(fields);
    websiteField_->setObjectName(QStringLiteral("account-website-address"));
    websiteField_->setPlaceholderText(uiText("Approval website, if separate"));
    websiteField_->setAccessibleName(uiText("Approval website, if separate"));
    connect(websiteField_, &QLineEdit::textEdited, this, [this](const QString& text) { websiteAddress_ = text; });
    inner->addWidget(websiteField_);
    auto* save = new StyledButton(ButtonKind::secondary, uiText("Save for next launch"), fields);
    save->setObjectName(QStringLiteral("account-save-server"));
    connect(save, &QAbstractButton::clicked, this,
            [this] { account_.saveAccountServer(serverAddress_, websiteAddress_); });
    inner->addWidget(save, 0, Qt::AlignLeft);
    tester_ = new DisclosureGroup(uiText("Tester account server"), fields);
    tester_->setObjectName(QStringLiteral("account-tester-server"));
    // Each time the fields come on screen they show what is stored, not old typing.
    connect(tester_, &DisclosureGroup::expandedChanged, this, [this](bool expanded) {
        if (expanded) loadTesterFields();
    });
    loadTesterFields();
    return tester_;
}

// Needs both fields to exist, so testerServer() calls it only after creating them. The members are
// set as well as the fields, so saving without typing sends the stored addresses.
void QuenbarAccountView::loadTesterFields() {
    serverAddress_ = account_.savedServerAddress();
    websiteAddress_ = account_.savedWebsiteAddress();
    serverField_->setText(serverAddress_);
    websiteField_->setText(websiteAddress_);
}

// A change often comes from a click inside the block, so the block goes after it.
void QuenbarAccountView::scheduleRender() {
    // Further changes in the same turn join the render already waiting: three signals in a row
    // give one render.
    if (renderPending_) return;
    renderPending_ = true;
    // With this as the context object, the timer does nothing if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rendering, so a change signalled during render() schedules another pass
        // instead of being lost.
        renderPending_ = false;
        render();
    });
}

void QuenbarAccountView::render() {
    // The lists' slot leaves the old block before that block goes.
    bookLists_->hide();
    // Deleting a widget deletes its children, so lists still parented to the old block would be
    // destroyed with it.
    bookLists_->setParent(this);
    if (block_) {
        blockHolder_->removeWidget(block_);
        block_->hide();
        // The block may contain the button that is being clicked, so it is hidden now and deleted
        // later by the event loop.
        block_->deleteLater();
    }
    block_ = accountBlock();
    blockHolder_->addWidget(block_);

    if (writingGroup_) {
        writingHolder_->removeWidget(writingGroup_);
        writingGroup_->hide();
        writingGroup_->deleteLater();
    }
    writingGroup_ = writingAIGroup();
    writingHolder_->addWidget(writingGroup_);
    // Renewed at each render because the cloud library can appear or go away between renders.
    watchWritingConnections();

    const auto& message = account_.message();
    messageLabel_->setText(message.value_or(QString()));
    // The line is hidden both when there is no message and when the message is empty, so it leaves
    // no gap.
    messageLabel_->setVisible(message.has_value() && !message->isEmpty());
}

// The notes under the writing pickers follow the connections' own settings.
void QuenbarAccountView::watchWritingConnections() {
    // The old connections are dropped first. Without this, every render would add another
    // connection to the same signal.
    for (const auto& c : writingWatch_) disconnect(c);
    writingWatch_.clear();
    auto watch = [this](LibraryModel& model) {
        writingWatch_.push_back(connect(&model.writingAI(), &WritingConnection::configurationChanged, this,
                                        &QuenbarAccountView::scheduleRender));
    };
    watch(account_.device());
    // The device library is always watched; the cloud library only while the workspace has one.
    if (LibraryModel* cloud = account_.cloud()) watch(*cloud);
}

QWidget* QuenbarAccountView::writingAIGroup() {
    QVBoxLayout* inner = nullptr;
    QWidget* group = column(nullptr, Space::s, &inner);
    group->setObjectName(QStringLiteral("account-writing-ai"));
    // Created without a parent because labelledRow() moves it into the row.
    auto* settings = new StyledButton(ButtonKind::secondary, uiText("Settings…"), nullptr);
    settings->setObjectName(QStringLiteral("account-writing-settings"));
    connect(settings, &QAbstractButton::clicked, this, [this] { setDetail(Detail::writingAI); });
    inner->addWidget(labelledRow(uiText("Writing AI for this library"), settings, group));
    // The note is worked out at build time from the active library's configuration and whether the
    // cloud is in use. A later configuration change reaches it through the watches, which schedule
    // a new render.
    const QString note = account_.activeLibrary().writingAI().configuration().usageNote(account_.usingCloud());
    auto* noteLine = line(note, callout(), group, true);
    noteLine->setObjectName(QStringLiteral("account-writing-note"));
    inner->addWidget(noteLine);
    return group;
}

// Switches to the given detail sheet, or closes the open one when given nullopt. Asking for the
// sheet that is already open does nothing.
void QuenbarAccountView::setDetail(std::optional<Detail> detail) {
    if (detail_ == detail) return;
    detail_ = detail;
    if (detailSheet_) {
        QDialog* old = detailSheet_;
        // Forgotten before reject(), because the finished handler resets detail_ for the sheet it
        // still finds here. When switching from writing AI to backups, detail_ already says
        // backups, and that reset would lose it just before openDetail() needs it.
        detailSheet_ = nullptr;
        old->reject();
    }
    if (detail_) openDetail();
}

// Expects detail_ to be set, which setDetail() checks. The sheet is built for the library active
// at this moment and keeps that one while it is open.
void QuenbarAccountView::openDetail() {
    LibraryModel& library = account_.activeLibrary();
    QDialog* sheet = nullptr;
    if (*detail_ == Detail::writingAI) {
        auto* settings = new WritingAISettings(library.writingAI(), this);
        settings->offerVoiceLibrary(library);
        sheet = settings;
    } else {
        auto* backups = new Sheet(QString(), this);
        backups->setObjectName(QStringLiteral("account-backups-sheet"));
        backups->setFixedSize(500, 460);
        backups->body()->addWidget(new BackupSection(library, AlertPresenter::shared(), backups), 1);
        auto* done = backups->addActionButton(SheetAction::primary, uiText("Done"));
        connect(done, &QAbstractButton::clicked, backups, &QDialog::reject);
        sheet = backups;
    }
    // The sheet deletes itself when closed, so the pointer to it has to be cleared by the finished
    // handler below.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    detailSheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // A sheet that has already been replaced or forgotten must not clear the state of the
        // current one.
        if (detailSheet_ != sheet) return;
        detailSheet_ = nullptr;
        detail_.reset();
    });
    // open() returns at once instead of waiting for the dialog, which is why the tidying up is
    // left to the finished signal.
    sheet->open();
}

// Help links go through the stored opener_ instead of calling UrlOpener directly.
void QuenbarAccountView::open(const QUrl& url) { opener_(url); }
