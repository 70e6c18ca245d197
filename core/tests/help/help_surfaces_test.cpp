/*
 * These tests pin down what the help system shows and sends: menus, cards, mail drafts, guided
 * tours and the what's-new notice. The menu, mail and tour-step tests call functions with plain
 * values and compare the results, with refused drafts caught as CoreError and checked by their
 * text. The last test works on an in-memory library, where seen flags are settings that one call
 * writes and a later call reads. Its steps therefore depend on their order.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "help/help.h"
#include "store/library.h"
#include "store/settings.h"

namespace quenbar::help {
namespace {

// Flattens a menu to strings so one comparison covers text, order and dividers. The bar trails the
// label although the divider stands before it: "Getting around|" means a divider above Getting
// around.
std::vector<std::string> labels(const std::vector<HelpItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.label + (item.separatorBefore ? "|" : ""));
    return out;
}

std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const CoreError& error) {
        // A wrong kind is recorded without stopping, so the caller still compares the message.
        // Exceptions of other types pass through and fail the test.
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        return error.what();
    }
    return "no error";
}

TEST(HelpMenu, EntriesFollowTheSurfaceAndContext) {
    EXPECT_EQ(labels(help_menu(HelpSurface::libraryMenu, {false, true, true})),
              (std::vector<std::string>{"How-to guides", "Quick tour", "Tour this screen", "Getting around|",
                                        "Feature guide", "Keyboard shortcuts", "Send feedback|", "Contact support",
                                        "Report a bug", "What's new|"}));
    const auto app = help_menu(HelpSurface::appMenu, {true, false, false});
    // Must stop the test on a wrong size, because the next check indexes into the list.
    ASSERT_EQ(app.size(), 7u);
    EXPECT_EQ(app[1].action, HelpAction::gettingAround);
    EXPECT_EQ(help_cards("Fresh.", false).size(), 4u);
    // The given text lands in the last card only when the flag is true.
    EXPECT_EQ(help_cards("Fresh.", true).back().body, "Fresh.");
    EXPECT_EQ(diagnostics_label("app version, system"), "Include diagnostics (app version, system)");
    EXPECT_EQ(writing_aid_guides()[2].toggle, GuideToggle::stuckNudge);
    EXPECT_EQ(writing_aid_guides()[3].toggle, std::nullopt);
    EXPECT_EQ(shortcut_rows(Platform::linux_)[0].keys, "Ctrl+N");
}

TEST(HelpMail, SupportDraftsTrimCutAndEncode) {
    EXPECT_EQ(refusal([] { support_email(" \n\t ", SupportTopic::anIdea, std::nullopt); }), "Write a message first.");
    // The message is cut, not refused, at 4000 units: 4001 letters leave 4000.
    EXPECT_EQ(support_email(std::string(4001, 'a'), std::nullopt, std::nullopt).body.size(), 4000u);
    std::string emoji;
    // Length is counted in UTF-16 units. Each emoji takes two, so 2001 of them are 4002 units and
    // 2000 survive, at four UTF-8 bytes each.
    for (int i = 0; i < 2001; ++i) emoji += "\U0001F600";
    EXPECT_EQ(support_email(emoji, std::nullopt, std::nullopt).body.size(), 2000u * 4);

    // The empty error list must still print "(none)" under its heading.
    const MailDraft idea = support_email("Hi", SupportTopic::anIdea, Diagnostics{"0.1.0", "Linux", "Debian 12", {}});
    EXPECT_EQ(idea.subject, "Quenbar support \u00B7 An idea");
    EXPECT_EQ(idea.body, "Hi\n\nQuenbar 0.1.0 on Linux Debian 12\nRecent errors:\n(none)");
    // In the address a line break becomes %0D%0A, a space %20 rather than a plus, and the middle
    // dot its two UTF-8 bytes, C2 B7.
    EXPECT_NE(idea.url.find("?subject=Quenbar%20support%20%C2%B7%20An%20idea&body=Hi%0D%0A%0D%0AQuenbar"),
              std::string::npos);
    EXPECT_NE(support_email("x", SupportTopic::somethingIsntWorking, std::nullopt).url.find("isn't"),
              std::string::npos);
    // Both line-break styles encode alike, so an existing carriage return is not doubled.
    EXPECT_EQ(support_email("a\nb", std::nullopt, std::nullopt).url,
              support_email("a\r\nb", std::nullopt, std::nullopt).url);
    EXPECT_TRUE(idea.fits);
    // This draft is well below the 4000-unit cut yet does not fit, so the two limits are separate
    // and callers have to check the flag.
    EXPECT_FALSE(support_email(std::string(1800, 'a'), std::nullopt, std::nullopt).fits);
    EXPECT_EQ(percent_encode("\u00E9 ~"), "%C3%A9%20~");
}

TEST(HelpMail, FeedbackNeedsTwoUnits) {
    // Trimming leaves one unit, which is too short. The emoji below is one character but two
    // UTF-16 units, so it passes.
    EXPECT_EQ(refusal([] { feedback_email(std::nullopt, " a ", "0.1.0", "Linux"); }), "Please enter your feedback.");
    EXPECT_EQ(feedback_email(std::nullopt, "\U0001F600", "0.1.0", "Linux").subject, "Quenbar feedback");
    const MailDraft love = feedback_email(FeedbackCategory::loveIt, "ok", "0.1.0", "Linux 6");
    EXPECT_EQ(love.subject, "Quenbar feedback \u00B7 love");
    EXPECT_EQ(love.body, "ok\n\nQuenbar 0.1.0 on Linux 6");
}

TEST(HelpTours, StepsLeaveOutWhatIsNotOffered) {
    const struct {
        WriterTour tour;
        size_t count;
        const char* first;
        const char* last;
    } tours[] = {{WriterTour::write, 18, "chapters", "settings"},      {WriterTour::library, 8, "continue", "billing"},
                 {WriterTour::series, 2, "series-books", "series-continuity"},
                 {WriterTour::analytics, 2, "analytics-stats", "analytics-heatmap"},
                 {WriterTour::preview, 9, "preview-surface", "settings"}};
    for (const auto& t : tours) {
        const auto steps = tour_steps(t.tour);
        // Guards front() and back(), which are undefined on an empty list.
        ASSERT_EQ(steps.size(), t.count) << t.first;
        EXPECT_EQ(steps.front().id, t.first);
        EXPECT_EQ(steps.back().id, t.last);
        for (const auto& step : steps) {
            // Holds for the steps of each tour in the table: no anchor may contain either
            // fragment.
            EXPECT_EQ(step.anchor.find("ai-"), std::string::npos);
            EXPECT_EQ(step.anchor.find("credit"), std::string::npos);
            EXPECT_FALSE(step.body.empty()) << step.id;
        }
    }
    // Index 10, the eighth step from the end of the 18.
    EXPECT_EQ(tour_steps(WriterTour::write)[18 - 8].title, "Four stages, not one big app");
    EXPECT_EQ(tour_for_screen("dashboard"), WriterTour::library);
    EXPECT_EQ(tour_for_screen("story-bible"), WriterTour::storyBible);
    // Screen names match by exact case, and an unknown or empty name gives no tour instead of a
    // default.
    for (const char* none : {"Story-bible", "settings", ""}) EXPECT_EQ(tour_for_screen(none), std::nullopt);
    EXPECT_EQ(tour_offer().show, "Show me");
}

TEST(HelpTours, SeenFlagsAndWhatsNewLiveInTheLibrary) {
    auto library = store::open_library(":memory:");
    EXPECT_FALSE(tour_seen(*library, WriterTour::write));
    mark_tour_seen(*library, WriterTour::write);
    EXPECT_TRUE(tour_seen(*library, WriterTour::write));
    EXPECT_FALSE(tour_seen(*library, WriterTour::outline));
    {
        auto lock = library->lock();
        EXPECT_EQ(store::get_setting(lock.connection(), "tour.project-write.seen"), "1");
        // The trailing space matters: a stored value other than exactly "1" does not count as seen
        // here.
        store::set_setting(lock.connection(), "tour.project-outline.seen", "1 ");
    }
    EXPECT_FALSE(tour_seen(*library, WriterTour::outline));

    // A new library has nothing to announce, and asking once does not change the second answer.
    EXPECT_FALSE(whats_new(*library));
    EXPECT_FALSE(whats_new(*library));
    // An older version and an empty value both count as not yet seen. Asking twice shows that
    // reading does not clear the notice; marking it does.
    for (const char* older : {"0.0.9", ""}) {
        {
            auto lock = library->lock();
            store::set_setting(lock.connection(), "whats_new.seen", older);
        }
        EXPECT_TRUE(whats_new(*library));
        EXPECT_TRUE(whats_new(*library));
        mark_whats_new_seen(*library);
        EXPECT_FALSE(whats_new(*library));
    }
    const auto notes = release_notes();
    // The notes are optional, so this has to pass before they are dereferenced.
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->title, "Quenbar 0.1.0");
    EXPECT_EQ(notes->markdown.substr(0, 16), "Write and review");
    EXPECT_EQ(notes->markdown.substr(notes->markdown.size() - 10), "Word file.");
}

}  // namespace
}  // namespace quenbar::help
