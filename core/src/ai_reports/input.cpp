/*
 * Tallies chapters read, words sent and summaries in one pass over the chapters, then joins the
 * figures into one line with optional closing notes.
 */
#include "ai_reports/input.h"

#include "localization.h"

namespace quenbar::ai_reports {

std::string coverage_line(const std::vector<ReportChapterInput>& chapters, uint64_t book_words, bool localized) {
    const auto in_language = [localized](const char* english) {
        return localized ? localization::text(english) : std::string(english);
    };
    uint64_t read = 0;
    uint64_t summaries = 0;
    uint64_t sample = 0;
    bool partial = false;
    for (const ReportChapterInput& chapter : chapters) {
        const bool summary = chapter.source == "Summary";
        if (chapter.words > 0) ++read;
        if (summary) {
            ++read;
            ++summaries;
        }
        sample += chapter.words;
        // Empty chapters do not make the input partial, but a summary does, so a line that says
        // "via summary" also says "Partial input".
        if (chapter.source != "Empty" && chapter.source != "Full text") partial = true;
    }
    // An empty chapter list ends here too, before any figures are written.
    if (read == 0) return in_language("Book details only. No chapter prose supplied.");

    const std::string read_text = std::to_string(read);
    const std::string count_text = std::to_string(chapters.size());
    const std::string sample_text = std::to_string(sample);
    const std::string total_text = std::to_string(book_words);
    // One full-text chapter of 500 words and one empty chapter in a book of 900 words give "1 of 2
    // chapters · about 500 of 900 manuscript words" in either branch, before translation.
    std::string line =
        localized ? localization::format("{read} of {count} chapters · about {sample} of {total} manuscript words",
                                         {{"read", read_text}, {"count", count_text}, {"sample", sample_text},
                                          {"total", total_text}})
                  : read_text + " of " + count_text + " chapters · about " + sample_text + " of " + total_text +
                        " manuscript words";
    if (summaries > 0) line += " · " + std::to_string(summaries) + " " + in_language("via summary");
    if (partial) line += " · " + in_language("Partial input");
    return line;
}

}  // namespace quenbar::ai_reports
