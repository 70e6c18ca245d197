/*
 * Cuts the embedded novel into titled chapters and stores them as a sample project. split_chapters
 * gathers lines into paragraphs and paragraphs into chapters; a blank line closes a paragraph, a
 * heading or the end marker closes the chapter too. chapters() keeps the result for the process,
 * and add_sample_book inserts it in one transaction unless the library already holds a sample
 * book.
 */
#include "transfer/sample.h"

#include <array>
#include <numeric>

#include "text/editor_text.h"
#include "sample_text.h"
#include "store/ids.h"
#include "shared/text_helpers.h"

namespace quenbar::sample {
namespace {

constexpr std::array<const char*, 14> chapter_titles = {
    "Mr. Sherlock Holmes",
    "The Science of Deduction",
    "The Lauriston Gardens Mystery",
    "What John Rance Had to Tell",
    "Our Advertisement Brings a Visitor",
    "Tobias Gregson Shows What He Can Do",
    "Light in the Darkness",
    "On the Great Alkali Plain",
    "The Flower of Utah",
    "John Ferrier Talks with the Prophet",
    "A Flight for Life",
    "The Avenging Angels",
    "A Continuation of the Reminiscences of John Watson, M.D.",
    "The Conclusion",
};

constexpr const char* book_title = "A Study in Scarlet";
constexpr const char* book_description =
    "Public-domain Sherlock Holmes (Project Gutenberg #244). Edit or delete this project any time.";
// Compared as a prefix, so the line may go on after these words.
constexpr std::string_view end_marker = "*** END OF THE PROJECT GUTENBERG";

bool is_chapter_heading(std::string_view line) { return line.starts_with("CHAPTER ") && line.ends_with("."); }

}  // namespace

void close_paragraph(std::vector<std::string>& lines, std::vector<blocks::StyledBlock>& paragraphs) {
    if (lines.empty()) return;
    std::string joined;
    // Lines are joined before emphasis is read, so a pair of underscores may span a line break.
    for (const auto& line : lines) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    blocks::StyledBlock paragraph;
    paragraph.runs = blocks::merge_runs(editor_text::read_emphasis(joined, true));
    paragraphs.push_back(std::move(paragraph));
    lines.clear();
}

void close_chapter(std::vector<blocks::StyledBlock>& paragraphs, std::vector<store::NewChapter>& chapters) {
    store::NewChapter chapter;
    // The title follows from the number of chapters already closed, not from the text, so the
    // title list must keep the novel's order. A fifteenth chapter makes at() throw
    // std::out_of_range.
    chapter.title = chapter_titles.at(chapters.size());
    chapter.content_html = blocks::to_html(paragraphs);
    chapter.word_count = editor_text::count_words(paragraphs);
    chapters.push_back(std::move(chapter));
    paragraphs.clear();
}

std::vector<store::NewChapter> split_chapters(std::string_view text) {
    std::vector<store::NewChapter> chapters;
    std::vector<blocks::StyledBlock> paragraphs;
    std::vector<std::string> lines;
    bool started = false, chapter_open = false, skip_title = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a last newline, end is npos and end + 1 would wrap to 0, removing nothing and
        // looping forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Headings are compared exactly, before any trimming, so the "\r" of a CRLF line end must
        // go first.
        if (line.ends_with('\r')) line.remove_suffix(1);

        if (!started) {
            // Everything up to and including the first line that is exactly "PART I." is passed
            // over; a text without that line gives no chapters.
            started = line == "PART I.";
            continue;
        }
        if (line.starts_with(end_marker)) break;
        if (line == "PART I." || line == "PART II." || is_chapter_heading(line)) {
            // The paragraph closes before the chapter, so that its lines land in the chapter they
            // belong to.
            close_paragraph(lines, paragraphs);
            if (chapter_open) close_chapter(paragraphs, chapters);
            // A part heading opens no chapter: what stands under it opens the next one.
            chapter_open = skip_title = is_chapter_heading(line);
            continue;
        }
        const std::string_view trimmed = text_helpers::trim_white_space(line);
        if (trimmed.empty()) {
            close_paragraph(lines, paragraphs);
        } else if (skip_title) {
            // The first non-empty line under a chapter heading is dropped as its title, since
            // chapter_titles supplies that.
            skip_title = false;
        } else {
            lines.emplace_back(trimmed);
        }
    }
    // Reached by the end marker and by the plain end of the text alike, so the last chapter is
    // closed either way.
    close_paragraph(lines, paragraphs);
    if (chapter_open) close_chapter(paragraphs, chapters);
    return chapters;
}

const std::vector<store::NewChapter>& chapters() {
    // A local static is built once even when several threads call at the same time, and the
    // returned reference stays valid.
    static const std::vector<store::NewChapter> built = split_chapters(embedded::sample_novel());
    return built;
}

SampleOutcome add_sample_book(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // An immediate transaction takes the write lock before the query, so no other connection can
    // add a sample book between the check and the insert.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const auto existing = store::read_one(connection, "SELECT id FROM project WHERE is_sample=1 ORDER BY created_at,id LIMIT 1",
                                          {}, store::text_column);
    if (existing) {
        auto book = store::project_summary(connection, *existing);
        transaction.rollback();
        return {std::move(book), false};
    }
    const auto& sample_chapters = chapters();
    // The 64-bit zero sets the type in which accumulate sums.
    const uint64_t words = std::accumulate(sample_chapters.begin(), sample_chapters.end(), uint64_t(0),
                                           [](uint64_t sum, const auto& chapter) { return sum + chapter.word_count; });
    store::NewProject project;
    project.title = book_title;
    project.manuscript_language = "en";
    project.target_word_count = words;
    project.description = book_description;
    project.genre = "Mystery";
    project.is_sample = true;
    const std::string book_id = store::insert_project(connection, project, sample_chapters, store::now_ms());
    // Counted from 0, position 7 is the eighth title, "On the Great Alkali Plain".
    store::execute(connection, "UPDATE chapter SET act=2 WHERE project_id=?1 AND position>=7", {book_id});
    // Read after the update and before the commit, so the summary reflects the finished book.
    auto book = store::project_summary(connection, book_id);
    transaction.commit();
    return {std::move(book), true};
}

}  // namespace quenbar::sample
