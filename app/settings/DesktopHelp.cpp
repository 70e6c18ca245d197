/*
 * Fills one help window according to the action of the item it is given. The constructor does the
 * choosing: it either puts finished content into content_, or fills slides_ and lets showSlide()
 * draw the first one. The five support actions embed a DesktopSettingsPane instead. Each move
 * through the slides builds a new slide widget, and position_ carries the place from one to the
 * next. The library may be absent, so it is tested before each use.
 */
#include "settings/DesktopHelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Sheet.h"
#include "library/LibraryModel.h"
#include "platform/UrlOpener.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/GuidePreference.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QLabel* line(const QString& value, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    // Plain text keeps markup characters in the value visible as typed; release notes therefore
    // appear as their markdown source.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

QScrollArea* scrolled(QWidget* inside, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the widget, which is why callers create it without a
    // parent. Its layout must already be set at this point.
    area->setWidget(inside);
    return area;
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
    return languages;
}

}  // namespace

DesktopHelp::DesktopHelp(const quenbar::HelpItem& item, LibraryModel& model, Theme& theme, std::function<void()> quit,
                         QWidget* parent)
    : Sheet(text(item.label), parent), item_(item), model_(model) {
    setObjectName(QStringLiteral("help-window"));
    setWindowTitle(text(item.label));
    setMinimumSize(440, 250);
    QVBoxLayout* column = body();
    // A layout of its own inside the sheet's body, so that showSlide() can add each new slide at
    // the same place.
    content_ = new QVBoxLayout;
    content_->setSpacing(Space::s);
    column->addLayout(content_, 1);
    followTheme(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, currentPalette().bg);
        setPalette(colours);
    });

    using A = quenbar::HelpAction;
    switch (item.action) {
        case A::howTo: {
            // Stays "system" when no library is open or its preferences can't be read, so the
            // guide link still gets a language.
            std::string stored = "system";
            if (const auto& library = model_.library()) try {
                    stored = library->prefsPage().interfaceLanguage;
                } catch (const std::exception&) {
                }
            const QString page = text(quenbar::bindings::helpSiteUrl(
                quenbar::bindings::bestInterfaceLanguage(stored, preferredLanguages())));
            if (UrlOpener::opens(page)) {
                auto* link = new StyledButton(ButtonKind::quiet, text(item.label), this);
                link->setObjectName(QStringLiteral("help-link"));
                connect(link, &QAbstractButton::clicked, this, [page] { UrlOpener::open(page); });
                content_->addWidget(link, 0, Qt::AlignLeading);
            }
            break;
        }
        case A::gettingAround:
            // These slides carry no toggle, so showSlide() gives them no switch.
            for (const auto& slide : quenbar::bindings::helpLibraryIntro())
                slides_.push_back({text(slide.title), text(slide.body), std::nullopt, {}});
            break;
        case A::featureGuide:
            // A slide without a label for its toggle uses its own title as the label.
            for (const auto& slide : quenbar::bindings::helpWritingAidGuides())
                slides_.push_back({text(slide.title), text(slide.body), slide.toggle,
                                   text(slide.toggleLabel.value_or(slide.title))});
            break;
        case A::keyboardShortcuts: {
            auto* rows = new QWidget;
            auto* list = new QVBoxLayout(rows);
            for (const auto& row : quenbar::bindings::helpShortcutRows(quenbar::Platform::linux_))
                list->addWidget(line(text(row.keys) + QStringLiteral("    ") + text(row.action), Type::body(), rows));
            content_->addWidget(scrolled(rows, this));
            break;
        }
        case A::whatsNew:
            if (const auto notes = quenbar::bindings::helpReleaseNotes()) {
                auto* body = line(text(notes->markdown), Type::body(), nullptr);
                body->setTextInteractionFlags(Qt::TextSelectableByMouse);
                content_->addWidget(scrolled(body, this));
                // Reached only when there are notes to show and a library to record it in; without
                // notes nothing is marked as seen.
                if (const auto library = model_.library())
                    model_.runAlerting([&] { library->guideMarkWhatsNewSeen(); });
            }
            break;
        case A::quickTour:
        case A::thisScreen:
        case A::sendFeedback:
        case A::contactSupport:
        case A::reportBug:
            // The section name must match none of the other names tested in
            // DesktopSettingsPane::rebuild(), which then falls through to support(). This is the
            // one case that uses quit, so it can be moved from here.
            content_->addWidget(
                new DesktopSettingsPane(QB_TEXT("Help and support"), model_, theme, std::move(quit), this));
            resize(560, 620);
            break;
    }
    // Only the two slideshow cases fill slides_; the others have already added their content.
    if (!slides_.empty()) showSlide(0);

    setCloseControl(uiText("Close"))->setObjectName(QStringLiteral("help-close"));
}

void DesktopHelp::showSlide(int position) {
    // A position outside the list leaves the current slide alone. With no slides the count is 0,
    // so even position 0 stops here.
    if (position < 0 || position >= slideCount()) return;
    position_ = position;
    if (slide_) {
        // The change may come from a button on the old slide.
        slide_->hide();
        // Deletion waits for the event loop, so a click handler of the old slide can still finish;
        // hiding it first keeps it from showing beside the new one.
        slide_->deleteLater();
    }
    slide_ = new QWidget(this);
    auto* column = new QVBoxLayout(slide_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // The reference stays valid because slides_ is not changed after the constructor has filled
    // it.
    const Slide& slide = slides_[size_t(position)];
    // A new slide gets a fresh switch that reads its own state.
    if (slide.toggle && model_.library()) column->addWidget(new GuidePreference(model_, *slide.toggle, slide.toggleLabel, slide_));
    column->addWidget(line(slide.title, Type::headline(), slide_));
    column->addWidget(line(slide.body, Type::body(), slide_));
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* back = new StyledButton(ButtonKind::secondary, uiText("Back"), slide_);
    back->setObjectName(QStringLiteral("help-back"));
    back->setEnabled(position > 0);
    connect(back, &QAbstractButton::clicked, this, [this] { showSlide(std::max(0, position_ - 1)); });
    row->addWidget(back);
    // Positions count from 0 and the display from 1: position 1 of 4 slides reads "2 / 4", with
    // digits in the user's locale.
    auto* counter = line(QLocale().toString(position + 1) + QStringLiteral(" / ") + QLocale().toString(slideCount()),
                         Type::body(), slide_);
    counter->setObjectName(QStringLiteral("help-counter"));
    row->addWidget(counter);
    // With 4 slides this is true at position 3, where the button reads Done and closes the sheet.
    // A single slide is first and last at once: Back is disabled and Done is shown.
    const bool last = position == slideCount() - 1;
    auto* next = new StyledButton(ButtonKind::primary, uiText(last ? "Done" : "Next"), slide_);
    next->setObjectName(QStringLiteral("help-next"));
    connect(next, &QAbstractButton::clicked, this, [this, last] {
        if (last)
            accept();
        else
            showSlide(position_ + 1);
    });
    row->addWidget(next);
    row->addStretch(1);
    column->addLayout(row);
    content_->addWidget(slide_);
}
