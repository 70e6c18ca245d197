// The account block of the screen, one form per state of the session, and the
// conflicts the signed-in form lists.

#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/AccountScreenParts.h"
#include "account/QuenbarAccountView.h"
#include "controls/ButtonStyles.h"
#include "controls/Segmented.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

using namespace account_screen;

namespace {

// Makes the bare container of one form and hands its column back through `layout` for the caller
// to fill. The widget has no parent yet, so whoever receives the finished form has to place it or
// delete it. Rows are held at the top, which leaves spare height below them instead of spreading
// them apart.
QWidget* block(const char* name, int spacing, QVBoxLayout** layout) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    auto* inner = new QVBoxLayout(widget);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(spacing);
    inner->setAlignment(Qt::AlignTop);
    *layout = inner;
    return widget;
}

QLabel* symbolLabel(const QString& symbol, QWidget* parent) {
    auto* label = new QLabel(parent);
    followTheme(label, [label, symbol] {
        label->setPixmap(icons::pixmap(symbol, currentPalette().ink, 16, label->devicePixelRatioF()));
    });
    return label;
}

// A two-way switch whose left choice carries false and whose right choice carries true, so a
// `select` handler can read the answer with toBool().
Segmented* picker(const QString& label, const QString& off, const QString& on, bool value, QWidget* parent) {
    auto* control = new Segmented(label, {{false, off}, {true, on}}, value, false, 12, 12, 5, false, parent);
    control->setAccessibleName(label);
    return control;
}

}  // namespace

// Chooses the form by priority, so the order of the checks matters. A summary wins over everything
// else; without one, a manuscript still waiting to be saved comes before the saved session. With
// no summary, needsLocalSave() true and a saved session of `none`, the writer gets the retry
// button and not the sign-in form.
QWidget* QuenbarAccountView::accountBlock() {
    if (const auto& summary = account_.summary()) return signedInBlock(*summary);
    if (account_.needsLocalSave()) return sessionEndedBlock();
    switch (account_.savedSession()) {
        case AccountWorkspace::SavedSession::none:
            return signedOutBlock();
        case AccountWorkspace::SavedSession::locked:
            return lockedBlock();
        case AccountWorkspace::SavedSession::checking:
            return checkingBlock();
    }
    // Reached when the saved session holds a value the switch doesn't name; the form that offers
    // sign-in is the fallback.
    return signedOutBlock();
}

// Builds the form from the summary as it is now. The click handlers outlive this call, so they
// capture `this` or a copied address and never the `summary` reference, which may be stale by the
// time of a click.
QWidget* QuenbarAccountView::signedInBlock(const AccountSummary& summary) {
    QVBoxLayout* rows = nullptr;
    QWidget* widget = block("account-signed-in", Space::m, &rows);
    // One reading of the clock serves both the plan label and the note on personal models, so the
    // two can't disagree about whether a period has ended.
    const double now = accountNowSeconds();

    auto* email = line(QString::fromStdString(summary.email), Type::body(), nullptr, false, true);
    email->setObjectName(QStringLiteral("account-email"));
    rows->addWidget(labelledRow(uiText("Signed in as"), email, widget));
    auto* plan = line(summary.planLabel(now), Type::body(), nullptr);
    plan->setObjectName(QStringLiteral("account-plan"));
    rows->addWidget(labelledRow(uiText("Web plan"), plan, widget));
    // Plain digits, without grouping, in the interface language's own digits.
    QLocale digits;
    digits.setNumberOptions(QLocale::OmitGroupSeparator);
    // The test is on whether a value is present, not on its size: a missing value reads
    // "Unlimited", while 0 credits reads "0" and 12500 reads "12500". The cast settles which
    // integer overload of toString() is used.
    auto* credits = line(summary.credits ? digits.toString(qlonglong(*summary.credits)) : QStringLiteral("Unlimited"),
                         Type::body(), nullptr);
    credits->setObjectName(QStringLiteral("account-credits"));
    rows->addWidget(labelledRow(uiText("Quenbar account credits"), credits, widget));

    const QUrl billing = account_.api().billingURL(summary);
    // An unknown paused state counts as not paused and gets the plain link. Both branches open the
    // same address and use the same object name, so a lookup by that name works in either case.
    if (summary.subscriptionPaused.value_or(false)) {
        auto* resume = new StyledButton(ButtonKind::primary, uiText("Resume subscription"), widget);
        resume->setObjectName(QStringLiteral("account-billing"));
        resume->setIcon(icons::icon(QStringLiteral("arrow.up.right.square"), currentPalette().accentInk, 14));
        connect(resume, &QAbstractButton::clicked, this, [this, billing] { open(billing); });
        rows->addWidget(resume, 0, Qt::AlignLeft);
    } else {
        auto* progress = link(uiText("Account progress and billing"), widget);
        progress->setObjectName(QStringLiteral("account-billing"));
        connect(progress, &QPushButton::clicked, this, [this, billing] { open(billing); });
        rows->addWidget(progress, 0, Qt::AlignLeft);
    }
    // Without an end time there is no note at all. The comparison is strict: with `now` at 1000,
    // an end of 1500 gives the "also includes" text, while an end of exactly 1000 already gives
    // the offline text.
    if (summary.localModelsUntil) {
        const bool includes = double(*summary.localModelsUntil) > now;
        auto* note = line(includes ? uiText("Your web plan also includes personal AI models on desktop.")
                                   : uiText("Offline access uses the Free project allowance. Sync now to check your "
                                            "current plan."),
                          callout(), widget, true);
        note->setObjectName(QStringLiteral("account-plan-note"));
        rows->addWidget(note);
    }

    auto* library = picker(uiText("Library"), uiText("On this computer"), uiText("Quenbar account"),
                           account_.usingCloud(), widget);
    library->setObjectName(QStringLiteral("account-library-picker"));
    // The choice goes straight to the workspace, true meaning the account library. The view keeps
    // no copy; the next render reads usingCloud() again.
    connect(library, &Segmented::select, this, [this](const QVariant& choice) {
        account_.useAccountLibrary(choice.toBool());
    });
    rows->addWidget(labelledRow(uiText("Library"), library, widget));

    auto* syncRow = new QHBoxLayout;
    syncRow->setSpacing(Space::s);
    auto* sync = new StyledButton(ButtonKind::secondary, uiText("Sync now"), widget);
    sync->setObjectName(QStringLiteral("account-sync-now"));
    // Disabled while the workspace is busy, so a second sync can't be started from here. The same
    // state puts a spinner beside the button in place of the last check; when idle with no check
    // yet, the button stands alone.
    sync->setEnabled(!account_.busy());
    connect(sync, &QAbstractButton::clicked, this, [this] { account_.syncNow(); });
    syncRow->addWidget(sync);
    if (account_.busy()) {
        syncRow->addWidget(new Spinner(widget));
    } else if (const auto& last = account_.lastSync()) {
        // The stored moment is converted to the computer's time zone before its time of day is
        // taken: 12:05 UTC reads as 14:05 at UTC+2 in a 24-hour locale.
        const QString time = QLocale().toString(last->toLocalTime().time(), QLocale::ShortFormat);
        auto* checked = line(uiFormat("Last checked {time}", {{"time", time}}), Type::body(), widget, true);
        checked->setObjectName(QStringLiteral("account-last-sync"));
        syncRow->addWidget(checked);
    }
    syncRow->addStretch(1);
    rows->addLayout(syncRow);

    // The writing picker belongs to the account library's own model, so it is left out while there
    // is no such model.
    if (LibraryModel* cloud = account_.cloud()) {
        const WritingConfiguration configuration = cloud->writingAI().configuration();
        // Credits count as chosen when both the service and the allowed cloud service are Quenbar.
        // If either differs, the picker stands on "My model".
        const bool credits = configuration.service == ModelService::quenbar &&
                             configuration.allowedCloudService == ModelService::quenbar;
        auto* writing = picker(uiText("Writing AI for account books"), uiText("My model"),
                               uiText("Quenbar account credits"), credits, widget);
        writing->setObjectName(QStringLiteral("account-writing-picker"));
        connect(writing, &Segmented::select, this, [this](const QVariant& choice) {
            // The model is fetched again at the click instead of being captured, because it may
            // have been replaced or closed since this form was built. A null result makes the
            // click do nothing.
            if (LibraryModel* cloud = account_.cloud()) cloud->writingAI().useCredits(choice.toBool());
        });
        auto* group = new QVBoxLayout;
        group->setSpacing(Space::s);
        group->addWidget(labelledRow(uiText("Writing AI for account books"), writing, widget));
        // The usage note for account books is added here while the library on this computer is the
        // active one.
        if (!account_.usingCloud()) group->addWidget(line(configuration.usageNote(true), callout(), widget, true));
        rows->addLayout(group);
    }

    // This widget is kept across renders, not rebuilt. Adding it makes it a child of the new form,
    // and a QWidget deletes its children, so it must be moved out again before this form is
    // destroyed.
    rows->addWidget(bookLists_);
    // Qt hides a widget when its parent changes, and one that was hidden explicitly would stay
    // hidden when the form is shown, so it is turned visible by hand.
    bookLists_->setVisible(true);

    rows->addWidget(divider(widget));
    auto* signOut = new StyledButton(ButtonKind::secondary, uiText("Sign out of this computer"), widget);
    signOut->setObjectName(QStringLiteral("account-sign-out"));
    connect(signOut, &QAbstractButton::clicked, this, [this] { account_.signOut(); });
    rows->addWidget(signOut, 0, Qt::AlignLeft);
    return widget;
}

// The waiting code and the running sign-in are checked separately, so the form can show the code
// above either the cancel or the sign-in button.
QWidget* QuenbarAccountView::signedOutBlock() {
    QVBoxLayout* rows = nullptr;
    QWidget* widget = block("account-signed-out", Space::s, &rows);
    rows->addWidget(line(uiText("Signed out"), headline(), widget));
    rows->addWidget(line(uiText("Connect your web library to read and edit your books on this computer. Choose which "
                                "device-only books you want to copy to your account."),
                         Type::body(), widget));
    if (const auto& code = account_.pendingCode()) {
        rows->addWidget(line(uiText("Confirm this code in your browser"), headline(), widget));
        // A fixed-width face at a large size makes the code easy to compare, character by
        // character, with the one in the browser.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(28);
        auto* shown = line(*code, mono, widget, false, true);
        shown->setObjectName(QStringLiteral("account-code"));
        rows->addWidget(shown);
        auto* page = link(uiText("Open Quenbar sign-in"), widget);
        page->setObjectName(QStringLiteral("account-open-sign-in"));
        // The address is worked out now and copied into the handler. The code itself belongs to
        // the workspace and may be gone or changed when the link is clicked.
        const QUrl address = account_.api().connectURL(*code);
        connect(page, &QPushButton::clicked, this, [this, address] { open(address); });
        rows->addWidget(page, 0, Qt::AlignLeft);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::s);
    // One of the two buttons exists at a time, so a second sign-in can't be begun from this form
    // while one is running.
    if (account_.signingIn()) {
        row->addWidget(new Spinner(widget));
        auto* cancel = new StyledButton(ButtonKind::secondary, uiText("Cancel sign-in"), widget);
        cancel->setObjectName(QStringLiteral("account-cancel-sign-in"));
        connect(cancel, &QAbstractButton::clicked, this, [this] { account_.cancelSignIn(); });
        row->addWidget(cancel);
    } else {
        auto* signIn = new StyledButton(ButtonKind::primary, uiText("Sign in to Quenbar…"), widget);
        signIn->setObjectName(QStringLiteral("account-sign-in"));
        // The opener is read from the member at the click, so one set with setOpener() after this
        // form was built is still used.
        connect(signIn, &QAbstractButton::clicked, this, [this] { account_.beginSignIn(opener_); });
        row->addWidget(signIn);
    }
    row->addStretch(1);
    rows->addLayout(row);
    return widget;
}

QWidget* QuenbarAccountView::lockedBlock() {
    QVBoxLayout* rows = nullptr;
    QWidget* widget = block("account-locked", Space::s, &rows);
    rows->addWidget(line(uiText("Your Quenbar account is saved in Keychain. Unlock it to resume sync."), callout(),
                         widget));
    auto* unlock = new StyledButton(ButtonKind::primary, uiText("Unlock account…"), widget);
    unlock->setObjectName(QStringLiteral("account-unlock"));
    // The click only asks for the session. This form stays until the workspace reports a change
    // and accountBlock() chooses again.
    connect(unlock, &QAbstractButton::clicked, this, [this] { account_.restoreSession(true); });
    rows->addWidget(unlock, 0, Qt::AlignLeft);
    return widget;
}

// Offers no button: the form is left when the saved session moves on from `checking` or a summary
// arrives.
QWidget* QuenbarAccountView::checkingBlock() {
    QVBoxLayout* rows = nullptr;
    QWidget* widget = block("account-checking", Space::s, &rows);
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::s);
    row->addWidget(new Spinner(widget));
    // The stretch gives the text all the width the spinner leaves.
    row->addWidget(line(uiText("Opening your saved Quenbar account…"), Type::body(), widget), 1);
    rows->addLayout(row);
    return widget;
}

// Shown when the summary is gone but a manuscript still needs saving on this computer. It has no
// sign-in button, so the writer can't reach sign-in from here until needsLocalSave() turns false.
QWidget* QuenbarAccountView::sessionEndedBlock() {
    QVBoxLayout* rows = nullptr;
    QWidget* widget = block("account-session-ended", Space::s, &rows);
    auto* retry = new StyledButton(ButtonKind::primary, uiText("Retry saving this manuscript"), widget);
    retry->setObjectName(QStringLiteral("account-retry-save"));
    connect(retry, &QAbstractButton::clicked, this, [this] { account_.retryLocalSave(); });
    rows->addWidget(retry, 0, Qt::AlignLeft);
    return widget;
}
