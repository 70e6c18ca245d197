// A story-bible scan reply is model output: taking it must accept any bytes, store only
// what reads, and leave the stored suggestions readable after every reply.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/core_error.h"
#include "store/connection.h"
#include "store/library.h"
#include "ai/story_ai_candidates.h"
#include "ai/story_ai_review.h"

namespace {

using namespace quenbar;

constexpr const char* text =
    "Elara walked into Thornwood Forest at dawn. She was twenty-nine years old. \u00d6rn carried the Amulet of Dusk.";

store::Library& library() {
    static std::shared_ptr<store::Library> open = [] {
        char dir[] = "/tmp/bible-scan-fuzz-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        auto created = store::open_library(std::string(dir) + "/library.sqlite");
        auto lock = created->lock();
        store::execute(lock.connection(), "INSERT INTO project (id, title, created_at, updated_at) VALUES ('b', 'T', 1, 1)");
        store::execute(lock.connection(),
                       "INSERT INTO chapter (id, project_id, title, position, content_html, word_count, created_at, "
                       "updated_at) VALUES ('c', 'b', 'One', 0, ?1, 20, 1, 1)",
                       {std::string("<p>") + text + "</p>"});
        return created;
    }();
    return *open;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    try {
        story_ai::apply_scan_result(library(), "b", {"c", "One", text}, reply, std::nullopt);
    } catch (const CoreError&) {
    }
    // Whatever a reply stored reads back, and every pending quote is the chapter's own text.
    std::vector<BibleCandidate> pending;
    try {
        pending = story_ai::scan_suggestions(library(), "b");
    } catch (const CoreError&) {
        __builtin_trap();
    }
    const std::string_view chapter = text;
    for (const auto& candidate : pending) {
        if (candidate.facts.size() > 4 || chapter.find(candidate.evidence) == std::string_view::npos) __builtin_trap();
        for (const auto& fact : candidate.facts)
            if (chapter.find(fact.quote) == std::string_view::npos) __builtin_trap();
    }
    return 0;
}
