/*
 * Finds the single place where a quote stands in the chapters and returns it as a source with its
 * block and UTF-16 span. A blank quote, one not found or one found twice gives nothing.
 */
#include "ai/writing_ai/locate_quote.h"

#include "ai/ai_reports/chapter_ref.h"
#include "shared/text_helpers.h"

namespace quenbar::writing_ai {

std::optional<StorySource> locate_quote(const std::vector<bible::ChapterText>& chapters, const std::string& reference,
                                        const std::string& quote) {
    if (text_helpers::trim_white_space(quote).empty()) return std::nullopt;
    const std::string ref(text_helpers::trim_white_space(reference));
    std::vector<std::size_t> searched;
    for (std::size_t i = 0; i < chapters.size(); ++i)
        if (ai_reports::matches_chapter_ref(ref, i, chapters[i].title)) searched.push_back(i);
    // A reference that fits no chapter widens the search to all of them. One that does fit is
    // final, even if the quote stands elsewhere.
    if (searched.empty())
        for (std::size_t i = 0; i < chapters.size(); ++i) searched.push_back(i);

    std::optional<StorySource> found;
    for (const std::size_t i : searched) {
        const bible::ChapterText& chapter = chapters[i];
        for (std::size_t block = 0; block < chapter.paragraphs.size(); ++block) {
            const std::string& text = chapter.paragraphs[block];
            for (std::size_t at = text.find(quote); at != std::string::npos; at = text.find(quote, at + quote.size())) {
                // A second match in any searched chapter makes the place ambiguous, so the first
                // is discarded too.
                if (found) return std::nullopt;
                const uint32_t start = text_helpers::utf16_length(std::string_view(text).substr(0, at));
                found = StorySource{chapter.id, chapter.title, quote,
                                    TextSpan{static_cast<uint32_t>(block), start, start + text_helpers::utf16_length(quote)}};
            }
        }
    }
    return found;
}

}  // namespace quenbar::writing_ai
