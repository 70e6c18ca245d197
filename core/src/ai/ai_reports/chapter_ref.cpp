/*
 * Decides whether a chapter reference names a chapter by trying its title, its number and the
 * combined heading in turn.
 */
#include "ai/ai_reports/chapter_ref.h"

namespace quenbar::ai_reports {

namespace {

bool equals_ascii_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so other UTF-8 bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool matches_chapter_ref(const std::string& reference, std::size_t index, const std::string& title) {
    if (equals_ascii_case(reference, title)) return true;
    // Index 2 gives "Chapter 3".
    const std::string numbered = "Chapter " + std::to_string(index + 1);
    if (equals_ascii_case(reference, numbered)) return true;
    return reference == numbered + " \u2014 " + title;
}

}  // namespace quenbar::ai_reports
