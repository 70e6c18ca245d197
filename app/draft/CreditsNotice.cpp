/*
 * Lays out a fixed message with three buttons and forwards their clicks to the model, the billing
 * page or the account. Nothing here tests the balance or sets the visibility, so whoever owns the
 * row has to show and hide it.
 */
#include "draft/CreditsNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "account/AccountScreenParts.h"
#include "library/AccountWorkspace.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "platform/UrlOpener.h"
#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

CreditsNotice::CreditsNotice(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      text_(new QLabel(uiText("AI autocomplete and proofreading are paused. Your Quenbar credits are used up. You can "
                              "keep writing and use local checks."),
                       this)),
      settings_(new StyledButton(ButtonKind::quiet, uiText("AI settings"), this)),
      credits_(account_screen::link(uiText("Credits"), this)),
      refresh_(new StyledButton(ButtonKind::quiet, uiText("Refresh"), this)) {
    setObjectName(QStringLiteral("credits-notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(Type::body());
    row->addWidget(text_, 1, Qt::AlignVCenter);
    // Without stretch the buttons keep their own width, and the message takes the rest and wraps.
    for (QAbstractButton* button : {settings_, credits_, refresh_}) row->addWidget(button, 0, Qt::AlignVCenter);
    connect(settings_, &QAbstractButton::clicked, this, [this] { model_.setShowAISettings(true); });
    connect(credits_, &QAbstractButton::clicked, this, &CreditsNotice::openBilling);
    connect(refresh_, &QAbstractButton::clicked, this, [this] {
        // The workspace is looked up at each click rather than stored; without one the click does
        // nothing.
        if (AccountWorkspace* account = model_.accountWorkspace()) account->syncNow();
    });
    followTheme(this, [this] { setTextColor(text_, currentPalette().ink); });
}

// Does nothing without an account, as the address comes from the account's own service.
void CreditsNotice::openBilling() {
    const AccountWorkspace* account = model_.accountWorkspace();
    if (!account) return;
    // Without a summary the plain billing page still serves.
    UrlOpener::open(account->api().billingURL(account->summary().value_or(AccountSummary{})).toString());
}
