/*
 * Reads and edits the research links kept as a JSON array on a chapter. Both edits follow one
 * path: take the lock, open a transaction, parse the stored array, change it in memory, write it
 * back whole and commit. The links returned are built from that same array, not from a second
 * read. Elements that cannot be shown as links are left out of the result but stay in the stored
 * array.
 */
#include "library/research_links.h"

#include <ctime>

#include "localization/localization.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text_helpers.h"
#include "shared/url.h"

namespace quenbar::store {
namespace {

// A missing member and one that is not a text both read as empty, so an incomplete element still
// gives a link.
std::string string_member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The address without its web scheme, cut before the first "/": the host and port.
std::string host_part(const std::string& url) {
    std::string_view rest = url;
    for (std::string_view scheme : {"https://", "http://"})
        if (rest.starts_with(scheme)) {
            rest.remove_prefix(scheme.size());
            break;
        }
    return std::string(rest.substr(0, rest.find('/')));
}

// The stored array; anything else stored reads as an empty one.
nlohmann::json stored_array(Connection& connection, const std::string& chapter_id) {
    auto array = nlohmann::json::parse(chapter_research_links(connection, chapter_id), nullptr, false);
    return array.is_array() ? array : nlohmann::json::array();
}

std::vector<ResearchLink> links_of(const nlohmann::json& array) {
    std::vector<ResearchLink> links;
    for (const auto& element : array)
        if (auto link = research_link(element)) links.push_back(std::move(*link));
    return links;
}

// "2024-03-07T09:05:01.042Z"
std::string utc_timestamp(int64_t ms) {
    // The milliseconds are split into whole seconds and a remainder: 1042 becomes second 1 and the
    // fraction ".042".
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

void store_array(Connection& connection, const std::string& chapter_id, const nlohmann::json& array) {
    set_chapter_field(connection, chapter_id, ChapterField::research_links, array.dump());
}

}  // namespace

std::optional<ResearchLink> research_link(const nlohmann::json& element) {
    if (!element.is_object()) return std::nullopt;
    ResearchLink link;
    link.id = string_member(element, "id");
    link.url = string_member(element, "url");
    link.note = string_member(element, "note");
    link.addedAt = string_member(element, "addedAt");
    // The note wins as label; without one, the host stands in for it.
    link.label = link.note.empty() ? host_part(link.url) : link.note;
    // With both present the note is the label, so the address is what is left to show.
    if (!link.note.empty() && !link.url.empty()) link.detail = link.url;
    return link;
}

std::vector<ResearchLink> read_research_links(const std::string& stored) {
    const auto array = nlohmann::json::parse(stored, nullptr, false);
    return array.is_array() ? links_of(array) : std::vector<ResearchLink>();
}

std::optional<std::string> accepted_address(const std::string& trimmed_url) {
    const std::string candidate =
        trimmed_url.size() > 3 && trimmed_url.starts_with("http") ? trimmed_url : "https://" + trimmed_url;
    if (!url::parse(candidate)) return std::nullopt;
    return candidate;
}

std::vector<ResearchLink> add_research_link(Library& library, const std::string& chapter_id, const std::string& url,
                                            const std::string& note) {
    const std::string address(text_helpers::trim_white_space(url));
    const std::string text(text_helpers::trim_white_space(note));
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The whole array is rewritten, so the transaction has to span the read as well, or a link
    // added by another connection in between could be lost.
    Transaction transaction(connection, Transaction::Kind::Immediate);
    auto array = stored_array(connection, chapter_id);
    std::string stored_url;
    if (!address.empty()) {
        auto accepted = accepted_address(address);
        if (!accepted) throw CoreError::refused(localization::translate("Enter a valid URL or leave blank"));
        stored_url = std::move(*accepted);
    } else if (text.empty()) {
        // With neither address nor note there is nothing to add; the current links are returned
        // and nothing is written.
        return links_of(array);
    }
    // A link made from a note alone is stored with an empty address.
    array.push_back({{"id", new_id()}, {"url", stored_url}, {"note", text}, {"addedAt", utc_timestamp(now_ms())}});
    store_array(connection, chapter_id, array);
    transaction.commit();
    return links_of(array);
}

std::vector<ResearchLink> remove_research_link(Library& library, const std::string& chapter_id,
                                               const std::string& link_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    Transaction transaction(connection, Transaction::Kind::Immediate);
    auto array = stored_array(connection, chapter_id);
    nlohmann::json kept = nlohmann::json::array();
    for (auto& element : array) {
        // The type checks come before the read, because get<std::string>() throws on other types.
        // Elements without a text id never match and are kept.
        const bool match = element.is_object() && element.contains("id") && element["id"].is_string() &&
                           element["id"].get<std::string>() == link_id;
        if (!match) kept.push_back(std::move(element));
    }
    // Moving elements out leaves array's size unchanged, so equal sizes mean that nothing matched
    // and no write is needed. From here on only kept holds the contents; the elements moved out of
    // array are null.
    if (kept.size() == array.size()) return links_of(kept);
    store_array(connection, chapter_id, kept);
    transaction.commit();
    return links_of(kept);
}

}  // namespace quenbar::store
