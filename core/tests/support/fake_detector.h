#pragma once
// A language detector for tests: English and Spanish by their commonest words, at a
// confidence the test sets, remembering the texts it was asked about.

#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_reports/language.h"

namespace quenbar::testing {

class FakeDetector : public ai_reports::language::Detector {
public:
    std::optional<ai_reports::language::Detection> detect(std::string_view text) const override {
        asked.emplace_back(text);
        if (fixed) return fixed;
        int english = 0, spanish = 0;
        std::istringstream in{std::string(text)};
        for (std::string word; in >> word;) {
            if (word == "the" || word == "and" || word == "is" || word == "of") ++english;
            if (word == "el" || word == "la" || word == "y" || word == "de") ++spanish;
        }
        if (english == spanish) return std::nullopt;
        return ai_reports::language::Detection{english > spanish ? "en" : "es", confidence};
    }

    // Every text gets this answer when set.
    std::optional<ai_reports::language::Detection> fixed;
    double confidence = 0.95;
    mutable std::vector<std::string> asked;
};

}  // namespace quenbar::testing
