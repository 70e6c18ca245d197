/*
 * Decides whether a report node can be copied, and with what text. A text node is looked up by
 * report id and path in a fixed table; other nodes are matched against a few id and path pairs
 * whose members are joined by composite. An empty optional means the node has nothing to copy,
 * which callers use to leave out the button.
 */
#include "ai_reports/ReportActions.h"

#include <QSet>
#include <map>

namespace {

// Paths carry no list positions, so "hooks.text" covers the text member of every entry in hooks. A
// path that leads to a list of plain texts, such as "characters.alternatives", covers each of
// those texts.
const std::map<QString, QSet<QString>>& copyableTextPaths() {
    static const std::map<QString, QSet<QString>> table{
        {"outline:chapter-retitler", {"chapters.suggestions.title"}},
        {"outline:titles", {"bookTitleAlternatives.title", "chapters.alternatives"}},
        {"characters:naming", {"characters.alternatives"}},
        {"publishing:query-hook", {"hooks.text"}},
        {"publishing:comp-titles", {"pitchFormula"}},
        {"publishing:blurb", {"blurbs.text"}},
        {"publishing:cover-copy", {"copies.text", "tagline"}},
        {"publishing:title-assessment", {"alternatives.title"}},
        {"publishing:market-positioning", {"pitchAngle"}},
        {"publishing:pitch", {"logline", "elevatorPitch", "queryPitch", "synopsis"}},
        {"publishing:synopsis",
         {"logline", "setupParagraph", "risingActionParagraph", "climaxParagraph", "resolutionParagraph",
          "fullSynopsis", "querySummary"}},
        {"publishing:query-letter", {"queryLetter"}},
        {"publishing:query-letter#synopsis", {"synopsis"}},
    };
    return table;
}

// The entry's texts joined between the fixed words; nothing when one is missing or not a text.
std::optional<QString> composite(const ReportContent& entry, std::initializer_list<std::pair<const char*, const char*>> parts) {
    QString text;
    for (const auto& [before, key] : parts) {
        const auto value = entry.textValue(QString::fromLatin1(key));
        // One absent or non-text member drops the whole result, so no half-filled text is copied.
        // An empty text still counts as present.
        if (!value) return std::nullopt;
        text += QString::fromUtf8(before) + *value;
    }
    return text;
}

}  // namespace

std::optional<QString> reportCopyText(const QString& reportId, const QString& path, const ReportContent& content) {
    // A text that is not in the table falls through. The composite formats below then yield
    // nothing for it, as a text has no members.
    if (content.isText()) {
        const auto& table = copyableTextPaths();
        const auto paths = table.find(reportId);
        if (paths != table.end() && paths->second.contains(path)) return content.textPayload();
    }
    // Handles the list and its entries under the same path. The list calls this function for each
    // element, and each record comes back as one line: title "Dawn" and summary "She leaves." give
    // "Dawn: She leaves."
    if (reportId == "outline:summaries" && path == "summaries") {
        if (content.isArray()) {
            QStringList lines;
            for (const ReportContent& element : content.elements())
                if (auto line = reportCopyText(reportId, path, element)) lines << *line;
            // Elements without a complete pair are skipped. If none is left, the list gets no copy
            // text rather than an empty one.
            if (lines.isEmpty()) return std::nullopt;
            return lines.join('\n');
        }
        if (content.isObject()) return composite(content, {{"", "title"}, {": ", "summary"}});
        return std::nullopt;
    }
    // The list of questions shares this path with its entries, but has no members itself, so only
    // the single records yield text.
    if (reportId == "characters:interview" && path == "interview")
        return composite(content, {{"Q: ", "question"}, {"\nA: ", "answer"}});
    if (reportId == "outline:plot-twists" && path == "twists")
        return composite(content, {{"", "title"},
                                   {"\n\nSetup: ", "setup"},
                                   {"\nPayoff: ", "payoff"},
                                   {"\nRetrospective meaning: ", "retroactiveMeaning"}});
    if (reportId == "outline:alt-endings" && path == "alternatives")
        return composite(content, {{"", "title"},
                                   {"\n\n", "pitch"},
                                   {"\n\nKey change: ", "keyChange"},
                                   {"\nEmotional impact: ", "emotionalImpact"}});
    return std::nullopt;
}
