/*
 * Keeps the writer's profile in the settings table and reads it back. Writing turns enums into
 * text keys and the supports into a JSON array; reading reverses this leniently, so text it does
 * not know becomes an unset answer or the default goal instead of an error. An update writes in
 * one transaction and then reads the profile again, so the caller gets what is actually stored.
 * The summary rows are derived on each read and not saved.
 */
#include <nlohmann/json.hpp>

#include "help/first_run.h"
#include "store/settings.h"

namespace quenbar::first_run {
namespace {

// Finds the type by comparing with what writer_type_value would write, so the keys are spelled in
// one place. A new enumerator must be added to this list or it will read back as unset.
std::optional<WriterType> stored_writer_type(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    for (WriterType type : {WriterType::professional, WriterType::aspiring, WriterType::hobbyist, WriterType::student,
                            WriterType::other})
        if (*value == writer_type_value(type)) return type;
    return std::nullopt;
}

std::optional<WritingProcess> stored_process(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    for (WritingProcess process : {WritingProcess::pantser, WritingProcess::planner, WritingProcess::both})
        if (*value == writing_process_value(process)) return process;
    return std::nullopt;
}

// Anything but an array of known keys reads as no supports.
std::vector<SupportWanted> stored_supports(const std::optional<std::string>& value) {
    if (!value) return {};
    // The last argument turns parse exceptions off; broken JSON then yields a discarded value,
    // which the array check below rejects.
    const nlohmann::json parsed = nlohmann::json::parse(*value, nullptr, false);
    if (!parsed.is_array()) return {};
    std::vector<SupportWanted> supports;
    for (const auto& element : parsed) {
        if (!element.is_string()) return {};
        const std::string key = element.get<std::string>();
        // Must come before support_from_key, which throws on unknown text. One bad element empties
        // the whole result: ["draft","other"] gives no supports, not just draft.
        if (key != "improve" && key != "draft" && key != "organize" && key != "analyze") return {};
        supports.push_back(support_from_key(key));
    }
    return supports;
}

// An unset answer removes the key, so clearing an answer really clears it and leaves no old value
// behind.
void store_or_delete(store::Connection& connection, const std::string& key, const std::optional<std::string>& value) {
    if (value)
        store::set_setting(connection, key, *value);
    else
        store::delete_setting(connection, key);
}

WritingProfile read_profile(store::Connection& connection) {
    WritingProfile profile;
    profile.writerType = stored_writer_type(store::get_setting(connection, "profile.writer_type"));
    profile.process = stored_process(store::get_setting(connection, "profile.process"));
    profile.supports = stored_supports(store::get_setting(connection, "profile.supports"));
    const auto goal = store::get_setting(connection, "writing.daily_goal");
    // Falls back to 1000 both when no goal is stored and when the text cannot be parsed.
    profile.dailyGoal = goal ? parse_daily_goal(*goal).value_or(1000) : 1000;
    profile.rows = summary_rows(profile.writerType, profile.process, profile.supports, profile.dailyGoal);
    return profile;
}

}  // namespace

void store_profile_settings(store::Connection& connection, std::optional<WriterType> writer_type,
                            std::optional<WritingProcess> process, const std::vector<SupportWanted>& supports,
                            std::optional<uint32_t> daily_goal) {
    store_or_delete(connection, "profile.writer_type",
                    writer_type ? std::optional(writer_type_value(*writer_type)) : std::nullopt);
    store_or_delete(connection, "profile.process",
                    process ? std::optional(writing_process_value(*process)) : std::nullopt);
    // Starts as an explicit array so that no supports are stored as "[]"; a default-constructed
    // JSON value would be written as "null".
    nlohmann::json keys = nlohmann::json::array();
    for (SupportWanted support : supports) keys.push_back(support_value(support));
    store::set_setting(connection, "profile.supports", keys.dump());
    if (daily_goal && *daily_goal != 0) store::set_setting(connection, "writing.daily_goal", std::to_string(*daily_goal));
}

WritingProfile writing_profile(store::Library& library) {
    auto lock = library.lock();
    return read_profile(lock.connection());
}

// Replaces the type, process and supports, so an empty argument clears the stored answer. A daily
// goal of 0 is the exception: it leaves the old goal, which then appears in the returned profile.
WritingProfile update_writing_profile(store::Library& library, std::optional<WriterType> writer_type,
                                      std::optional<WritingProcess> process,
                                      const std::vector<SupportWanted>& supports, uint32_t daily_goal) {
    {
        auto lock = library.lock();
        store::Transaction transaction(lock.connection(), store::Transaction::Kind::Immediate);
        store_profile_settings(lock.connection(), writer_type, process, supports, daily_goal);
        transaction.commit();
    }
    // Reads back after the block has released the lock, since writing_profile takes it itself.
    return writing_profile(library);
}

}  // namespace quenbar::first_run
