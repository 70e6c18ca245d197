/*
 * Assembles the fixed content of the help surfaces: the menu, the cards, the introduction slides,
 * the writing aid guides, and the choices for support and feedback. The functions do not call one
 * another and keep no state; each builds its list anew and translates the texts at that moment.
 * Enum values and string ids travel beside the translated texts, so callers can tell entries apart
 * whatever the language. Which optional entries appear is decided by the arguments alone.
 */
#include "help/help.h"
#include "localization/localization.h"

namespace quenbar::help {
namespace {

// Pairs an action with its menu label and a fixed flag, which is true for gettingAround,
// sendFeedback and whatsNew. Neither the surface nor the context alters that flag.
HelpItem item(HelpAction action) {
    switch (action) {
        case HelpAction::howTo: return {action, localization::text("How-to guides"), false};
        case HelpAction::quickTour: return {action, localization::text("Quick tour"), false};
        case HelpAction::thisScreen: return {action, localization::text("Tour this screen"), false};
        case HelpAction::gettingAround: return {action, localization::text("Getting around"), true};
        case HelpAction::featureGuide: return {action, localization::text("Feature guide"), false};
        case HelpAction::keyboardShortcuts: return {action, localization::text("Keyboard shortcuts"), false};
        case HelpAction::sendFeedback: return {action, localization::text("Send feedback"), true};
        case HelpAction::contactSupport: return {action, localization::text("Contact support"), false};
        case HelpAction::reportBug: return {action, localization::text("Report a bug"), false};
        case HelpAction::whatsNew: break;
    }
    // Also the answer for a value outside the listed cases, so the function returns an item on
    // each path.
    return {HelpAction::whatsNew, localization::text("What's new"), true};
}

}  // namespace

// The order of the push_back calls is the order of the menu. Seven entries are always there; the
// quick tour, this screen's tour and the release notes can raise that to ten.
std::vector<HelpItem> help_menu(HelpSurface surface, const HelpContext& context) {
    std::vector<HelpItem> items{item(HelpAction::howTo)};
    // Depends on the surface, whereas the next entry depends on the context, so a library menu
    // with a screen tour shows both.
    if (surface == HelpSurface::libraryMenu) items.push_back(item(HelpAction::quickTour));
    if (context.hasScreenTour) items.push_back(item(HelpAction::thisScreen));
    for (HelpAction action : {HelpAction::gettingAround, HelpAction::featureGuide, HelpAction::keyboardShortcuts,
                              HelpAction::sendFeedback, HelpAction::contactSupport, HelpAction::reportBug})
        items.push_back(item(action));
    if (context.hasReleaseNotes) items.push_back(item(HelpAction::whatsNew));
    return items;
}

// Four cards are fixed and a fifth closes the list when there are release notes. The menu and the
// cards each get that fact from their caller, so they agree only if both are given the same
// answer.
std::vector<HelpCard> help_cards(const std::string& whats_new_body, bool has_release_notes) {
    std::vector<HelpCard> cards{
        {HelpAction::howTo, localization::text("How-to guides"), localization::text("Read step-by-step guides.")},
        {HelpAction::keyboardShortcuts, localization::text("Keyboard shortcuts"),
         localization::text("See the keyboard shortcuts.")},
        {HelpAction::contactSupport, localization::text("Contact support"),
         localization::text("Draft an email to the Quenbar team.")},
        {HelpAction::sendFeedback, localization::text("Send feedback"),
         localization::text("Tell us about your experience.")},
    };
    // The body goes in as given, without translation, and is ignored when has_release_notes is
    // false.
    if (has_release_notes) cards.push_back({HelpAction::whatsNew, localization::text("What's new"), whats_new_body});
    return cards;
}

std::vector<AroundSlide> library_intro() {
    return {
        {"library", localization::text("Your library"),
         localization::text("Open a book, start a new project or import a manuscript.")},
        {"stages", localization::text("Writing stages"),
         localization::text("Use Plan, Draft, Revise, and Prepare to move between tasks.")},
        {"tools", localization::text("Tools for this stage"),
         localization::text("Choose a tool and pin the ones you use most often.")},
        {"desk", localization::text("Editor desk"),
         localization::text("Switch to Editor from the library to review client manuscripts.")},
    };
}

std::vector<GuideSlide> writing_aid_guides() {
    // The title is used twice, as the heading of the slide and as the label of its switch, so
    // changing it changes both.
    const auto toggled = [](const char* id, const char* title, const char* body, GuideToggle toggle) {
        return GuideSlide{id, localization::text(title), localization::text(body), std::nullopt, toggle,
                          localization::text(title)};
    };
    // For slides with nothing to switch on: the toggle and its label are both left empty.
    const auto plain = [](const char* id, const char* title, const char* body) {
        return GuideSlide{id, localization::text(title), localization::text(body), std::nullopt, std::nullopt,
                          std::nullopt};
    };
    // The texts reach localization::text through a lambda parameter, which is why the literals are
    // wrapped in QB_TEXT here and not in the lists that call it directly.
    return {
        toggled("proofread", QB_TEXT("Proofread"), QB_TEXT("Check spelling, repetition and sentence patterns as you write."),
                GuideToggle::proofread),
        toggled("typewriter", QB_TEXT("Typewriter mode"), QB_TEXT("Keep the current line in a comfortable position on screen."),
                GuideToggle::typewriter),
        toggled("stuck", QB_TEXT("Offer starters when I stall"), QB_TEXT("Start writing again with a short prompt."),
                GuideToggle::stuckNudge),
        plain("planning", QB_TEXT("Plan your story"), QB_TEXT("Arrange scenes and develop characters alongside your chapters.")),
        plain("review", QB_TEXT("Review your manuscript"), QB_TEXT("Read the offline reports and decide what works for your story.")),
    };
}

// The labels are translated for display, while the mail subject is chosen from the enum value.
// Rewording a label here therefore leaves the subject as it was.
std::vector<SupportTopicInfo> support_topics() {
    return {{SupportTopic::somethingIsntWorking, localization::text("Something isn't working"), std::nullopt},
            {SupportTopic::anIdea, localization::text("An idea"), std::nullopt},
            {SupportTopic::somethingElse, localization::text("Something else"), std::nullopt}};
}

// As with the topics, the enum value ties a choice to its subject word: loveIt shows "Love it"
// here and is written as "love" in the mail.
std::vector<FeedbackCategoryInfo> feedback_categories() {
    return {{FeedbackCategory::idea, localization::text("Idea")},
            {FeedbackCategory::bug, localization::text("Bug")},
            {FeedbackCategory::loveIt, localization::text("Love it")},
            {FeedbackCategory::other, localization::text("Other")}};
}

// The detail is placed in brackets as given; just the words before it are translated.
std::string diagnostics_label(const std::string& detail) {
    return localization::text("Include diagnostics") + " (" + detail + ")";
}

}  // namespace quenbar::help
