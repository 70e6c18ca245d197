// The save of an AI check's reply reads model output: any reply is stored or refused,
// and every finding stored quotes the chapter's own text exactly once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "store/connection.h"
#include "store/library.h"

using namespace quenbar;

namespace {

// The word "was" stands here twice and "Anna was nine" once, so replies can quote both repeated
// and unique text.
const std::string chapter_text = "The bell rang at noon. Anna was nine in the spring; by autumn she was twelve.";

// One library, book and prepared check serve every input in the process, so each run pays only for
// applying its reply.
struct Fixture {
    std::filesystem::path dir;
    std::shared_ptr<store::Library> library;
    std::string book;
    std::string chapter;
    std::string hash;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quenbar-fuzz-XXXXXX").string();
        // mkdtemp writes the final name into the buffer it is given, hence the mutable string.
        dir = ::mkdtemp(pattern.data());
        library = store::open_library((dir / "library.sqlite").string());
        ManuscriptIntake intake;
        intake.title = "Client";
        intake.consent = true;
        intake.aiAllowed = true;
        book = editorial::manuscript::create_project(*library, intake, {{"One", "<p>" + chapter_text + "</p>"}});
        // The preset, scope, 1 and empty string here are passed again to apply_result, along with
        // the hash taken from this check.
        const EditorialAiCheck check = editorial::ai_checks::prepare_check(
            *library, book, Preset::pacing, CheckScope{CheckScope::manuscript{}}, 1, "");
        chapter = check.sources.at(0).id;
        hash = check.inputHash;
    }
    ~Fixture() {
        // Drops the fixture's hold on the library before its directory is deleted.
        library.reset();
        std::filesystem::remove_all(dir);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    std::string reply(reinterpret_cast<const char*>(data), size);
    // Let the fuzzer name the real chapter without knowing its id.
    for (std::size_t at; (at = reply.find("@c")) != std::string::npos;) reply.replace(at, 2, f.chapter);
    try {
        editorial::ai_checks::apply_result(*f.library, f.book, Preset::pacing, CheckScope{CheckScope::manuscript{}}, 1,
                                           "", f.hash, reply);
    } catch (const CoreError& error) {
        // A refusal is a valid outcome; a CoreError of another kind aborts, and other exception
        // types escape uncaught.
        if (error.kind() != CoreError::Kind::Refused) std::abort();
    }
    auto lock = f.library->lock();
    auto& connection = lock.connection();
    for (const auto& finding : editorial::findings::load_findings(connection, f.book))
        for (const auto& evidence : finding.evidence) {
            // For "was", the first find gives 28 and the search from 29 gives 66, so that quote
            // aborts. An empty quote would match at 0, so it is tested separately.
            const auto at = chapter_text.find(evidence.quote);
            if (evidence.quote.empty() || at == std::string::npos ||
                chapter_text.find(evidence.quote, at + 1) != std::string::npos)
                std::abort();
        }
    // The library outlives this input, so its rows are cleared to keep one reply's findings out of
    // the next run's check.
    store::execute(connection, "DELETE FROM editorial_run");
    store::execute(connection, "DELETE FROM editorial_finding");
    return 0;
}
