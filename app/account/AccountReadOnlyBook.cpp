/*
 * Shows one book as text that cannot be edited. The constructor lays out the top row, a spinner
 * and the two buttons, then load() builds the read-through on a worker and present() swaps the
 * spinner for the text or for the error message. The dialog reports back only through the
 * LibraryModel: Export trades the read-only book for an export ID, and closing clears the
 * read-only book if it is still this one.
 */
#include "account/AccountReadOnlyBook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "controls/Sheet.h"
#include "controls/Spinner.h"
#include "library_screens/LibraryBookCard.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "transfer/ReadThroughView.h"

namespace {

using Loaded = std::variant<quenbar::ReadThrough, QString>;

}  // namespace

// The Sheet base is initialised before the members, so it reads book.title before book is moved
// into book_. From here on only book_ holds the data.
AccountReadOnlyBook::AccountReadOnlyBook(quenbar::ProjectSummary book,
                                         std::shared_ptr<quenbar::bindings::BookLibrary> db, LibraryModel& model,
                                         QWidget* parent)
    : Sheet(QString::fromStdString(book.title), parent), book_(std::move(book)), db_(std::move(db)), model_(model) {
    setObjectName(QStringLiteral("accountReadOnlyBook"));
    setWindowTitle(QString::fromStdString(book_.title));
    setMinimumSize(600, 420);
    column_ = body();
    // The read-through below heads itself with the book's title.
    titleLabel()->hide();

    auto* lock = new SymbolLabel(QStringLiteral("lock"), notice(), Type::body(), this);
    lock->setObjectName(QStringLiteral("notice"));
    column_->addWidget(lock, 0, Qt::AlignLeading);
    auto* exportButton = addActionButton(SheetAction::secondary, uiText("Export…"));
    exportButton->setObjectName(QStringLiteral("export"));
    auto* done = addActionButton(SheetAction::primary, uiText("Done"));
    done->setObjectName(QStringLiteral("done"));

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column_->addWidget(divider);

    body_ = new QWidget(this);
    auto* waiting = new QVBoxLayout(body_);
    waiting->addWidget(new Spinner(body_, 20), 0, Qt::AlignCenter);
    column_->addWidget(body_, 1);

    // The handlers capture the model's address and a copy of the ID, so they need nothing from
    // this dialog's members when they run.
    LibraryModel* target = &model_;
    const std::string id = book_.id;
    connect(exportButton, &QAbstractButton::clicked, this, [target, id] {
        // The read-only book is cleared before the export ID is set, so the model does not hold
        // both for this book.
        target->setReadOnlyBook(std::nullopt);
        target->setExportID(id);
    });
    // Escape closes the dialog; closing it by any way clears the book.
    connect(done, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [target, id] {
        // The ID check keeps a late close from clearing another book. If the model has moved from
        // book A to book B, finishing A's dialog leaves B alone. After Export the optional is
        // already empty and nothing happens.
        if (target->readOnlyBook() && target->readOnlyBook()->id == id) target->setReadOnlyBook(std::nullopt);
    });

    followTheme(this, [this, lock, divider] {
        const Palette& colors = currentPalette();
        QPalette p = palette();
        p.setColor(QPalette::Window, colors.bg);
        setPalette(p);
        setAutoFillBackground(true);
        lock->setColor(colors.muted);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors.border.name()));
        // The error label exists only after a failed load, so it is looked up by name at each
        // theme change instead of being captured like the lock and the divider.
        if (auto* text = findChild<QLabel*>(QStringLiteral("problem")))
            text->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    });
    load();
}

// The plan message needs an account workspace that has no saved session. With no workspace, or
// with any other saved-session state, the line asks the writer to unlock the account. The
// constructor reads this once, so an open dialog keeps its first wording.
QString AccountReadOnlyBook::notice() const {
    const AccountWorkspace* account = model_.accountWorkspace();
    if (!account || account->savedSession() != AccountWorkspace::SavedSession::none)
        return uiText("Unlock your Quenbar account to check editing access");
    return uiText("Read-only on your current plan");
}

void AccountReadOnlyBook::load() {
    // The worker keeps its own reference to the library.
    quenbar::background::run(
        this,
        [db = db_, id = book_.id]() -> Loaded {
            // A failure travels back as the QString half of Loaded, so no std::exception has to
            // cross from the worker to the dialog.
            try {
                return db->previewReadThrough(id);
            } catch (const std::exception& error) {
                return QString::fromStdString(LibraryModel::errorMessage(error));
            }
        },
        [this](const Loaded& result) { present(result); });
}

// Exactly one of manuscript_ and problem_ is set here, according to which half of the variant
// arrived.
void AccountReadOnlyBook::present(const Loaded& result) {
    QWidget* next = nullptr;
    if (const auto* read = std::get_if<quenbar::ReadThrough>(&result)) {
        manuscript_ = new ReadThroughView(*read, this);
        next = manuscript_;
    } else {
        problem_ = std::get<QString>(result);
        next = new QWidget(this);
        auto* layout = new QVBoxLayout(next);
        layout->setContentsMargins(Space::even(Space::l));
        auto* text = new QLabel(*problem_, next);
        text->setObjectName(QStringLiteral("problem"));
        // The message is shown literally, so characters such as angle brackets in it are not read
        // as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(Type::body());
        text->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().muted.name()));
        layout->addWidget(text);
        layout->addStretch(1);
    }
    // The new widget takes the spinner's position in the column, and body_ then follows it.
    column_->replaceWidget(body_, next);
    body_->deleteLater();
    body_ = next;
    // Sent after success and failure alike, once the result is stored and on screen, so a listener
    // can read manuscript() or problem() straight away.
    emit loaded();
}
