// Comments and tracked replacements placed into the XML text of a Word file.
#include <algorithm>
#include <charconv>
#include <set>

#include "editorial/spacing.h"
#include "editorial/word.h"
#include "editorial/word_xml.h"
#include "transfer/export/xml_text.h"

namespace quenbar::editorial::word {
namespace {

using Elements = std::vector<xml::SpanElement>;

constexpr const char* no_match = "A tracked replacement could not be matched uniquely in a plain text run; apply it in Word.";
constexpr const char* complex_run = "A replacement overlaps a complex Word run; apply it in Word.";

bool is_w(const xml::SpanElement& e, std::string_view name) { return e.ns == w_ns && e.name == name; }

std::string w_xmlns() { return " xmlns:w=\"" + std::string(w_ns) + "\""; }

// Gives one more than the largest w:id among the named elements, so ids 3 and 7 give 8. Ids that
// are missing or not a whole 32-bit number are skipped, and 1 is returned if none is left.
uint32_t next_id(const Elements& elements, std::initializer_list<std::string_view> names) {
    uint64_t largest = 0;
    bool any = false;
    for (const auto& e : elements) {
        if (e.ns != w_ns || std::find(names.begin(), names.end(), e.name) == names.end()) continue;
        const std::string* id = e.attribute(w_ns, "id");
        if (id == nullptr) continue;
        std::string_view digits = *id;
        // std::from_chars accepts no leading plus sign, so one is taken off first.
        if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
        uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) continue;
        largest = std::max<uint64_t>(largest, value);
        any = true;
    }
    // The sum is made in 64 bits, so a largest id of UINT32_MAX is capped instead of wrapping to
    // 0.
    return any ? static_cast<uint32_t>(std::min<uint64_t>(largest + 1, UINT32_MAX)) : 1;
}

uint32_t bump(uint32_t id) { return id == UINT32_MAX ? id : id + 1; }

// A parent is stored as the element's index plus one, with 0 for none, so the walk up reads
// elements[parent - 1] and ends at the root.
bool under_deletion(const Elements& elements, std::size_t index) {
    for (uint32_t parent = elements[index].parent; parent != 0; parent = elements[parent - 1].parent)
        if (is_w(elements[parent - 1], "del")) return true;
    return false;
}

// One w:p element: its index in the parsed element list and its normalised text without deleted
// passages.
struct Paragraph {
    std::size_t index;
    std::string text;
};

std::vector<Paragraph> paragraph_index(const Elements& elements) {
    std::vector<Paragraph> paragraphs;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!is_w(elements[i], "p")) continue;
        std::string text;
        // The elements lie in document order and `end` is the index behind the last descendant, so
        // this range covers the paragraph's runs at any depth.
        for (std::size_t j = i + 1; j < elements[i].end; ++j)
            if (is_w(elements[j], "t") && !under_deletion(elements, j)) text += elements[j].text;
        // The joined text is normalised, not each run, since a letter and its combining mark may
        // stand in two runs.
        paragraphs.push_back({i, spacing::nfc(text)});
    }
    return paragraphs;
}

// Builds one run with the given properties, or nothing for empty text, so a match at the edge of a
// run leaves no empty run behind. The namespace is declared on the fragment itself, so it holds
// whatever prefixes the document uses. xml:space="preserve" keeps spaces at the ends, which a
// split in mid-sentence often leaves.
std::string text_run(const std::string& properties, const char* element, const std::string& text) {
    if (text.empty()) return {};
    return "<w:r" + w_xmlns() + ">" + properties + "<" + element + " xml:space=\"preserve\">" + export_::xml_escape(text) + "</" +
           element + "></w:r>";
}

std::string change_attributes(uint32_t id, const std::string& timestamp) {
    return w_xmlns() + " w:id=\"" + std::to_string(id) + "\" w:author=\"Editor\" w:date=\"" + timestamp + "\"";
}

// Replaces `before` in its one plain run by a tracked deletion and insertion;
// returns a refusal's text, or nothing on success.
std::optional<std::string> tracked_replacement(std::string& document, const std::string& before,
                                               const std::string& after, uint32_t& revision,
                                               const std::string& timestamp) {
    // Parsed anew on each call, because comments and earlier replacements have moved the byte
    // positions. The document is changed only after every check has passed, so a refusal leaves it
    // as it was.
    const Elements elements = parse_part(document);
    std::size_t t = elements.size();
    for (std::size_t i = 0; i < elements.size() && t == elements.size(); ++i)
        if (is_w(elements[i], "t") && elements[i].text.find(before) != std::string::npos) t = i;
    if (t == elements.size()) return no_match;
    // A second text element with the same passage makes the place ambiguous, and the edit is
    // refused rather than put at the first one.
    for (std::size_t i = t + 1; i < elements.size(); ++i)
        if (is_w(elements[i], "t") && elements[i].text.find(before) != std::string::npos) return no_match;
    const auto& text = elements[t];
    if (text.parent == 0 || !is_w(elements[text.parent - 1], "r")) return no_match;
    const std::size_t r = text.parent - 1;
    const auto& run = elements[r];
    // The run must be a direct child of the paragraph. Text inside w:ins, including what an
    // earlier call inserted, or inside a hyperlink is therefore refused.
    if (run.parent == 0 || !is_w(elements[run.parent - 1], "p")) return no_match;
    const std::size_t at = text.text.find(before);
    // Searching from at + 1 also finds overlapping matches: "aa" in "aaa" occurs at 0 and at 1 and
    // is refused.
    if (text.text.find(before, at + 1) != std::string::npos) return no_match;
    std::size_t texts = 0;
    bool other = false;
    std::string properties;
    for (std::size_t i = r + 1; i < run.end; ++i) {
        // Only direct children of the run count; what is nested in its properties is copied along
        // with them as raw text.
        if (elements[i].parent != r + 1) continue;
        if (is_w(elements[i], "t"))
            ++texts;
        else if (is_w(elements[i], "rPr"))
            properties = document.substr(elements[i].start, elements[i].finish - elements[i].start);
        else
            other = true;
    }
    if (texts != 1) return no_match;
    // The whole run is rebuilt from its text and properties alone, so a tab, break or field mark
    // in it would be lost.
    if (other) return complex_run;
    // For a run "the old cat" with "old" replaced by "new", the result is a run "the ", a deletion
    // of "old", an insertion of "new" and a run " cat", each carrying the original run's
    // properties.
    std::string replacement = text_run(properties, "w:t", text.text.substr(0, at));
    replacement += "<w:del" + change_attributes(revision, timestamp) + ">" + text_run(properties, "w:delText", before) +
                   "</w:del>";
    revision = bump(revision);
    // An empty `after` is a plain deletion: no w:ins is written and only one id is used up.
    if (!after.empty()) {
        replacement += "<w:ins" + change_attributes(revision, timestamp) + ">" + text_run(properties, "w:t", after) +
                       "</w:ins>";
        revision = bump(revision);
    }
    replacement += text_run(properties, "w:t", text.text.substr(at + before.size()));
    document.replace(run.start, run.finish - run.start, replacement);
    return std::nullopt;
}

// Builds a comment of one paragraph, with the title as its first line and the client text below.
// Line feeds have no effect as breaks inside w:t, so the body is split at them: "a\nb" becomes two
// w:t elements with a w:br between.
std::string comment_xml(const findings::Finding& finding, uint32_t id, const std::string& timestamp) {
    const std::string body = finding.title + "\n" + findings::client_text(finding);
    std::string lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = body.find('\n', start);
        // start is 0 only for the first line, so a break goes before every line but that one.
        if (start > 0) lines += "<w:br/>";
        lines += "<w:t xml:space=\"preserve\">" + export_::xml_escape(body.substr(start, end == std::string::npos ? std::string::npos : end - start)) + "</w:t>";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "<w:comment" + w_xmlns() + " w:id=\"" + std::to_string(id) + "\" w:author=\"Editor\" w:date=\"" + timestamp +
           "\"><w:p><w:r>" + lines + "</w:r></w:p></w:comment>";
}

// Registers the comments part once a comment has been placed. Word finds the part through a
// relationship of the main document and learns its kind from the content types, so whichever entry
// is missing is added.
void complete_package(WordFile& file) {
    if (!file.has_comments_relationship) {
        const Elements rels = parse_part(file.relationships);
        std::set<std::string> ids;
        for (const auto& e : rels)
            if (e.parent == 1)
                if (const std::string* id = e.attribute("", "Id")) ids.insert(*id);
        // Takes the first free number: if rIdQuenbar1 exists, the new entry becomes rIdQuenbar2.
        // Relationship ids must be unique within the part.
        uint64_t n = 1;
        while (ids.count("rIdQuenbar" + std::to_string(n))) ++n;
        // The target is relative to the word folder and so names word/comments.xml, the name
        // comments_name holds when there was no relationship.
        file.relationships = append_to_root(file.relationships, "<Relationship Id=\"rIdQuenbar" + std::to_string(n) +
                                                                    "\" Type=\"" + std::string(comments_type) +
                                                                    "\" Target=\"comments.xml\"/>");
    }
    // Content types list part names with a leading slash, while comments_name is kept without one.
    const std::string part_name = "/" + file.comments_name;
    bool listed = false;
    for (const auto& e : parse_part(file.content_types))
        if (e.parent == 1)
            if (const std::string* name = e.attribute("", "PartName"))
                // Part names ignore case: one override per part, however it is spelled.
                listed = listed || archive::same_part_name(*name, part_name);
    if (!listed)
        file.content_types = append_to_root(file.content_types, "<Override PartName=\"" + export_::xml_escape(part_name) +
                                                                    "\" ContentType=\"" +
                                                                    std::string(comments_content_type) + "\"/>");
}

}  // namespace

// Anchors the comments first, using positions from a single parse, then applies the edits one by
// one with a fresh parse for each. It changes the texts inside `file`, so a second call on the
// same WordFile would add to the first result. What cannot be placed becomes a warning and the
// rest goes on.
Annotated annotate(WordFile& file, const std::vector<findings::Finding>& findings,
                   const std::vector<TrackedReplacement>& replacements, const std::string& timestamp) {
    Annotated out;
    WordExport& result = out.result;
    uint32_t comment_id = next_id(parse_part(file.comments), {"comment"});
    const Elements document = parse_part(file.document);
    // Insertions and deletions share one run of ids, so both are searched for the largest.
    uint32_t revision_id = next_id(document, {"ins", "del"});
    const auto paragraphs = paragraph_index(document);

    std::vector<std::pair<std::size_t, std::string>> insertions;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& finding : findings) {
        // The edit is collected before the quote is looked at, so a finding whose comment cannot
        // be anchored still has its edit tried.
        if (finding.proposed_edit) pairs.emplace_back(finding.proposed_edit->before, finding.proposed_edit->after);
        if (finding.evidence.empty() || spacing::trim(finding.evidence.front().quote).empty()) {
            result.warnings.push_back(finding.title + ": no source passage.");
            continue;
        }
        // The quote gets the same normal form as the paragraph texts; otherwise a composed and a
        // decomposed "é" would not match.
        const std::string quote = spacing::nfc(finding.evidence.front().quote);
        const Paragraph* found = nullptr;
        bool twice = false;
        // Only a quote lying within one paragraph can match. A second paragraph with it ends the
        // search, since the place is then ambiguous.
        for (const auto& p : paragraphs) {
            if (p.text.find(quote) == std::string::npos) continue;
            if (found) {
                twice = true;
                break;
            }
            found = &p;
        }
        if (!found || twice) {
            result.warnings.push_back(finding.title + (found ? ": the passage occurs more than once; included in the separate report only."
                                                             : ": the passage could not be located; included in the separate report only."));
            continue;
        }
        const auto& p = document[found->index];
        // The range starts before the first child other than w:pPr, because the properties must
        // stay the paragraph's first child. The comment thus spans the whole paragraph, not just
        // the quoted words.
        std::size_t first = p.close;
        for (std::size_t i = found->index + 1; i < p.end; ++i)
            if (document[i].parent == found->index + 1 && !is_w(document[i], "pPr")) {
                first = document[i].start;
                break;
            }
        const std::string id = std::to_string(comment_id);
        insertions.emplace_back(first, "<w:commentRangeStart" + w_xmlns() + " w:id=\"" + id + "\"/>");
        insertions.emplace_back(p.close, "<w:commentRangeEnd" + w_xmlns() + " w:id=\"" + id + "\"/><w:r" + w_xmlns() +
                                             "><w:commentReference w:id=\"" + id + "\"/></w:r>");
        file.comments = append_to_root(file.comments, comment_xml(finding, comment_id, timestamp));
        comment_id = bump(comment_id);
        ++result.added;
    }
    // The offsets were measured in the unchanged document, so insertion runs from the back: a
    // fragment put in at 900 does not move the place at 300. Findings on the same paragraph share
    // their offsets, and the stable sort keeps them in list order.
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, fragment] : insertions) file.document.insert(at, fragment);

    // The findings' own edits come first and the separately given replacements after them, which
    // decides which one meets the text first when two overlap.
    for (const auto& r : replacements) pairs.emplace_back(r.before, r.after);
    std::set<std::pair<std::string, std::string>> done;
    for (const auto& [before, after] : pairs) {
        // An empty `before` would match anywhere and an equal pair changes nothing. A pair that
        // comes both from a finding and from the replacements is tried only once.
        if (before.empty() || before == after || !done.insert({before, after}).second) continue;
        if (auto refusal = tracked_replacement(file.document, before, after, revision_id, timestamp))
            result.warnings.push_back(*refusal);
        else
            ++result.edits;
    }
    out.parts.emplace_back("word/document.xml", file.document);
    // Without a placed comment the other three parts stay out of the list, and only the document
    // part is handed back.
    if (result.added > 0) {
        complete_package(file);
        out.parts.emplace_back("word/_rels/document.xml.rels", file.relationships);
        out.parts.emplace_back("[Content_Types].xml", file.content_types);
        out.parts.emplace_back(file.comments_name, file.comments);
    }
    result.summaryLine =
        "Comments placed: " + std::to_string(result.added) + " · Tracked edits: " + std::to_string(result.edits);
    if (result.added == 0 && result.edits == 0)
        result.nothingPlaced = "No approved queries could be anchored to this document.";
    return out;
}

}  // namespace quenbar::editorial::word
