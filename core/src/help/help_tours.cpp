/*
 * Supplies the steps of the screen tours and remembers which tours were seen. A screen name is
 * mapped to a WriterTour, whose tour_key then finds the steps in the embedded JSON catalogue and
 * also names the library setting for the seen mark. The parsed catalogue is shared by later calls
 * and holds source texts; filtering and translation happen each time steps are asked for.
 */
#include <map>
#include <nlohmann/json.hpp>

#include "help/help.h"
#include "help_data.h"
#include "localization/localization.h"
#include "store/settings.h"

namespace quenbar::help {
namespace {

struct StoredStep {
    std::string id;
    std::string anchor;
    std::string title;
    std::string body;
};

// Parsed once, on first use, and kept for the life of the process.
const std::map<std::string, std::vector<StoredStep>>& catalogue() {
    // Initialization of a static local is thread-safe. If the JSON is malformed or a step lacks
    // one of its four fields, the exception leaves the static unset and the next call parses
    // again.
    static const auto parsed = [] {
        std::map<std::string, std::vector<StoredStep>> tours;
        const auto document = nlohmann::json::parse(embedded::tours());
        for (const auto& [key, steps] : document.items())
            for (const auto& step : steps)
                tours[key].push_back({step.at("id").get<std::string>(), step.at("anchor").get<std::string>(),
                                      step.at("title").get<std::string>(), step.at("body").get<std::string>()});
        return tours;
    }();
    return parsed;
}

// Steps about what this build does not offer are left out wherever they stand.
bool offered(const std::string& anchor) {
    // The pieces match anywhere in the anchor, and case counts: "nav-credits" is dropped because
    // it contains "credit". A new anchor holding one of them disappears from its tour.
    for (const char* hidden : {"ai-", "credit", "account-menu"})
        if (anchor.find(hidden) != std::string::npos) return false;
    return true;
}

std::string seen_key(WriterTour tour) { return "tour." + tour_key(tour) + ".seen"; }

}  // namespace

// These strings are both catalogue keys and part of stored setting names, such as
// "tour.dashboard.seen". Changing one loses the link to its steps and to marks already saved.
std::string tour_key(WriterTour tour) {
    switch (tour) {
        case WriterTour::library: return "dashboard";
        case WriterTour::write: return "project-write";
        case WriterTour::outline: return "project-outline";
        case WriterTour::characters: return "project-characters";
        case WriterTour::analysis: return "project-analysis";
        case WriterTour::publishing: return "project-publishing";
        case WriterTour::storyBible: return "project-story-bible";
        case WriterTour::preview: return "project-preview";
        case WriterTour::series: return "series";
        case WriterTour::analytics: break;
    }
    return "analytics";
}

std::vector<TourStep> tour_steps(WriterTour tour) {
    std::vector<TourStep> steps;
    const auto found = catalogue().find(tour_key(tour));
    // A tour without an entry gives an empty list, not an error.
    if (found == catalogue().end()) return steps;
    for (const StoredStep& step : found->second)
        if (offered(step.anchor))
            steps.push_back({step.id, step.anchor, localization::text(step.title), localization::text(step.body)});
    return steps;
}

TourOffer tour_offer() {
    return {localization::text("See how this screen works?"), localization::text("Show me"),
            localization::text("Not now")};
}

// The match is exact and case-sensitive, and an unknown name gives no tour. Screen names differ
// from tour keys: "write" stands for the tour whose key is "project-write".
std::optional<WriterTour> tour_for_screen(const std::string& name) {
    static const std::pair<const char*, WriterTour> names[] = {
        {"library", WriterTour::library},       {"dashboard", WriterTour::library},
        {"write", WriterTour::write},           {"outline", WriterTour::outline},
        {"characters", WriterTour::characters}, {"analysis", WriterTour::analysis},
        {"publishing", WriterTour::publishing}, {"story-bible", WriterTour::storyBible},
        {"preview", WriterTour::preview},       {"series", WriterTour::series},
        {"analytics", WriterTour::analytics},
    };
    for (const auto& [known, tour] : names)
        if (name == known) return tour;
    return std::nullopt;
}

bool tour_seen(store::Library& library, WriterTour tour) {
    auto lock = library.lock();
    // A setting that is missing or holds anything but "1" counts as not seen.
    return store::get_setting(lock.connection(), seen_key(tour)) == "1";
}

void mark_tour_seen(store::Library& library, WriterTour tour) {
    auto lock = library.lock();
    store::set_setting(lock.connection(), seen_key(tour), "1");
}

}  // namespace quenbar::help
