// The shipped detector: CLD2 over plain UTF-8 text.

// CLD2's headers use FILE without including its header.
#include <cstdio>

#include <cld2/internal/lang_script.h>
#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <climits>

#include "ai/ai_reports/language.h"

namespace quenbar::ai_reports::language {
namespace {

class Cld2Detector final : public Detector {
public:
    std::optional<Detection> detect(std::string_view text) const override {
        if (text.size() > INT_MAX) text = text.substr(0, INT_MAX);
        CLD2::CLDHints hints{nullptr, nullptr, CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
        CLD2::Language languages[3];
        int percents[3] = {0, 0, 0};
        double scores[3];
        int text_bytes = 0;
        bool reliable = false;
        int valid_prefix = 0;
        // Text that is not UTF-8 gives an unknown language instead of undefined behaviour.
        const CLD2::Language top = CLD2::ExtDetectLanguageSummaryCheckUTF8(
            text.data(), static_cast<int>(text.size()), true, &hints, 0, languages, percents, scores, nullptr,
            &text_bytes, &reliable, &valid_prefix);
        if (top == CLD2::UNKNOWN_LANGUAGE) return std::nullopt;
        return Detection{CLD2::LanguageCode(top), reliable ? percents[0] / 100.0 : 0.0};
    }
};

}  // namespace

const Detector& default_detector() {
    static const Cld2Detector detector;
    return detector;
}

}  // namespace quenbar::ai_reports::language
