/*
 * A tool button whose menu offers two pin toggles for one id, one per surface. The menu is emptied
 * and filled each time it is about to open, with labels taken from the settings at that moment.
 * Choosing an entry toggles the pin in the library, then either runs the owner's callback or
 * raises the model's alert.
 */
#include "editorial/EditorialShortcuts.h"

#include <algorithm>

#include <QMenu>

#include <quenbar/bindings.h>

#include "text/UiText.h"

EditorialShortcuts::EditorialShortcuts(LibraryModel& model, std::string pinId, std::function<void()> changed,
                                       QWidget* parent)
    : QToolButton(parent), model_(model), pinId_(std::move(pinId)), changed_(std::move(changed)) {
    setText(uiText("Shortcuts"));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &EditorialShortcuts::fill);
}

// Returns the chapter label first and the overview label second; fill() relies on that order.
QStringList EditorialShortcuts::labels() const {
    bool chapter = false;
    bool overview = false;
    try {
        const auto settings = model_.library()->editorialCatalogSettings().settings;
        const auto has = [&](const std::vector<std::string>& pins) {
            return std::find(pins.begin(), pins.end(), pinId_) != pins.end();
        };
        chapter = has(settings.chapterPins);
        overview = has(settings.overviewPins);
    } catch (const std::exception&) {
        // Unreadable settings offer pinning on both; the toggle still decides.
    }
    return {chapter ? uiText("Unpin from chapter") : uiText("Pin to chapter"),
            overview ? uiText("Unpin from overview") : uiText("Pin to overview")};
}

void EditorialShortcuts::fill() {
    // Clearing also deletes the menu's own actions along with their connections, so entries do not
    // pile up with each opening.
    menu()->clear();
    const QStringList texts = labels();
    connect(menu()->addAction(texts[0]), &QAction::triggered, this,
            [this] { togglePin(quenbar::PinSurface::chapter); });
    connect(menu()->addAction(texts[1]), &QAction::triggered, this,
            [this] { togglePin(quenbar::PinSurface::overview); });
}

void EditorialShortcuts::togglePin(quenbar::PinSurface surface) {
    auto library = model_.library();
    // With no library open the press does nothing.
    if (!library) return;
    try {
        library->editorialCatalogSetPins(pinId_, surface);
    } catch (const std::exception& error) {
        model_.setAlert(model_.errorMessage(error));
        // A failed toggle skips the callback, so the owner refreshes after a stored change and not
        // otherwise.
        return;
    }
    if (changed_) changed_();
}
