#pragma once
// What the help surfaces show: the editor's formatting commands, the help menu and
// cards, the guides, the support and feedback mail drafts, and the screen tours.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::help {

// Toolbar commands first, by group, then the ones only the menu shows; labels stay in English.
std::vector<FormatCommandInfo> format_commands(Platform platform);

std::vector<HelpItem> help_menu(HelpSurface surface, const HelpContext& context);
std::vector<HelpCard> help_cards(const std::string& whats_new_body, bool has_release_notes);
std::vector<AroundSlide> library_intro();
std::vector<GuideSlide> writing_aid_guides();
std::vector<SupportTopicInfo> support_topics();
std::vector<FeedbackCategoryInfo> feedback_categories();
std::string diagnostics_label(const std::string& detail);

// White space trimmed, then cut to 4000 UTF-16 code units between characters.
std::string trim_message(const std::string& message);
std::string percent_encode(const std::string& text);
MailDraft mail_draft(const std::string& subject, const std::string& body);
// Refused for a message that is empty once trimmed.
MailDraft support_email(const std::string& message, const std::optional<SupportTopic>& topic,
                        const std::optional<Diagnostics>& diagnostics);
// Refused for a text under two UTF-16 code units once trimmed.
MailDraft feedback_email(const std::optional<FeedbackCategory>& category, const std::string& text,
                         const std::string& version, const std::string& system);

// Steps of a tour, without the ones about AI, credits or the account menu.
std::vector<TourStep> tour_steps(WriterTour tour);
// The editorial desk's tour: the manuscript list's two steps, or the review workspace's six.
std::vector<TourStep> editor_tour_steps(bool workspace);
TourOffer tour_offer();
std::optional<WriterTour> tour_for_screen(const std::string& name);
std::string tour_key(WriterTour tour);
bool tour_seen(store::Library& library, WriterTour tour);
void mark_tour_seen(store::Library& library, WriterTour tour);

// The core's version, shown in the About window, the settings and the support mail.
inline constexpr const char* core_version = "0.1.0";
// The version this build's notes belong to, stored once they are seen.
inline constexpr const char* release_version = "0.1.0";
std::optional<ReleaseNotes> release_notes();
// True while an earlier version's notes were the last seen; a new library starts as seen.
bool whats_new(store::Library& library);
void mark_whats_new_seen(store::Library& library);
std::vector<ShortcutRow> shortcut_rows(Platform platform);

}  // namespace quenbar::help
