#pragma once
// Passages of a book close in meaning to a query, by sentence embeddings. Chapters are
// cut into windows of 48 words, embedded once per saved change and kept in memory for one
// book, language and sentence model at a time. Every operation runs on the object's one worker thread,
// one at a time; cancelling an operation's future stops it at its next check.

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "bible_service/BibleImpactHit.h"
#include "bible_service/SentenceEmbedder.h"

class MeaningSearch {
public:
    using Library = quenbar::bindings::BookLibrary;
    // An operation's result, or what it failed with: SearchError, CoreError and the like.
    template <typename T>
    using Outcome = std::variant<T, std::exception_ptr>;
    using Cancelled = std::function<bool()>;

    struct Encoded {
        QString excerpt;
        // Block index and UTF-16 bounds within the block's text, end exclusive.
        quenbar::TextSpan span;
        // Unit length.
        std::vector<double> vector;
    };
    struct Match {
        std::string chapter;
        std::string title;
        QString excerpt;
        quenbar::TextSpan span;
        double relevance = 0;
    };
    struct Impact {
        std::vector<BibleImpactHit> hits;
        // False when the book's language has no sentence model: the hits are keyword matches only.
        bool meaningRan = false;
    };
    struct Query {
        QString text;
        std::string bookId;
        // The manuscript language; empty or "und" takes the query's own.
        std::string language;
        std::optional<std::string> onlyChapter;
        // The chapter open in the editor with its text as typed, saved or not.
        std::optional<quenbar::LiveChapter> live;
        int limit = 8;
        int minimumLength = 6;
    };

    explicit MeaningSearch(std::unique_ptr<SentenceEmbedder> embedder);
    // Waits for the running operation; queued ones are dropped.
    ~MeaningSearch();

    QFuture<Outcome<std::vector<Match>>> search(Query query, std::shared_ptr<Library> library);
    // Embeds a chapter ahead of a search, unless its current version is cached.
    QFuture<Outcome<std::monostate>> index(quenbar::ChapterSummary chapter, std::shared_ptr<Library> library,
                                           std::string language);
    // The passages a story-bible entry touches: meaning matches of its name and aliases
    // together, then keyword matches of each on its own.
    QFuture<Outcome<Impact>> impact(quenbar::BibleEntry entry, std::shared_ptr<Library> library,
                                    quenbar::ProjectSummary book);

    // Throws Stopped once `cancelled` says so.
    static std::vector<Encoded> passages(const quenbar::Document& document,
                                         const SentenceEmbedder::Embedding& embedding, const Cancelled& cancelled);
    // The entry's name and its aliases split at commas and semicolons, trimmed, blanks dropped.
    static std::vector<QString> impactTerms(const quenbar::BibleEntry& entry);
    // How an operation ends once it was cancelled.
    struct Stopped : std::exception {
        const char* what() const noexcept override { return "cancelled"; }
    };

private:
    struct Cached {
        int64_t revision = 0;
        std::vector<Encoded> passages;
    };

    template <typename T, typename Work>
    QFuture<Outcome<T>> enqueue(Work work);
    std::vector<Match> runSearch(const Query& query, Library& library, const Cancelled& cancelled);
    void runIndex(const quenbar::ChapterSummary& chapter, Library& library, const std::string& language,
                  const Cancelled& cancelled);
    Impact runImpact(const quenbar::BibleEntry& entry, Library& library, const quenbar::ProjectSummary& book,
                     const Cancelled& cancelled);
    void enterScope(const std::string& scope);

    std::unique_ptr<SentenceEmbedder> embedder_;
    std::map<std::string, Cached> cache_;
    std::string scope_;
    QThreadPool worker_;
};
