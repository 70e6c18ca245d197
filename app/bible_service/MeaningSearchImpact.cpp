/*
 * Finds the passages a story-bible entry touches, in two passes over one hit list. The first runs
 * a single meaning search on all terms joined together; the second adds keyword hits for each term
 * where no kept hit already covers the spot. Hits from both share one score scale and are sorted
 * together at the end. It runs on the worker thread, as runSearch() needs.
 */
#include "bible_service/MeaningSearch.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "bible_service/SearchError.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The first field with this key wins, and `fields` is looked through before `otherFields`.
std::optional<std::string> aliases(const quenbar::BibleEntry& entry) {
    for (const auto* fields : {&entry.fields, &entry.otherFields})
        for (const auto& field : *fields)
            if (field.info.key == "aliases") return field.value;
    return std::nullopt;
}

// Ends are exclusive: 0 to 5 and 5 to 9 only touch, while 0 to 5 and 4 to 9 overlap.
bool overlaps(const BibleImpactHit& hit, const std::string& chapter, const quenbar::TextSpan& span) {
    return hit.chapter == chapter && hit.span.block == span.block && hit.span.start < span.end &&
           hit.span.end > span.start;
}

}  // namespace

// The name "Anna" with aliases "Ann; Annie," gives Anna, Ann and Annie. Duplicates are not
// removed.
std::vector<QString> MeaningSearch::impactTerms(const quenbar::BibleEntry& entry) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList pieces{qs(entry.name)};
    pieces += qs(aliases(entry).value_or("")).split(separators);
    std::vector<QString> terms;
    for (const QString& piece : pieces)
        if (const QString term = piece.trimmed(); !term.isEmpty()) terms.push_back(term);
    return terms;
}

MeaningSearch::Impact MeaningSearch::runImpact(const quenbar::BibleEntry& entry, Library& library,
                                              const quenbar::ProjectSummary& book, const Cancelled& cancelled) {
    const std::vector<QString> terms = impactTerms(entry);
    if (terms.empty()) return {};
    std::map<std::string, int64_t> revisions;
    for (const auto& chapter : library.libraryChapterRows(book.id)) revisions[chapter.id] = chapter.updatedAtMs;

    Impact impact;
    QStringList joined;
    for (const QString& term : terms) joined << term;
    // The minimum length of 1 lets a short name such as "Bo" through, which the default of 6 would
    // turn into no matches.
    Query query{joined.join(u' '), book.id, book.manuscriptLanguage, std::nullopt, std::nullopt, 24, 1};
    try {
        for (const Match& match : runSearch(query, library, cancelled)) {
            const auto revision = revisions.find(match.chapter);
            if (revision == revisions.end()) continue;
            const bool named = std::any_of(terms.begin(), terms.end(), [&](const QString& term) {
                return match.excerpt.contains(term, Qt::CaseInsensitive);
            });
            // A passage that holds a term literally gains 0.08: 0.50 becomes 0.58, and 0.95 stops
            // at the cap of 0.99.
            impact.hits.push_back({match.chapter, match.title, revision->second, match.excerpt, match.span,
                                   std::min(match.relevance + (named ? 0.08 : 0.0), 0.99)});
        }
        // Reached even with no matches. Only a SearchError skips it; cancellation and library
        // failures leave the method.
        impact.meaningRan = true;
    } catch (const SearchError&) {
        // No sentence model for this language: the keyword matches below stand alone.
    }

    const quenbar::SearchFilters everything{std::nullopt, std::nullopt, std::nullopt, "", "", ""};
    for (const QString& term : terms) {
        if (cancelled()) throw Stopped();
        const auto results = library.searchText(book.id, term.toStdString(), everything, std::nullopt);
        for (const auto& group : results.groups)
            for (const auto& hit : group.hits) {
                if (hit.kind != quenbar::SearchKind::manuscript || !hit.chapterId || !hit.reveal) continue;
                const auto revision = revisions.find(*hit.chapterId);
                if (revision == revisions.end()) continue;
                // Checks keyword hits already added too, so a spot found by two terms is listed
                // once.
                if (std::any_of(impact.hits.begin(), impact.hits.end(), [&](const BibleImpactHit& kept) {
                        return overlaps(kept, *hit.chapterId, *hit.reveal);
                    }))
                    continue;
                impact.hits.push_back(
                    {*hit.chapterId, hit.title, revision->second, qs(hit.excerpt), *hit.reveal, 0.95});
            }
    }
    std::stable_sort(impact.hits.begin(), impact.hits.end(), [](const BibleImpactHit& a, const BibleImpactHit& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.id() < b.id();
    });
    return impact;
}
