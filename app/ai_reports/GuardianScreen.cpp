/*
 * Stacks a page title above a GuardianPanel and leaves the book and its data to that panel.
 */
#include "ai_reports/GuardianScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ai_reports/GuardianPanel.h"
#include "controls/LeadingEdge.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

// The database handle and book id are moved into the panel, so the constructor body must not read
// them. The panel is a child of this screen and is deleted with it.
GuardianScreen::GuardianScreen(LibraryModel& model, std::shared_ptr<quenbar::bindings::BookLibrary> db,
                               std::string book, QWidget* parent)
    : QWidget(parent), panel_(new GuardianPanel(model, std::move(db), std::move(book), this)) {
    setObjectName(QStringLiteral("guardian-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::l);
    // The check's own name, as it is written everywhere.
    auto* title = new QLabel(QStringLiteral("Vididodova Vazuzovi"), this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(Type::pageTitle());
    alignToLeadingEdge(title);
    // The colour is set through the theme callback, so the label can be coloured again when the
    // theme changes.
    followTheme(title, [title] { setTextColor(title, currentPalette().ink); });
    column->addWidget(title);
    column->addWidget(panel_);
}
