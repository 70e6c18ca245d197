/*
 * Turns book chapters into unit-length passage vectors and ranks them by cosine against a query's
 * vector. The public calls only queue work: enqueue() runs each operation on a pool of one thread,
 * where it reads and fills the passage cache, and hands back a result or the exception it failed
 * with. The cache and its scope have no lock, so code that touches them must run on that worker.
 * Within an operation, enterScope() has to come before the first cache lookup, because it empties
 * the cache when the book, language or model differs.
 */
#include "bible_service/MeaningSearch.h"

#include <QLocale>
#include <QPromise>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <set>

#include "bible_service/SearchError.h"
#include "text/UiText.h"

namespace {

// "pt-BR" gives "pt". A code with no pieces, such as the empty string, comes back unchanged, and
// runSearch() relies on that to notice a missing language.
std::string firstPiece(const std::string& language) {
    const QStringList pieces = QString::fromStdString(language).split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? language : pieces.front().toStdString();
}

// Counts characters as a reader sees them, so a letter with a combining accent is one, not two.
// The finder answers -1 past the end, which ends the loop; empty text gives 0.
int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

double length(const std::vector<double>& vector) {
    double sum = 0;
    for (const double value : vector) sum += value * value;
    return std::sqrt(sum);
}

// QLocale falls back to the C locale for a code it does not know; the raw code is then shown
// instead of a misleading name.
std::string displayName(const std::string& code) {
    const QLocale locale(QString::fromStdString(code));
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return code;
    return QLocale::languageToString(locale.language()).toStdString();
}

SearchError noModel(const std::string& language) {
    const std::string name = displayName(language);
    return SearchError(uiText("This computer has no sentence model for {language}. Use keyword search for this language.")
                           .replace(QStringLiteral("{language}"), QString::fromStdString(name))
                           .toStdString(),
                       name);
}

// Leaves by exception, so a cancelled operation unwinds from any depth to enqueue(), which then
// adds no result.
void stopIf(const MeaningSearch::Cancelled& cancelled) {
    if (cancelled()) throw MeaningSearch::Stopped();
}

}  // namespace

MeaningSearch::MeaningSearch(std::unique_ptr<SentenceEmbedder> embedder) : embedder_(std::move(embedder)) {
    // One thread makes the operations run one after another, which is what lets cache_ and scope_
    // go without a lock.
    worker_.setMaxThreadCount(1);
}

MeaningSearch::~MeaningSearch() {
    // Queued work captures `this`, so it must be gone before the members are. The running
    // operation is not cancelled here: unless its future was, the destructor waits until it
    // finishes.
    worker_.clear();
    worker_.waitForDone();
}

template <typename T, typename Work>
QFuture<MeaningSearch::Outcome<T>> MeaningSearch::enqueue(Work work) {
    // A failure travels as a value inside the Outcome, so the receiver has to look at which
    // alternative it holds.
    return QtConcurrent::run(&worker_, [work = std::move(work)](QPromise<Outcome<T>>& promise) {
        const Cancelled cancelled = [&promise] { return promise.isCanceled(); };
        try {
            promise.addResult(Outcome<T>(work(cancelled)));
        } catch (const Stopped&) {
            // A cancelled future takes no result.
        } catch (...) {
            promise.addResult(Outcome<T>(std::current_exception()));
        }
    });
}

QFuture<MeaningSearch::Outcome<std::vector<MeaningSearch::Match>>> MeaningSearch::search(
    Query query, std::shared_ptr<Library> library) {
    return enqueue<std::vector<Match>>([this, query = std::move(query), library](const Cancelled& cancelled) {
        return runSearch(query, *library, cancelled);
    });
}

QFuture<MeaningSearch::Outcome<std::monostate>> MeaningSearch::index(quenbar::ChapterSummary chapter,
                                                                     std::shared_ptr<Library> library,
                                                                     std::string language) {
    return enqueue<std::monostate>([this, chapter = std::move(chapter), library,
                                    language = std::move(language)](const Cancelled& cancelled) {
        runIndex(chapter, *library, language, cancelled);
        return std::monostate{};
    });
}

QFuture<MeaningSearch::Outcome<MeaningSearch::Impact>> MeaningSearch::impact(quenbar::BibleEntry entry,
                                                                             std::shared_ptr<Library> library,
                                                                             quenbar::ProjectSummary book) {
    return enqueue<Impact>([this, entry = std::move(entry), library, book = std::move(book)](
                               const Cancelled& cancelled) { return runImpact(entry, *library, book, cancelled); });
}

// Consecutive windows share no words: a block of 100 words gives words 0 to 47, 48 to 95 and 96 to
// 99. A window never crosses into the next block, and a block without words gives none.
std::vector<MeaningSearch::Encoded> MeaningSearch::passages(const quenbar::Document& document,
                                                            const SentenceEmbedder::Embedding& embedding,
                                                            const Cancelled& cancelled) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    constexpr int window = 48;
    // Every window is cut first, then embedded in batches: a model behind a server answers
    // a batch as fast as one passage.
    std::vector<Encoded> cut;
    QStringList excerpts;
    for (std::size_t block = 0; block < document.blocks.size(); ++block) {
        stopIf(cancelled);
        std::string joined;
        // Formatting runs are joined first, so a span's bounds count from the start of the block,
        // not of a run.
        for (const auto& run : document.blocks[block].runs) joined += run.text;
        const QString text = QString::fromStdString(joined);
        std::vector<std::pair<qsizetype, qsizetype>> words;
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const auto found = it.next();
            words.emplace_back(found.capturedStart(), found.capturedEnd());
        }
        for (std::size_t first = 0; first < words.size(); first += window) {
            const std::size_t last = std::min(first + window, words.size()) - 1;
            const qsizetype start = words[first].first;
            const qsizetype end = words[last].second;
            // The excerpt is taken straight from the text, inner spacing included, so it matches
            // its span exactly: "In  time" is 0 to 8. The vector is filled in below.
            cut.push_back({text.mid(start, end - start),
                           quenbar::TextSpan{uint32_t(block), uint32_t(start), uint32_t(end)}, {}});
            excerpts << cut.back().excerpt;
        }
    }
    stopIf(cancelled);
    auto vectors = embedding.vectors(excerpts, cancelled);
    stopIf(cancelled);
    std::vector<Encoded> out;
    // cut[i] and vectors[i] belong together by position. The list of vectors may be the shorter
    // one, hence both bounds.
    for (std::size_t i = 0; i < cut.size() && i < vectors.size(); ++i) {
        auto& vector = vectors[i];
        if (!vector) continue;
        const double size = length(*vector);
        // A zero vector has no direction and would divide by zero; written this way the test also
        // drops a NaN length.
        if (!(size > 0)) continue;
        for (double& value : *vector) value /= size;
        cut[i].vector = std::move(*vector);
        out.push_back(std::move(cut[i]));
    }
    return out;
}

void MeaningSearch::enterScope(const std::string& scope) {
    if (scope == scope_) return;
    cache_.clear();
    scope_ = scope;
}

// Ranks by cosine. The passages have unit length, so only the query's length is divided out: for a
// query (3, 4) of length 5, the passage (0.6, 0.8) gives 5 / 5 = 1 and (1, 0) gives 3 / 5 = 0.6.
std::vector<MeaningSearch::Match> MeaningSearch::runSearch(const Query& query, Library& library,
                                                           const Cancelled& cancelled) {
    const QString trimmed = query.text.trimmed();
    // Too short a query is an empty result, not an error: with the default minimum of 6, five
    // characters find nothing.
    if (graphemes(trimmed) < query.minimumLength) return {};
    std::string language = firstPiece(query.language);
    if (language.empty() || language == "und")
        language = firstPiece(quenbar::bindings::languageChoices(trimmed.toStdString()).value_or("en"));
    const auto embedding = embedder_->embedding(language);
    std::optional<std::vector<double>> asked;
    try {
        if (embedding) asked = embedding->vector(trimmed);
    } catch (const SentenceEmbedder::Unavailable&) {
    }
    // No model, a model that failed and a model that gave no vector all end here with the same
    // message.
    if (!asked) throw noModel(language);
    const double size = length(*asked);
    if (!(size > 0)) return {};
    enterScope(query.bookId + "/" + language + "/" + embedding->identity());

    const auto chapters = library.libraryChapterRows(query.bookId);
    std::set<std::string> present;
    for (const auto& chapter : chapters) present.insert(chapter.id);
    // Chapters no longer in the book leave the cache, even when the query asks for one chapter
    // only.
    std::erase_if(cache_, [&](const auto& item) { return !present.count(item.first); });

    std::vector<Match> matches;
    for (const auto& chapter : chapters) {
        if (query.onlyChapter && *query.onlyChapter != chapter.id) continue;
        stopIf(cancelled);
        // Declared outside the try because `cut` may point at it until the passages are scored.
        // The live text is embedded anew on each search and not cached, since the saved revision
        // may not describe it.
        std::vector<Encoded> live;
        const std::vector<Encoded>* cut = nullptr;
        try {
            if (query.live && query.live->chapterId == chapter.id) {
                live = passages(query.live->document, *embedding, cancelled);
                cut = &live;
            } else if (const auto kept = cache_.find(chapter.id);
                       kept != cache_.end() && kept->second.revision == chapter.updatedAtMs) {
                cut = &kept->second.passages;
            } else {
                // Embedded before the cache entry is touched, so a throw leaves no empty entry
                // that would pass for a finished chapter.
                auto fresh = passages(library.libraryChapterDocument(chapter.id), *embedding, cancelled);
                cut = &(cache_[chapter.id] = Cached{chapter.updatedAtMs, std::move(fresh)}).passages;
            }
        } catch (const SentenceEmbedder::Unavailable&) {
            // The model went away mid-search: the chapters embedded so far stay cached.
            throw noModel(language);
        }
        for (const Encoded& passage : *cut) {
            double dot = 0;
            for (std::size_t i = 0; i < std::min(asked->size(), passage.vector.size()); ++i)
                dot += (*asked)[i] * passage.vector[i];
            const double relevance = dot / size;
            if (relevance > 0.2) matches.push_back({chapter.id, chapter.title, passage.excerpt, passage.span, relevance});
        }
    }
    // Stable, so equally relevant passages stay in chapter and text order. The sort must precede
    // the cut to the limit below, where a negative limit counts as 0.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.relevance > b.relevance; });
    if (matches.size() > std::size_t(std::max(query.limit, 0))) matches.resize(std::size_t(std::max(query.limit, 0)));
    return matches;
}

void MeaningSearch::runIndex(const quenbar::ChapterSummary& chapter, Library& library, const std::string& language,
                             const Cancelled& cancelled) {
    const QStringList pieces = QString::fromStdString(language).split(u'-', Qt::SkipEmptyParts);
    // There is no query text to detect a language from here, so an empty language or "und" becomes
    // "en".
    const std::string code = language == "und" || pieces.isEmpty() ? "en" : pieces.front().toStdString();
    const auto embedding = embedder_->embedding(code);
    // Indexing is only work done ahead, so a missing model ends it quietly where a search would
    // report it.
    if (!embedding) return;
    // Built from the same three parts as in runSearch(); if they differ, the next search empties
    // the cache and embeds again.
    enterScope(chapter.projectId + "/" + code + "/" + embedding->identity());
    if (const auto kept = cache_.find(chapter.id); kept != cache_.end() && kept->second.revision == chapter.updatedAtMs)
        return;
    std::vector<Encoded> cut;
    try {
        cut = passages(library.libraryChapterDocument(chapter.id), *embedding, cancelled);
    } catch (const SentenceEmbedder::Unavailable&) {
        // As without a model: nothing is kept, and the next search tries again.
        return;
    }
    stopIf(cancelled);
    cache_[chapter.id] = Cached{chapter.updatedAtMs, std::move(cut)};
}
