/*
 * Shows the account's books as a stack of sections that is thrown away and rebuilt from the
 * workspace's current state, so no row is updated in place. Workspace and library signals pass
 * through refreshLater, which folds a burst of them into one rebuild on the next event-loop pass.
 * Row buttons hold copied ids or records, because the data a row was built from may change before
 * the click. The picked local book lives in this object instead of the combo box, which lets it
 * outlast a rebuild.
 */
#include "account/AccountBookLists.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Sheet.h"
#include "library_screens/LibraryBookCard.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Titles come from users, so plain text format keeps something like <b> from being read as markup.
// The colour is taken once from the current palette, which is why a theme change needs a rebuild.
// Wrapping is on; callers that want a short label on one line switch it off.
QLabel* textLine(const QString& text, const QFont& font, bool secondary, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    const Palette& colors = currentPalette();
    label->setStyleSheet(QStringLiteral("color: %1;").arg((secondary ? colors.muted : colors.ink).name()));
    alignToLeadingEdge(label);
    return label;
}

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The plan line, or none when the plan sets no limit.
std::optional<QString> planLine(const AccountSummary& summary) {
    const auto limit = summary.editableProjectLimit(accountNowSeconds());
    if (!limit) return std::nullopt;
    // Plain digits, without grouping, in the interface language's own digits.
    QLocale digits;
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    // With the texts untranslated, a limit of 1 reads "Your plan includes 1 editable personal
    // project. Samples are free." and a limit of 1200 gives "1200" followed by "projects".
    return uiText("Your plan includes ") + digits.toString(qlonglong(*limit)) + uiText(" editable personal ") +
           QString::fromLatin1(*limit == 1 ? "project" : "projects") + uiText(". Samples are free.");
}

}  // namespace

AccountBookLists::AccountBookLists(AccountWorkspace& account, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), account_(account), dismiss_(std::move(dismiss)), column_(column(this, 0)) {
    setObjectName(QStringLiteral("accountBookLists"));
    connect(&account_, &AccountWorkspace::changed, this, &AccountBookLists::refreshLater);
    connect(&account_, &AccountWorkspace::activeLibraryChanged, this, &AccountBookLists::refreshLater);
    // The device library can be followed at once. The cloud library may not exist yet, so refresh
    // follows it when it turns up.
    follow(&account_.device());
    followTheme(this, [this] { refresh(); });
}

QUrl AccountBookLists::readURL(const QUrl& browserOrigin, const std::string& bookId) {
    QUrl url = browserOrigin;
    // The id goes in as one path segment, whatever it holds.
    url.setPath(QStringLiteral("/project/") + QString::fromLatin1(QUrl::toPercentEncoding(qs(bookId))) +
                    QStringLiteral("/read"),
                QUrl::StrictMode);
    return url;
}

// A new choice needs a rebuild because the copy button's enabled state is worked out while its
// section is built.
void AccountBookLists::chooseDeviceBook(std::string bookId) {
    if (chosenDeviceBook_ == bookId) return;
    chosenDeviceBook_ = std::move(bookId);
    refreshLater();
}

// Nothing here checks for an earlier connection, so call it once for each library. Backup changes
// count as well as book changes, since the rows show a backup status.
void AccountBookLists::follow(LibraryModel* library) {
    connect(library, &LibraryModel::booksChanged, this, &AccountBookLists::refreshLater);
    connect(library, &LibraryModel::checkedBackupChanged, this, &AccountBookLists::refreshLater);
}

void AccountBookLists::refreshLater() {
    if (refreshWaiting_) return;
    refreshWaiting_ = true;
    // Never inside the click or signal that asked for it.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a request raised during it schedules another pass instead
        // of being lost. With this widget as the timer's context, a pending pass is dropped if the
        // widget goes away.
        refreshWaiting_ = false;
        refresh();
    });
}

// False while there is no cloud library, so a true result also tells the caller that
// account_.cloud() is not null.
bool AccountBookLists::onThisComputer(const std::string& bookId) const {
    const LibraryModel* cloud = account_.cloud();
    if (!cloud) return false;
    for (const auto& book : cloud->books())
        if (book.id == bookId) return true;
    return false;
}

void AccountBookLists::refresh() {
    // The pointer comparison avoids connecting to the same library on each rebuild. followedCloud_
    // is a QPointer and clears itself when its library is destroyed, so a later library at the
    // same address is still followed.
    if (account_.cloud() && account_.cloud() != followedCloud_) {
        followedCloud_ = account_.cloud();
        follow(followedCloud_);
    }
    if (content_) {
        // Hidden at once so that old and new sections never show together, but deleted later,
        // because one of its own buttons may still be delivering a signal.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* sections = column(content_, Space::l);
    // The books to review come before copying, and show even before the summary arrives.
    const bool summary = account_.summary().has_value();
    // The order in the braces is the order on screen. The summary test must stay in front of the
    // project and draft sections, which dereference the summary unchecked. A section with nothing
    // to show returns null and is skipped.
    for (QWidget* section : {summary ? projectsSection(content_) : nullptr, summary ? draftsSection(content_) : nullptr,
                             conflictsSection(content_), summary ? copySection(content_) : nullptr})
        if (section) sections->addWidget(section);
    // With no sections at all the container stays hidden and takes no room in the column.
    content_->setVisible(sections->count() > 0);
    column_->addWidget(content_);
}

QWidget* AccountBookLists::projectsSection(QWidget* parent) {
    const AccountSummary& summary = *account_.summary();
    if (summary.projects.empty()) return nullptr;
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("webProjects"));
    auto* layout = column(section, Space::s);
    layout->addWidget(textLine(uiText("Projects in your Quenbar web library"), Type::headline(), false, section));
    if (const auto line = planLine(summary)) {
        auto* plan = textLine(*line, Type::body(), true, section);
        plan->setObjectName(QStringLiteral("planLine"));
        layout->addWidget(plan);
    }
    for (const auto& project : summary.projects) layout->addWidget(projectRow(project, section));
    return section;
}

// The buttons follow from two facts. Editable and on this computer gives Open; not editable gives
// Read and Make editable wherever the book is; editable but only on the web gives neither. A book
// on this computer also gets the save button, editable or not.
QWidget* AccountBookLists::projectRow(const AccountBook& project, QWidget* parent) {
    const Palette& colors = currentPalette();
    // The right depends on the time as well as the plan, and it is judged when the row is built.
    // The row keeps that verdict until the next rebuild.
    const bool editable = account_.summary()->isEditable(project, accountNowSeconds());
    const bool here = onThisComputer(project.id);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("project:") + qs(project.id));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::s);

    auto* symbol = new QLabel(row);
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setProperty("symbol", editable ? "book" : "lock");
    symbol->setPixmap(icons::icon(editable ? QStringLiteral("book") : QStringLiteral("lock"), colors.ink, 18).pixmap(18, 18));
    line->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* names = new QVBoxLayout;
    names->setSpacing(Space::hairline);
    auto* title = textLine(qs(project.title), Type::body(), false, row);
    title->setObjectName(QStringLiteral("title"));
    names->addWidget(title);
    // A conflict outranks the place: a book that is on this computer and also in conflict reads
    // "Changes need review".
    const QString status = account_.conflicts().count(project.id) ? uiText("Changes need review")
                           : here                                 ? uiText("On the web and this computer")
                                                                  : uiText("Web only");
    auto* statusLine = textLine(status, Type::footnote(), true, row);
    statusLine->setObjectName(QStringLiteral("status"));
    names->addWidget(statusLine);
    if (here) {
        // The cloud pointer needs no check, since onThisComputer has just found the book in that
        // library.
        auto* backup = new BookBackupLabel(account_.cloud()->backupStatus(project.id), Type::footnote(), row);
        backup->setObjectName(QStringLiteral("backup"));
        backup->setColor(colors.muted);
        names->addWidget(backup);
    }
    line->addLayout(names, 1);

    if (project.isSample) {
        auto* sample = textLine(uiText("Sample"), Type::body(), true, row);
        sample->setObjectName(QStringLiteral("sample"));
        sample->setWordWrap(false);
        line->addWidget(sample, 0, Qt::AlignVCenter);
    }
    const std::string id = project.id;
    if (editable && here) {
        auto* openButton = new StyledButton(ButtonKind::secondary, uiText("Open"), row);
        openButton->setObjectName(QStringLiteral("open"));
        connect(openButton, &QAbstractButton::clicked, this, [this, id] { open(id); });
        line->addWidget(openButton, 0, Qt::AlignVCenter);
    } else if (!editable) {
        auto* readOnly = textLine(uiText("Read-only"), Type::footnote(), true, row);
        readOnly->setObjectName(QStringLiteral("readOnly"));
        readOnly->setWordWrap(false);
        line->addWidget(readOnly, 0, Qt::AlignVCenter);
        auto* read = new QPushButton(uiText("Read"), row);
        read->setObjectName(QStringLiteral("read"));
        read->setFlat(true);
        read->setCursor(Qt::PointingHandCursor);
        read->setFont(Type::body());
        read->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 4px; }").arg(colors.link.name()));
        // Built once, so the tooltip shows exactly the address that the click opens.
        const QUrl url = readURL(account_.api().browserOrigin(), id);
        read->setToolTip(url.toString());
        connect(read, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
        line->addWidget(read, 0, Qt::AlignVCenter);
        auto* make = new StyledButton(ButtonKind::secondary, uiText("Make editable"), row);
        make->setObjectName(QStringLiteral("makeEditable"));
        // The whole record is captured, because the confirmation needs the title and keeps the
        // project as chosenActiveBook_.
        connect(make, &QAbstractButton::clicked, this, [this, project] { askMakeEditable(project); });
        line->addWidget(make, 0, Qt::AlignVCenter);
    }
    if (here) {
        auto* save = new QToolButton(row);
        save->setObjectName(QStringLiteral("saveCopy"));
        save->setAutoRaise(true);
        save->setIcon(icons::icon(QStringLiteral("square.and.arrow.down"), colors.ink, 18));
        save->setToolTip(uiText("Save an independent copy on this computer"));
        save->setAccessibleName(uiFormat("Save {title} on this computer", {{"title", qs(project.title)}}));
        // The flag is false for a copy onto this computer; copySection passes true for a copy into
        // the account.
        connect(save, &QToolButton::clicked, this, [this, id] { account_.copyBook(id, false); });
        line->addWidget(save, 0, Qt::AlignVCenter);
    }
    return row;
}

// Reads nothing from the summary, which is what allows refresh to call it before one has arrived.
QWidget* AccountBookLists::conflictsSection(QWidget* parent) {
    if (account_.conflicts().empty()) return nullptr;
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("account-conflicts"));
    auto* layout = column(section, Space::l);
    // The map keeps its book ids in ascending order.
    for (const auto& [id, title] : account_.conflicts()) {
        auto* conflict = new QWidget(section);
        conflict->setObjectName(QStringLiteral("account-conflict"));
        auto* inner = column(conflict, Space::s);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(Space::s);
        auto* symbol = new QLabel(conflict);
        symbol->setPixmap(icons::pixmap(QStringLiteral("arrow.triangle.2.circlepath"), currentPalette().ink, 16,
                                        symbol->devicePixelRatioF()));
        heading->addWidget(symbol);
        heading->addWidget(textLine(qs(title), Type::body(), false, conflict), 1);
        inner->addLayout(heading);
        inner->addWidget(textLine(uiText("Keep your edited copy on this computer and use the latest online version "
                                         "in your account."),
                                  Type::body(), false, conflict));
        auto* keep = new StyledButton(ButtonKind::secondary, uiText("Keep both versions"), conflict);
        keep->setObjectName(QStringLiteral("account-keep-both"));
        // Read once per build, so a change of the busy state reaches the button with the next
        // refresh.
        keep->setEnabled(!account_.busy());
        // The init-capture makes a copy of the key, which a C++17 lambda needs for a structured
        // binding and which stays valid if the conflict map changes before the click.
        connect(keep, &QAbstractButton::clicked, this, [this, id = id] { account_.keepBothVersions(id); });
        inner->addWidget(keep, 0, Qt::AlignLeft);
        layout->addWidget(conflict);
    }
    return section;
}

// A draft is a cloud library book that is no sample and has no entry in the summary. With books A,
// B and a sample S in the library and only A in the summary, the section lists B alone. The
// collected pointers are used up within this method and no handler keeps one.
QWidget* AccountBookLists::draftsSection(QWidget* parent) {
    const LibraryModel* cloud = account_.cloud();
    if (!cloud) return nullptr;
    const AccountSummary& summary = *account_.summary();
    std::vector<const quenbar::ProjectSummary*> drafts;
    for (const auto& book : cloud->books())
        if (!book.isSample && !summary.book(book.id)) drafts.push_back(&book);
    if (drafts.empty()) return nullptr;
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("accountDrafts"));
    auto* layout = column(section, Space::s);
    layout->addWidget(textLine(uiText("Account drafts stored only on this computer"), Type::headline(), false, section));
    for (const auto* draft : drafts) {
        auto* title = textLine(qs(draft->title), Type::body(), false, section);
        title->setObjectName(QStringLiteral("draft"));
        layout->addWidget(title);
    }
    return section;
}

// Offers the device library's own books, samples left out, and returns null when none remain. The
// summary is not read here, although refresh waits for it before calling.
QWidget* AccountBookLists::copySection(QWidget* parent) {
    std::vector<const quenbar::ProjectSummary*> books;
    for (const auto& book : account_.device().books())
        if (!book.isSample) books.push_back(&book);
    if (books.empty()) return nullptr;
    const Palette& colors = currentPalette();
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("copyToAccount"));
    auto* layout = column(section, Space::s);
    auto* divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors.border.name()));
    layout->addWidget(divider);
    layout->addWidget(textLine(uiText("Copy a book to your account"), Type::headline(), false, section));
    layout->addWidget(textLine(uiText("Creates an independent web project with the manuscript and its planning data. "
                                      "Chapter history and local editorial records stay with the original."),
                               Type::caption(), true, section));

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(Space::s);
    auto* caption = textLine(uiText("Local book"), Type::body(), false, section);
    caption->setWordWrap(false);
    pickerRow->addWidget(caption);
    auto* picker = new QComboBox(section);
    picker->setObjectName(QStringLiteral("localBook"));
    picker->setAccessibleName(uiText("Local book"));
    // The placeholder carries no id, so going back to it clears the choice and disables the copy
    // button after the rebuild.
    picker->addItem(uiText("Choose a book"), QString());
    for (const auto* book : books) picker->addItem(qs(book->title), qs(book->id));
    const int chosen = picker->findData(qs(chosenDeviceBook_));
    picker->setCurrentIndex(chosen < 0 ? 0 : chosen);
    // activated fires for a choice made by the user and not for setCurrentIndex, so restoring the
    // selection during a rebuild does not ask for another one.
    connect(picker, &QComboBox::activated, this,
            [this, picker](int index) { chooseDeviceBook(picker->itemData(index).toString().toStdString()); });
    pickerRow->addWidget(picker, 1);
    layout->addLayout(pickerRow);

    auto* copy = new StyledButton(ButtonKind::primary, uiText("Copy to account"), section);
    copy->setObjectName(QStringLiteral("copy"));
    const LibraryModel* cloud = account_.cloud();
    // Two conditions: a book is chosen, and the cloud library, if there is one, can take another.
    // Without a cloud library the second does not block the copy.
    copy->setEnabled(!chosenDeviceBook_.empty() && !(cloud && !account_.canAddBook(*cloud)));
    connect(copy, &QAbstractButton::clicked, this, [this] {
        // The id is copied out so that clearing the choice leaves the requested copy untouched.
        // The picker returns to its placeholder with the rebuild asked for below.
        const std::string id = chosenDeviceBook_;
        account_.copyBook(id, true);
        chosenDeviceBook_.clear();
        refreshLater();
    });
    layout->addWidget(copy, 0, Qt::AlignLeft);
    return section;
}

// The order matters: switch to the account library, select the book in it, and dismiss last, since
// dismissing may close the screen this widget belongs to. The cloud pointer is read after the
// switch and may still be null, in which case nothing is selected.
void AccountBookLists::open(const std::string& bookId) {
    account_.useAccountLibrary(true);
    if (LibraryModel* cloud = account_.cloud()) cloud->selectBook(bookId);
    if (dismiss_) dismiss_();
}

// Returns while the question is still up, so everything that depends on the answer sits in the
// handlers. chosenActiveBook_ is set for as long as the sheet is open.
void AccountBookLists::askMakeEditable(const AccountBook& project) {
    chosenActiveBook_ = project;
    auto* box = new Sheet(uiText("Make this project editable?"), this);
    box->setObjectName(QStringLiteral("confirm-make-editable"));
    box->setMinimumWidth(420);
    QLabel* detail = textLine(uiText("The change applies on the web and on every connected computer. Projects outside "
                                     "your allowance stay available to read and export."),
                              Type::body(), true, box);
    detail->setObjectName(QStringLiteral("detail"));
    box->body()->addWidget(detail);
    box->setCloseControl(uiText("Cancel"));
    SheetButton* make =
        box->addActionButton(SheetAction::primary, uiFormat("Make {title} editable", {{"title", qs(project.title)}}));
    make->setObjectName(QStringLiteral("make"));
    const std::string id = project.id;
    // Accepting finishes the sheet and so resets chosenActiveBook_ before makeEditable is called;
    // the handler therefore works from its own copy of the id.
    connect(make, &QAbstractButton::clicked, this, [this, box, id] {
        box->accept();
        account_.makeEditable(id);
    });
    // finished is emitted for acceptance and cancellation alike, so the chosen project is cleared
    // either way.
    connect(box, &QDialog::finished, this, [this] { chosenActiveBook_.reset(); });
    // The sheet deletes itself on closing, and confirmation_, being a QPointer, then reads as null
    // without further work.
    box->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_ = box;
    box->open();
}
