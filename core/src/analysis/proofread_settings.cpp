// The writer's proofreading settings, kept in three library settings.

#include <algorithm>

#include "analysis/proofread.h"
#include "analysis/proofread_catalog.h"
#include "shared/safe_json.h"
#include "store/library.h"
#include "store/settings.h"

namespace quenbar::proofread {

namespace {

constexpr const char* checks_key = "proofread.checks";
constexpr const char* on_key = "proofread.on";
constexpr const char* hide_markers_key = "proofread.hide_markers";

// The stored ids in catalogue order; anything but an array of texts means every check.
std::vector<ProofreadCheck> stored_checks(const std::optional<std::string>& stored) {
    // Walking the catalogue rather than the stored ids gives its order, and drops unknown and
    // repeated ids.
    const auto& all = catalog().checks;
    std::optional<safe_json::Value> ids;
    if (stored) ids = safe_json::parse_whole(*stored);
    // One element that is not text makes the whole list unreadable, which selects every check. An
    // empty array is readable, so "[]" selects none.
    const bool readable = ids && ids->is_array() &&
                          std::all_of(ids->begin(), ids->end(), [](const auto& id) { return id.is_string(); });
    std::vector<ProofreadCheck> checks;
    for (const ProofreadCheckInfo& info : all)
        if (!readable || std::find(ids->begin(), ids->end(), info.id) != ids->end()) checks.push_back(info.check);
    return checks;
}

}  // namespace

ProofreadSettings get_settings(store::Library& library) {
    // The lock is held over all three reads, so they describe one state of the settings.
    auto lock = library.lock();
    auto& connection = lock.connection();
    // A flag is on just for the exact text "1", so an unset flag reads as off, whereas an unset
    // check list reads as every check.
    return {store::get_setting(connection, on_key) == "1", stored_checks(store::get_setting(connection, checks_key)),
            store::get_setting(connection, hide_markers_key) == "1"};
}

void set_settings(store::Library& library, const ProofreadSettings& settings) {
    // The ids are collected before the lock is taken; a check given twice in the settings is still
    // written once.
    safe_json::Value ids = safe_json::Value::array();
    for (const ProofreadCheckInfo& info : catalog().checks)
        if (std::find(settings.checks.begin(), settings.checks.end(), info.check) != settings.checks.end())
            ids.push_back(info.id);
    auto lock = library.lock();
    auto& connection = lock.connection();
    // One transaction covers the three writes, so the settings change together at the commit.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::set_setting(connection, checks_key, safe_json::write(ids));
    store::set_setting(connection, on_key, settings.enabled ? "1" : "0");
    store::set_setting(connection, hide_markers_key, settings.hideMarkers ? "1" : "0");
    transaction.commit();
}

}  // namespace quenbar::proofread
