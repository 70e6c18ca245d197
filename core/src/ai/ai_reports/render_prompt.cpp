/*
 * Decides how much of each chapter a report sends and produces the values its templates are filled
 * with. The placeholders named in the entry's prompt and system text choose between three ways of
 * cutting: fixed opening and closing pieces, stored summaries, or samples. One loop over the
 * loaded chapters makes each cut, records it in source.input, adds it to the revision digest and
 * keeps it as an excerpt; the values are assembled afterwards from the collected lines. The source
 * is changed on the way: the chapters' HTML is replaced by plain text, and revision and summary
 * are overwritten.
 */
#include "ai/ai_reports/render_prompt.h"

#include <algorithm>

#include "ai/ai_reports/digest.h"
#include "ai/ai_reports/excerpt.h"
#include "text/document.h"
#include "localization/localization.h"
#include "shared/text_helpers.h"

namespace quenbar::ai_reports::input {
namespace {

constexpr const char* default_line = "Chapter {{number}} ({{id}}): {{title}} · {{words}} words\n{{understanding}}";

// Returns a shared null for a missing key or a non-object, so calls can be chained without checks:
// a missing "chapters" simply yields the default line and separator.
const safe_json::Value& member(const safe_json::Value& object, const char* key) {
    static const safe_json::Value none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

std::string text_member(const safe_json::Value& object, const char* key, std::string fallback) {
    const auto& value = member(object, key);
    return value.is_string() ? value.get<std::string>() : fallback;
}

// Walks the text twice, first to count characters and then to skip the surplus, so the cut never
// falls inside a multi-byte character. With 5 characters and n = 3 it skips 2; a text of n or
// fewer comes back whole.
std::string last_chars(std::string_view text, std::size_t n) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        text_helpers::next_char(text, pos);
        ++count;
    }
    if (count <= n) return std::string(text);
    std::size_t skip = count - n;
    pos = 0;
    while (skip-- > 0) text_helpers::next_char(text, pos);
    return std::string(text.substr(pos));
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

RenderedPrompt render_prompt(ReportSource& source, const safe_json::Value& entry) {
    const std::string prompt = text_member(entry, "prompt", "");
    const std::string system = text_member(entry, "system", "");
    // Only the plain templates are searched. A placeholder that occurs just in guidedSystem or
    // guidedPassage does not influence the way chapters are cut.
    const auto mentions = [&](std::string_view name) {
        return prompt.find(name) != std::string::npos || system.find(name) != std::string::npos;
    };
    const bool positional = mentions("{{firstText}}");
    const bool second = mentions("{{secondChapter}}");
    const bool last = mentions("{{lastText}}");
    const bool synopsis_mode = mentions("{{synopsis}}");
    const bool cached_index = member(entry, "cachedIndex").is_boolean() && member(entry, "cachedIndex").get<bool>();
    // Synopsis mode is included so that a chapter without a summary falls through to sampling.
    const bool sample_mode = mentions("{{chapterSnippets}}") || mentions("{{evidence}}") || synopsis_mode || cached_index;
    const safe_json::Value& chapters_rules = member(entry, "chapters");
    const std::string line_template = text_member(chapters_rules, "line", default_line);
    const std::string separator = text_member(chapters_rules, "separator", "\n\n");
    const safe_json::Value& sample = member(entry, "sample");

    // At least 1, so that a book without loaded chapters does not divide by zero.
    const std::size_t n = std::max<std::size_t>(source.chapters.size(), 1);
    // A budget of 20000 is shared evenly, then capped per chapter. Two chapters get 10000 each,
    // capped to 9000 for an excerpt (6000 opening, 3000 closing) and 1000 for a summary. With 32
    // chapters the share is 625 for both, split into 416 and 209; the closing takes the remainder,
    // so the parts add up exactly.
    const uint64_t per_chapter = 20000 / n;
    const uint64_t summary_max = std::min<uint64_t>(per_chapter, 1000);
    const uint64_t excerpt_max = std::min<uint64_t>(per_chapter, 9000);
    const uint64_t default_opening = 2 * excerpt_max / 3;
    const uint64_t default_closing = excerpt_max - default_opening;

    RenderedPrompt out;
    std::vector<std::string> word_lines, chapter_lines, evidence_blocks, ids;
    Sha256 revision;
    // Starts from the loader's revision and adds each cut below, so the final digest also changes
    // when the same chapters are cut differently.
    revision.add(source.input.revision);
    for (std::size_t k = 0; k < source.chapters.size(); ++k) {
        SampledChapter& chapter = source.chapters[k];
        // The plain text stays in the chapter because firstText, secondChapter and lastText are
        // taken from it after the loop; the markup is no longer needed and is released.
        chapter.text = document::plain_text(document::from_html(chapter.html));
        chapter.html.clear();

        Excerpt cut;
        if (positional) {
            // The first chapter gives an opening and the last one a closing, so a single chapter
            // gives both. In a two-chapter book whose templates name both placeholders, the second
            // gives 500 from its start and 1400 from its end. Chapters in between are recorded as
            // skipped.
            const uint64_t opening = k == 0 ? 1400 : (k == 1 && second ? 500 : 0);
            const uint64_t closing = k + 1 == source.chapters.size() && last ? 1400 : 0;
            cut = opening == 0 && closing == 0 ? excerpt_record("", QB_TEXT("Skipped"))
                                               : excerpt(chapter.text, opening, closing, 2810);
        } else if (synopsis_mode && !text_helpers::trim_white_space(chapter.summary).empty()) {
            // The word count is 0 because a summary contains no words of the manuscript itself.
            cut = Excerpt{truncate_chars(chapter.summary, summary_max), QB_TEXT("Summary"), 0};
        } else if (sample_mode) {
            cut = sample_excerpt(chapter.text, sample, default_opening, default_closing, excerpt_max);
        } else {
            cut = excerpt_record("", QB_TEXT("Skipped"));
        }

        // Chapters are matched by number, not by position. One that was not loaded has no match
        // and keeps the record it came with.
        for (ReportChapterInput& recorded : source.input.chapters) {
            if (recorded.number != chapter.number) continue;
            // The index k is also the position in out.excerpts, because the loop pushes one
            // excerpt per chapter, even an empty one. An empty cut gets no index.
            recorded.excerptIndex = cut.text.empty() ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(k));
            recorded.source = cut.source;
            // Capped so that a chapter can't be recorded as sending more words than it has.
            recorded.words = std::min(cut.words, chapter.words);
            break;
        }

        const std::string number = std::to_string(chapter.number);
        const std::string words = std::to_string(chapter.words);
        const std::string heading = "Chapter " + number + " — " + chapter.title;
        evidence_blocks.push_back(heading + "\n" + cut.text);
        word_lines.push_back(heading + ": " + words + " words");
        chapter_lines.push_back(fill_placeholders(line_template, {{"number", number},
                                                                  {"id", chapter.id},
                                                                  {"title", chapter.title},
                                                                  {"words", words},
                                                                  {"understanding", cut.text},
                                                                  {"understandingOrEmpty", cut.text}}));
        ids.push_back(chapter.id);
        revision.add_item(cut.text);
        // Moves the cut's text away, so this must stay the last use of `cut` in the loop.
        out.excerpts.push_back(ReportChapterExcerpt{chapter.id, chapter.title, std::move(cut.text)});
    }
    source.input.revision = to_hex(revision.finish());
    // Runs after the loop because the line is made from the sources and word counts recorded
    // there.
    source.input.summary = coverage_line(source.input.chapters, source.totalWords, false);

    const std::string genre = source.summary.genre && !source.summary.genre->empty() ? *source.summary.genre
                                                                                     : std::string("unspecified");
    const std::string total = std::to_string(source.totalWords);
    const std::string word_text = joined(word_lines, "\n");
    const std::string snippets = joined(chapter_lines, separator);
    PlaceholderMap& v = out.values;
    v["title"] = source.summary.title;
    v["genre"] = v["genreOrCategory"] = v["genreList"] = genre;
    // Dumped as a JSON string, with quotes and escapes, so a genre containing a quotation mark
    // still fits into JSON within a template.
    v["genreJson"] = safe_json::Value(genre).dump();
    v["chapterCount"] = std::to_string(source.chapterCount);
    v["totalWords"] = v["formattedTotalWords"] = total;
    // Counts 250 words to a page and rounds up: 500 words make 2 pages, 501 make 3.
    v["pages"] = std::to_string((source.totalWords + 249) / 250);
    v["chapterWords"] = v["formattedChapterWords"] = word_text;
    // Whole-number division drops the fraction, and the lower bound of 1 guards against a chapter
    // count of zero.
    v["averageWords"] = std::to_string(source.totalWords / std::max<uint64_t>(source.chapterCount, 1));
    v["chapterIds"] = joined(ids, ", ");
    // Counted over the rendered lines, so whatever the line template adds, such as title and
    // number, is included.
    v["sampledWords"] = std::to_string(text_helpers::space_separated_words(snippets));
    v["coverage"] = source.input.summary;
    v["chapterSnippets"] = v["evidence"] = snippets;
    // Built from the heading blocks, whereas "evidence" above takes the lines made from the
    // entry's own template.
    v["synopsis"] = joined(evidence_blocks, "\n\n");
    v["knownCastLine"] = v["knownCharactersLine"] = v["pitchCharacters"] = source.knownCharacters;
    v["bible"] = source.bible;
    // Sets these keys even for a book without chapters; secondChapter also stays empty when there
    // is only one.
    v["firstText"] = v["firstTitle"] = v["firstWords"] = v["secondChapter"] = v["lastText"] = v["lastTitle"] = "";
    if (!source.chapters.empty()) {
        const SampledChapter& first = source.chapters.front();
        const SampledChapter& final = source.chapters.back();
        v["firstText"] = truncate_chars(first.text, 1400);
        v["firstTitle"] = first.title;
        v["firstWords"] = std::to_string(first.words);
        if (source.chapters.size() >= 2)
            v["secondChapter"] = source.chapters[1].title + "\n" + truncate_chars(source.chapters[1].text, 500);
        v["lastText"] = last_chars(final.text, 1400);
        v["lastTitle"] = final.title;
    }
    return out;
}

}  // namespace quenbar::ai_reports::input
