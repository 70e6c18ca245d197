/*
 * Searches one book's chapters, chapter notes, outline cards and story-bible entries for a literal
 * query and returns ranked, grouped hits with excerpts. search_project holds the library lock,
 * builds one Matcher, applies the filters and passes each item's texts to HitList::add_hit, which
 * scans them, scores the item and cuts its excerpt. group_hits then sorts the hits, caps them and
 * gathers them by chapter or kind. Matching works on UTF-8 byte offsets, while excerpt budgets,
 * highlights and reveals are measured in UTF-16 units, so offsets must be converted before they
 * leave here.
 */
#include "search/search.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "bible/bible.h"
#include "text/document.h"
#include "text/editor_text.h"
#include "localization/localization.h"
#include "shared/literal_pattern.h"
#include "shared/patterns.h"
#include "search/search_filters.h"
#include "store/queries.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::search {

namespace {

// The cap applies after sorting by score, so the weakest hits are the ones dropped.
constexpr std::size_t max_hits = 200;
constexpr uint32_t units_before = 90;
constexpr uint32_t units_after = 110;
constexpr const char* ellipsis = "…";

// The trimmed query as a literal, case-insensitive pattern, built once per search.
struct Found {
    // Counts every match in the text, while `first` keeps only the earliest, which the excerpt and
    // the reveal need.
    uint64_t count = 0;
    std::optional<patterns::Span> first;
};

// Wraps the pattern so that its failures surface as CoreError::refused with the engine's message,
// whether they arise while building it or while matching.
class Matcher {
public:
    // The try covers the member initialisers; one inside the constructor body could not catch what
    // building pattern_ throws.
    explicit Matcher(std::string_view query) try : pattern_(literal(query)), spans_white_space_(has_white_space(query)) {
    } catch (const std::invalid_argument& error) {
        throw CoreError::refused(error.what());
    }

    std::optional<patterns::Span> first(std::string_view text) const {
        try {
            return pattern_.find_whole(text);
        } catch (const patterns::MatchError& error) {
            throw CoreError::refused(error.what());
        }
    }

    // Every match of one text, counted; the engine checks the text's UTF-8 on the
    // first call at most.
    Found scan(std::string_view text, patterns::Utf utf) const {
        Found found;
        try {
            auto match = pattern_.find_whole(text, 0, utf);
            found.first = match;
            // Each search starts where the last match ended, so matches do not overlap: "ana" is
            // counted once in "banana". The first call has dealt with the text's UTF-8 by then, so
            // later calls pass `checked`.
            for (; match; match = pattern_.find_whole(text, match->end, patterns::Utf::checked)) ++found.count;
        } catch (const patterns::MatchError& error) {
            throw CoreError::refused(error.what());
        }
        return found;
    }

    // Whether the query holds white space, which can match across the collapsed
    // white space of joined texts but not inside any one of them.
    bool spans_white_space() const { return spans_white_space_; }

private:
    static std::string literal(std::string_view query) { return "(?i)" + literal_pattern::of(query); }

    static bool has_white_space(std::string_view query) {
        // The loop header has no increment because next_char moves pos past the character it
        // reads.
        for (std::size_t pos = 0; pos < query.size();)
            if (text_helpers::is_white_space(text_helpers::next_char(query, pos))) return true;
        return false;
    }

    patterns::Pattern pattern_;
    bool spans_white_space_;
};

// Pairs a result with the score used to rank it; group_hits passes on only the inner hit.
struct Hit {
    uint64_t score = 0;
    SearchHit hit;
};

// The text serves as the prefix of the hit's id, as its kind label, and as the group key of a hit
// without a chapter.
struct KindInfo {
    const char* text;
    uint64_t base_score;
};

// The base score favours some kinds but does not fix the order, since the match count is added to
// it: a chapter note with 40 matches scores 130 and passes a manuscript hit with 5, at 125.
KindInfo kind_info(SearchKind kind) {
    switch (kind) {
    case SearchKind::manuscript: return {"manuscript", 120};
    case SearchKind::chapterNote: return {"chapter-note", 90};
    case SearchKind::outline: return {"outline", 75};
    case SearchKind::storyBible: return {"story-bible", 60};
    }
    return {"manuscript", 120};
}

const char* type_label(EntryType type) {
    switch (type) {
    case EntryType::character: return "Character";
    case EntryType::location: return "Location";
    case EntryType::worldRule: return "World rule";
    case EntryType::plotThread: return "Plot thread";
    case EntryType::item: return "Item";
    }
    return "Item";
}

// Counts characters rather than bytes, so a single "é" is 1 although it takes two bytes.
std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) text_helpers::next_char(text, pos);
    return count;
}

// A lead byte of the form 11110xxx starts a four-byte character, which lies above U+FFFF and needs
// a surrogate pair in UTF-16. The position must be that of a lead byte.
uint32_t units_of_char_at(std::string_view text, std::size_t pos) {
    return (static_cast<unsigned char>(text[pos]) & 0xF8) == 0xF0 ? 2 : 1;
}

// Whole characters before `end` worth at most `budget` UTF-16 units; gives their start.
std::size_t walk_back(std::string_view text, std::size_t end, uint32_t budget) {
    uint32_t used = 0;
    while (end > 0) {
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a cut never falls
        // inside a character.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const uint32_t units = units_of_char_at(text, start);
        // A character that does not fit is left out whole: with one unit left, an emoji worth two
        // ends the walk.
        if (used + units > budget) break;
        used += units;
        end = start;
    }
    return end;
}

// Whole characters from `start` worth at most `budget` UTF-16 units; gives their end.
std::size_t walk_forward(std::string_view text, std::size_t start, uint32_t budget) {
    uint32_t used = 0;
    while (start < text.size()) {
        const uint32_t units = units_of_char_at(text, start);
        if (used + units > budget) break;
        used += units;
        std::size_t next = start;
        text_helpers::next_char(text, next);
        start = next;
    }
    return start;
}

// Converts a byte span to UTF-16 positions. In "é cat" the match "cat" is bytes 3 to 6, but "é" is
// one unit, so the range is 2 to 5.
TextRange utf16_range(std::string_view text, patterns::Span span) {
    const uint32_t start = text_helpers::utf16_length(text.substr(0, span.start));
    return TextRange{start, start + text_helpers::utf16_length(text.substr(span.start, span.end - span.start))};
}

// The ellipsis is added only on a side where text was really left out; a range covering the whole
// line comes back unmarked.
std::string cut_excerpt(const std::string& line, std::size_t from, std::size_t to) {
    std::string excerpt;
    if (from > 0) excerpt += ellipsis;
    excerpt.append(line, from, to - from);
    if (to < line.size()) excerpt += ellipsis;
    return excerpt;
}

// One line around the first match of the texts joined: up to 90 units before it and
// 110 after, marked with "…" where it was cut.
std::string joined_excerpt(const Matcher& matcher, const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += texts[i];
    }
    // The match is looked up again after collapsing, because offsets into the separate texts do
    // not hold in this line.
    const std::string line = editor_text::collapse_whitespace(joined);
    std::size_t from = 0;
    std::size_t to = 0;
    if (const auto match = matcher.first(line)) {
        from = walk_back(line, match->start, units_before);
        to = walk_forward(line, match->end, units_after);
    } else {
        // When the collapsed line holds no match, the excerpt is simply the start of the line.
        to = walk_forward(line, 0, units_after);
    }
    return cut_excerpt(line, from, to);
}

// The characters of the texts joined by spaces with their white space collapsed, read
// one way from a place in one text: a run of white space reads as one space, and none
// at the two ends of the whole.
class CollapsedReader {
public:
    CollapsedReader(const std::vector<std::string>& texts, std::size_t text, std::size_t pos, bool forward)
        : texts_(texts), text_(text), pos_(pos), forward_(forward) {}

    // Adds the next character to `out` when it fits in what is left of `budget`;
    // false at the end of the whole or at the first character that does not fit, and
    // then `more` tells which.
    bool take(uint32_t& budget, std::vector<std::string_view>& out, bool& more) {
        // White space and text joints are consumed without output and only remembered in space_.
        // The loop therefore goes round until it can emit a character, must stop for lack of
        // budget, or reaches the end.
        while (true) {
            const auto next = peek();
            if (!next) {
                // White space still pending here is dropped, which trims the ends of the whole.
                // The end also counts as not cut, so no ellipsis is due.
                more = false;
                return false;
            }
            const std::string_view bytes = *next;
            // The empty view has to be tested first, since there is no character in it to decode.
            if (bytes.empty() || text_helpers::is_white_space(decode(bytes))) {
                space_ = true;
                advance(bytes);
                continue;
            }
            // The pending space is emitted only once a visible character is known to follow. That
            // character is not consumed yet, so the next call peeks at it again.
            if (space_) {
                if (budget < 1) return more = true, false;
                budget -= 1;
                out.push_back(" ");
                space_ = false;
                return true;
            }
            const uint32_t units = (static_cast<unsigned char>(bytes[0]) & 0xF8) == 0xF0 ? 2 : 1;
            // Nothing is consumed or emitted here; `more` tells the caller that visible text was
            // left out.
            if (budget < units) return more = true, false;
            budget -= units;
            out.push_back(bytes);
            advance(bytes);
            return true;
        }
    }

private:
    static char32_t decode(std::string_view bytes) {
        std::size_t pos = 0;
        return text_helpers::next_char(bytes, pos);
    }

    // The bytes of the next character, empty for the space that joins two texts.
    std::optional<std::string_view> peek() const {
        // Looks without moving. Three outcomes must stay distinct: a character's bytes, an empty
        // view for the joint between two texts, and nullopt for the end of the whole.
        const std::string& text = texts_[text_];
        if (forward_) {
            if (pos_ < text.size()) {
                std::size_t end = pos_;
                text_helpers::next_char(text, end);
                return std::string_view(text).substr(pos_, end - pos_);
            }
            if (text_ + 1 < texts_.size()) return std::string_view();
            return std::nullopt;
        }
        // Going backward, pos_ is the end of the next character, so its start is found by skipping
        // continuation bytes.
        if (pos_ > 0) {
            std::size_t start = pos_ - 1;
            while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
            return std::string_view(text).substr(start, pos_ - start);
        }
        if (text_ > 0) return std::string_view();
        return std::nullopt;
    }

    // Expects the bytes that the latest peek returned. An empty view moves to the neighbouring
    // text: to its start when reading forward, to its end when reading backward.
    void advance(std::string_view bytes) {
        if (!bytes.empty()) {
            pos_ = forward_ ? pos_ + bytes.size() : pos_ - bytes.size();
        } else if (forward_) {
            ++text_;
            pos_ = 0;
        } else {
            --text_;
            pos_ = texts_[text_].size();
        }
    }

    // Held by reference, and the pieces handed out by `take` point into these strings too, so the
    // texts must outlive both the reader and its output.
    const std::vector<std::string>& texts_;
    std::size_t text_;
    std::size_t pos_;
    bool forward_;
    // Set while white space or a joint has been passed but its single space has not yet been
    // written.
    bool space_ = false;
};

// The same line as `joined_excerpt`, read only around the first match: a query without
// white space matches inside one text exactly where it matches in the collapsed line.
std::string excerpt_of(const Matcher& matcher, const std::vector<std::string>& texts,
                       const std::vector<Found>& found) {
    std::size_t text = 0;
    while (text < found.size() && !found[text].first) ++text;
    // With white space in the query, an earlier match may straddle two texts, such as "red" ending
    // a title and "door" opening a paragraph. Only the joined line shows it, so the slower way is
    // taken.
    if (matcher.spans_white_space() || text == found.size()) return joined_excerpt(matcher, texts);
    const patterns::Span match = *found[text].first;

    std::vector<std::string_view> before;
    bool cut_before = false;
    CollapsedReader back(texts, text, match.start, false);
    // The body is empty because `take` does the work in the condition: it lowers the budget by
    // reference and returns false when reading must stop.
    for (uint32_t budget = units_before; back.take(budget, before, cut_before);) {
    }
    std::vector<std::string_view> after;
    bool cut_after = false;
    CollapsedReader ahead(texts, text, match.end, true);
    for (uint32_t budget = units_after; ahead.take(budget, after, cut_after);) {
    }

    std::string excerpt;
    if (cut_before) excerpt += ellipsis;
    // These pieces were gathered from the match outward, so they are appended in reverse. Each
    // piece is a whole character, and its bytes keep their order.
    for (auto piece = before.rbegin(); piece != before.rend(); ++piece) excerpt += *piece;
    // The match itself is copied in full and uses none of either budget.
    excerpt.append(texts[text], match.start, match.end - match.start);
    for (const std::string_view piece : after) excerpt += piece;
    if (cut_after) excerpt += ellipsis;
    return excerpt;
}

// Collects the hits of one search. It keeps only a reference to the matcher, which must therefore
// outlive it.
class HitList {
public:
    explicit HitList(const Matcher& matcher) : matcher_(matcher) {}

    // The texts' matches, each text scanned once; `checked` when the store has checked
    // every text's UTF-8 already. A manuscript hit's reveal is the first match among its
    // paragraphs, texts[1] to texts[paragraphs].
    void add_hit(SearchKind kind, const std::string& id, const std::optional<std::string>& chapter_id,
                 const std::string& title, const std::vector<std::string>& texts,
                 patterns::Utf utf = patterns::Utf::check, std::size_t paragraphs = 0) {
        // Runs parallel to `texts`: found[i] belongs to texts[i], which excerpt_of and the reveal
        // loop below rely on.
        std::vector<Found> found;
        found.reserve(texts.size());
        uint64_t total = 0;
        for (const std::string& text : texts) total += found.emplace_back(matcher_.scan(text, utf)).count;
        // An item without a match leaves no hit, so callers may pass empty texts, such as blank
        // notes, without checking.
        if (total == 0) return;
        const KindInfo info = kind_info(kind);
        SearchHit hit;
        // The prefix keeps ids apart when one chapter yields both a manuscript hit and a note hit.
        hit.id = std::string(info.text) + ":" + id;
        hit.kind = kind;
        hit.kindLabel = info.text;
        hit.chapterId = chapter_id;
        hit.title = title;
        hit.excerpt = excerpt_of(matcher_, texts, found);
        // The excerpt has its own offsets, so the match is found afresh in it. If none is found
        // there, the highlight stays unset.
        if (const auto match = matcher_.first(hit.excerpt)) hit.highlight = utf16_range(hit.excerpt, *match);
        hit.matchLabel = "· " + localization::format_digits(total) + (total == 1 ? " match" : " matches");
        for (std::size_t i = 0; i < paragraphs; ++i) {
            // The offset of 1 skips the title in texts[0], while the reveal stores the paragraph
            // index counted from 0. A match only in the title or summary sets no reveal, and
            // neither do kinds that pass 0 paragraphs.
            if (const auto& match = found[1 + i].first) {
                const TextRange range = utf16_range(texts[1 + i], *match);
                hit.reveal = TextSpan{static_cast<uint32_t>(i), range.start, range.end};
                break;
            }
        }
        hits_.push_back({info.base_score + total, std::move(hit)});
    }

    std::vector<Hit>& hits() { return hits_; }

private:
    const Matcher& matcher_;
    std::vector<Hit> hits_;
};

// A string field value, each element of an array, and each value of an object in key
// order; null gives nothing, other values their JSON text.
void value_texts(const nlohmann::json& value, std::vector<std::string>& texts) {
    if (value.is_null()) return;
    if (value.is_string()) {
        texts.push_back(value.get<std::string>());
    } else if (value.is_array() || value.is_object()) {
        // Iterating over an object yields its values, so field names are not searched. The
        // recursion flattens nested data into one list.
        for (const auto& element : value) value_texts(element, texts);
    } else {
        // Numbers and booleans become searchable in their JSON form, such as "42" or "true".
        texts.push_back(value.dump());
    }
}

std::vector<std::string> tags_of(const std::string& stored) {
    // The false argument turns off parse exceptions, so malformed JSON comes back as a discarded
    // value and gives no tags.
    const auto tags = nlohmann::json::parse(stored, nullptr, false);
    if (tags.is_discarded() || !tags.is_array()) return {};
    std::vector<std::string> texts;
    for (const auto& tag : tags) {
        // One element that is not a string voids the whole list: ["sea", 3] gives no tags, not
        // just "sea".
        if (!tag.is_string()) return {};
        texts.push_back(tag.get<std::string>());
    }
    return texts;
}

// A column value that is not of the kind a filter compares never passes it.
std::optional<std::string> text_if_text(const store::Row& row, int column) {
    try {
        return row.text(column);
    } catch (const CoreError&) {
        return std::nullopt;
    }
}

std::optional<uint32_t> u32_if_u32(const store::Row& row, int column) {
    try {
        return row.u32(column);
    } catch (const CoreError&) {
        return std::nullopt;
    }
}

SearchResults short_query_prompt(store::Connection& connection, const std::string& book_id) {
    const auto count = store::read_one(connection, "SELECT COUNT(*) FROM chapter WHERE project_id=?", {book_id},
                                       [](const store::Row& row) { return row.integer(0); });
    SearchResults results;
    results.prompt = "Search across all " + localization::format_digits(uint64_t(count.value_or(0))) + " chapters and planning data";
    return results;
}

std::string replace_hyphens(std::string key) {
    std::replace(key.begin(), key.end(), '-', ' ');
    return key;
}

std::vector<SearchGroup> group_hits(std::vector<Hit>& hits,
                                    const std::unordered_map<std::string, std::string>& chapter_titles) {
    // The stable sort keeps equal scores in the order they were added: chapters by position, then
    // outline cards, then story-bible entries.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
    // Cutting before grouping means that the count labels cover only the hits that are kept.
    if (hits.size() > max_hits) hits.resize(max_hits);
    std::vector<SearchGroup> groups;
    std::unordered_map<std::string, std::size_t> group_index;
    for (Hit& hit : hits) {
        // Hits tied to a chapter share its group whatever their kind, so an outline card can sit
        // beside manuscript hits. The others are grouped by kind.
        const std::string key = hit.hit.chapterId ? *hit.hit.chapterId : hit.hit.kindLabel;
        // Hits arrive best first, so a group is created at its best hit and the groups come out in
        // that order. The map holds positions rather than pointers, because `groups` may
        // reallocate as it grows.
        auto [place, added] = group_index.try_emplace(key, groups.size());
        if (added) {
            const auto title = chapter_titles.find(key);
            // A key that is not a known chapter id becomes the heading itself, so "story-bible"
            // reads "story bible".
            groups.push_back({title != chapter_titles.end() ? title->second : replace_hyphens(key), "", {}});
        }
        groups[place->second].hits.push_back(std::move(hit.hit));
    }
    for (SearchGroup& group : groups) {
        const std::size_t n = group.hits.size();
        group.countLabel = localization::format_digits(n) + (n == 1 ? " result" : " results");
    }
    return groups;
}

}  // namespace

// An empty needle passes any value, which is how a blank filter lets every item through.
bool contains_ignoring_case(std::string_view value, std::string_view needle) {
    if (needle.empty()) return true;
    return text::to_lower(value).find(text::to_lower(needle)) != std::string::npos;
}

SearchResults search_project(store::Library& library, const std::string& book_id, const std::string& query,
                             const SearchFilters& filters, const std::optional<LiveChapter>& live) {
    // Held until the function returns, so all the reads below happen under the same lock.
    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    store::project_summary(connection, book_id);

    const std::string_view trimmed = text_helpers::trim_white_space(query);
    // A query under two characters gets a prompt instead of results, before any filter or text is
    // looked at.
    if (char_count(trimmed) < 2) return short_query_prompt(connection, book_id);
    const Matcher matcher(trimmed);
    HitList list(matcher);

    // Filled only when the thread filter is set. A chapter qualifies through any one linked thread
    // whose title contains the filter text, and the set absorbs repeats.
    std::set<std::string> linked_chapters;
    if (!filters.plotThread.empty()) {
        store::Statement links(connection,
                               "SELECT l.chapter_id,t.title FROM chapter_thread_link l JOIN plot_thread t ON "
                               "t.id=l.thread_id WHERE t.project_id=?");
        links.bind({book_id});
        while (links.step())
            if (contains_ignoring_case(links.text(1), filters.plotThread)) linked_chapters.insert(links.text(0));
    }
    // Shared by chapters and outline cards. An item without a chapter fails as soon as either the
    // chapter or the thread filter is set.
    const auto chapter_passes = [&](const std::optional<std::string>& id) {
        if (filters.chapterId && (!id || *id != *filters.chapterId)) return false;
        if (!filters.plotThread.empty() && (!id || !linked_chapters.contains(*id))) return false;
        return true;
    };

    std::unordered_map<std::string, std::string> chapter_titles;
    {
        store::Statement chapters(connection,
                                  "SELECT id,title,status,act,COALESCE(summary,''),COALESCE(notes,''),content_html "
                                  "FROM chapter WHERE project_id=? ORDER BY position");
        chapters.bind({book_id});
        while (chapters.step()) {
            const std::string id = chapters.text(0);
            const std::string title = chapters.text(1);
            // Recorded before any filter, since an outline card may belong to a chapter that the
            // status or act filter skips, and its group still needs the title.
            chapter_titles.emplace(id, title);
            if (!chapter_passes(id)) continue;
            // An unreadable status is nullopt, which never equals the wanted text, so the chapter
            // is skipped. The act check below works the same way.
            if (filters.status && text_if_text(chapters, 2) != status_text(*filters.status)) continue;
            if (filters.act && u32_if_u32(chapters, 3) != filters.act) continue;

            const std::string summary = chapters.text(4);
            const std::string notes = chapters.text(5);
            // The stored HTML was checked as it was read, and the reader cuts its text only
            // at ASCII bytes and writes entities as whole characters, so its paragraphs
            // need no second check; the live chapter's do.
            const bool is_live = live && live->chapterId == id;
            // For the live chapter only the paragraphs come from the caller's document; its title,
            // summary and notes are still the stored ones.
            const std::vector<std::string> paragraphs =
                is_live ? document::paragraph_texts(live->document.blocks)
                        : document::paragraph_texts(document::from_html(chapters.text(6)).blocks);
            std::vector<std::string> texts;
            texts.reserve(paragraphs.size() + 2);
            // The order is a contract with add_hit: the title first, then the paragraphs, then the
            // summary. Putting anything else before the paragraphs would shift every reveal.
            texts.push_back(title);
            texts.insert(texts.end(), paragraphs.begin(), paragraphs.end());
            texts.push_back(summary);
            list.add_hit(SearchKind::manuscript, id, id, title, texts,
                         is_live ? patterns::Utf::check : patterns::Utf::checked, paragraphs.size());
            // Notes form a hit of their own with a lower base score, so their matches do not add
            // to the manuscript's count.
            list.add_hit(SearchKind::chapterNote, id, id, title, {notes}, patterns::Utf::checked);
        }
    }

    {
        store::Statement cards(connection,
                               "SELECT id,chapter_id,title,COALESCE(summary,''),COALESCE(pov_character,''),"
                               "COALESCE(location,''),tags,COALESCE(story_date,'') FROM outline_card WHERE "
                               "project_id=? ORDER BY position");
        cards.bind({book_id});
        while (cards.step()) {
            const std::optional<std::string> chapter_id = cards.optional_text(1);
            const std::string pov = cards.text(4);
            const std::string date = cards.text(7);
            // Cards are filtered by chapter, thread, point of view and date; the status and act
            // filters are not applied to them.
            if (!chapter_passes(chapter_id) || !contains_ignoring_case(pov, filters.pov) ||
                !contains_ignoring_case(date, filters.date))
                continue;
            const std::string title = cards.text(2);
            // The earliest text with a match is the one the excerpt is built around, so the title
            // comes before the details and the tags come last.
            std::vector<std::string> texts{title, cards.text(3), pov, cards.text(5), date};
            for (std::string& tag : tags_of(cards.text(6))) texts.push_back(std::move(tag));
            list.add_hit(SearchKind::outline, cards.text(0), chapter_id, title, texts);
        }
    }

    for (const bible::StoredEntry& entry : bible::list_entries(connection, book_id)) {
        // The name goes in ahead of the entry's data, so a match in the name decides the excerpt.
        std::vector<std::string> texts{entry.name};
        value_texts(entry.data, texts);
        list.add_hit(SearchKind::storyBible, entry.id, std::nullopt,
                     entry.name + " (" + type_label(entry.type) + ")", texts);
    }

    SearchResults results;
    // This moves the hits out of the list, so it has to come after the last add_hit.
    results.groups = group_hits(list.hits(), chapter_titles);
    if (results.groups.empty()) results.empty = "No matches found.";
    return results;
}

}  // namespace quenbar::search
