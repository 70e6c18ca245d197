// In a build made to record texts, every key the program looks up is appended once per
// process to the file QUENBAR_RECORDED_TEXTS names, so a text tool can compare what the
// code really asks for with what it finds in the sources.

#include "localization/localization.h"

#ifdef QUENBAR_RECORD_TEXTS
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#endif

namespace quenbar::localization {

#ifdef QUENBAR_RECORD_TEXTS
void record_text(std::string_view key) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> seen;
    const char* path = std::getenv("QUENBAR_RECORDED_TEXTS");
    if (!path || !*path || key.empty()) return;
    const std::lock_guard<std::mutex> guard(lock);
    if (!seen.emplace(key).second) return;
    // One line per key, line breaks written as "\n" like the key list; a single append per
    // line keeps lines whole when many test processes write at once.
    std::string line;
    for (char c : key) {
        if (c == '\n') line += "\\n";
        else line += c;
    }
    line += '\n';
    if (FILE* file = std::fopen(path, "ae")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}
#else
void record_text(std::string_view) {}
#endif

}  // namespace quenbar::localization
