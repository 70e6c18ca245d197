#include "ai_reports/GuardianScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ai_reports/GuardianPanel.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

GuardianScreen::GuardianScreen(LibraryModel& model, std::shared_ptr<quenbar::bindings::BookLibrary> db,
                               std::string book, QWidget* parent)
    : QWidget(parent), panel_(new GuardianPanel(model, std::move(db), std::move(book), this)) {
    setObjectName(QStringLiteral("guardian-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The check's own name, as it is written everywhere.
    auto* title = new QLabel(QStringLiteral("Vididodova Vazuzovi"), this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(Font::serif(26, QFont::DemiBold));
    followTheme(title, [title] { setTextColor(title, currentPalette().ink); });
    column->addWidget(title);
    column->addWidget(panel_);
}
