// Meaning search over a real library with a deterministic sentence model whose words
// stand for axes, and with the shipped embedder that has no model for any language:
// passages, caching per saved change, scoring and ranking, and the entry impact.

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>

#include <quenbar/bindings.h>

#include "bible/MeaningSearch.h"
#include "bible/SearchError.h"
#include "bible/SentenceEmbedder.h"

namespace {

using Library = quenbar::bindings::BookLibrary;

// Each known word counts along its own axis; other words add nothing.
class AxisEmbedder final : public SentenceEmbedder {
public:
    // Keeps a reference to the embedder's counter, so it must not outlive the embedder that made
    // it.
    class Axes final : public Embedding {
    public:
        explicit Axes(std::atomic<int>& calls) : calls_(calls) {}
        // Gives raw word counts: "ash birch" becomes (1, 1, 0, 0). A text without known words
        // gives four zeros and not an empty optional, so callers have to cope with a vector of
        // length zero.
        std::optional<std::vector<double>> vector(const QString& text) const override {
            ++calls_;
            static const std::map<QString, int> axes{{"ash", 0}, {"birch", 1}, {"cedar", 2}, {"doe", 3}};
            std::vector<double> out(4, 0.0);
            // Whole words only, in any case: "ASH" counts, while "Ashford" does not. The impact
            // test relies on that difference.
            for (const QString& word : text.toLower().split(QRegularExpression("[^a-z]+"), Qt::SkipEmptyParts))
                if (const auto axis = axes.find(word); axis != axes.end()) out[std::size_t(axis->second)] += 1;
            return out;
        }

    private:
        std::atomic<int>& calls_;
    };

    std::shared_ptr<const Embedding> embedding(const std::string& language) const override {
        languages.push_back(language);
        // "xx" plays the language without a model. The request is recorded either way, so tests
        // can see which code was asked for.
        return language == "xx" ? nullptr : std::make_shared<Axes>(calls);
    }
    // Mutable because embedding() is const, and atomic because a search may count from another
    // thread.
    mutable std::atomic<int> calls{0};
    mutable std::vector<std::string> languages;
};

// With the default word each takes four characters including its blank, so word n, counted from 0,
// starts at 4 * n.
QString words(int count, const QString& word = "ash") {
    QStringList out;
    for (int i = 0; i < count; ++i) out << word;
    return out.join(' ');
}

template <typename T>
T take(QFuture<MeaningSearch::Outcome<T>> future) {
    future.waitForFinished();
    const auto outcome = future.result();
    // The outcome holds either a value or the error of the run. Rethrowing here keeps the error's
    // own type, so a test can catch SearchError itself.
    if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
    return std::get<T>(outcome);
}

// An empty string means that the call threw nothing.
QString failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

class MeaningSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<Library> library_;
    std::string book_;
    // Owned by search_; this pointer only lets tests read the counters, and holds from init()
    // until cleanup().
    AxisEmbedder* embedder_ = nullptr;
    std::unique_ptr<MeaningSearch> search_;

    quenbar::ProjectSummary summary_;
    std::vector<std::string> spare_;

    // The book's first, empty chapter is taken first.
    std::string chapter(const std::string& title, const QString& text) {
        std::string id;
        if (!spare_.empty()) {
            id = spare_.back();
            spare_.pop_back();
            library_->libraryRenameChapter(id, title);
        } else {
            // Added after the last row, so chapters stand in the order of the calls. The ranking
            // test needs that for equal scores.
            id = library_->libraryAddChapter(book_, title, library_->libraryChapterRows(book_).back().id).id;
        }
        library_->librarySaveText(id, text.toStdString());
        return id;
    }
    // A save that the chapter's change stamp can tell apart from the last one.
    void edit(const std::string& id, const QString& text) {
        // Two saves within one millisecond would carry the same stamp, and the cache would take
        // the chapter for unchanged. The save is therefore repeated, with a short pause, until the
        // stamp moves.
        int64_t before = 0;
        for (const auto& row : library_->libraryChapterRows(book_))
            if (row.id == id) before = row.updatedAtMs;
        while (library_->librarySaveText(id, text.toStdString()).updatedAtMs == before) QThread::msleep(1);
    }
    // The default minimum of 1 lets short words such as "ash" through.
    std::vector<MeaningSearch::Match> find(const QString& text, int limit = 8, int minimum = 1,
                                           std::optional<quenbar::LiveChapter> live = std::nullopt,
                                           const std::string& language = "en") {
        return take(search_->search({text, book_, language, std::nullopt, std::move(live), limit, minimum}, library_));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        library_ = std::make_shared<Library>(dir_->filePath("library.sqlite").toStdString());
        summary_ = library_->booksCreate({"Book", "en"});
        book_ = summary_.id;
        spare_.clear();
        // Collects the chapters a new book comes with, so that chapter() fills them before adding
        // others and no empty one is left between.
        for (const auto& row : library_->libraryChapterRows(book_)) spare_.push_back(row.id);
        auto embedder = std::make_unique<AxisEmbedder>();
        // The pointer is taken before the move, after which the local owner is null.
        embedder_ = embedder.get();
        search_ = std::make_unique<MeaningSearch>(std::move(embedder));
    }
    void cleanup() {
        // The search goes first and the library next, so the database is closed before its
        // directory is removed.
        search_.reset();
        library_.reset();
        dir_.reset();
    }

    void windowsOfFortyEightWordsNeverCrossABlock() {
        AxisEmbedder::Axes axes(embedder_->calls);
        quenbar::Document document = quenbar::bindings::documentFromHtml(
            ("<p>" + words(100) + "</p><p></p><p>ash  <b>birch</b></p>").toStdString());
        const auto cut = MeaningSearch::passages(document, axes, [] { return false; });
        // 100 words give windows of 48, 48 and 4, the empty paragraph gives none, and the last
        // paragraph gives one: four in all.
        QCOMPARE(cut.size(), std::size_t(4));
        QCOMPARE(cut[0].excerpt.split(' ').size(), 48);
        QCOMPARE(cut[1].excerpt.split(' ').size(), 48);
        QCOMPARE(cut[2].excerpt.split(' ').size(), 4);
        // The third window starts at the 97th word.
        QCOMPARE(cut[2].span.start, uint32_t(96 * 4));
        // The end is exclusive: the last word has no blank after it, so 100 words take 399
        // characters.
        QCOMPARE(cut[2].span.end, uint32_t(100 * 4 - 1));
        // The empty paragraph still counts as block 1.
        QCOMPARE(cut[3].span.block, uint32_t(2));
        // The excerpt keeps the double blank of the text and loses only the bold markup.
        QCOMPARE(cut[3].excerpt, QStringLiteral("ash  birch"));
        QCOMPARE(cut[3].vector[0], cut[3].vector[1]);
        // Vectors are scaled to length 1: (1, 1) becomes two equal parts whose squares are 0.5
        // each.
        QVERIFY(qAbs(cut[3].vector[0] * cut[3].vector[0] * 2 - 1) < 1e-12);
        // The last argument is asked whether to stop; a yes ends the cutting with an exception and
        // not with a partial list.
        QCOMPARE(failure([&] { MeaningSearch::passages(document, axes, [] { return true; }); }),
                 QStringLiteral("cancelled"));
    }

    void scoresRankAndTheThreshold() {
        // Relevance of "ash" against (1,2,2,4) is exactly 0.2 and is dropped.
        chapter("Edge", "ash birch birch cedar cedar doe doe doe doe");
        const auto first = chapter("First", "ash birch");
        const auto second = chapter("Second", "ash birch\nash");
        chapter("Nothing", "doe");
        // Relevance is the cosine with "ash": 1 for the block "ash", about 0.707 for each "ash
        // birch" and 0 for "doe". The edge chapter has 1 / 5 = 0.2, as the length of (1, 2, 2, 4)
        // is 5, so a hit must lie above 0.2.
        const auto hits = find("ash");
        QCOMPARE(hits.size(), std::size_t(3));
        QCOMPARE(hits[0].chapter, second);
        QCOMPARE(hits[0].excerpt, QStringLiteral("ash"));
        QCOMPARE(hits[0].span.block, uint32_t(1));
        // Equal relevance keeps the chapters' order.
        QCOMPARE(hits[1].chapter, first);
        QCOMPARE(hits[2].chapter, second);
        QCOMPARE(hits[1].relevance, hits[2].relevance);
        // A limit of 0 is taken literally and does not mean unlimited.
        QCOMPARE(find("ash", 0).size(), std::size_t(0));
        QCOMPARE(find("ash", 8, 1, std::nullopt, "").size(), std::size_t(3));
        // A query that embeds to nothing, and one shorter than the minimum, find nothing.
        QCOMPARE(find("zebra").size(), std::size_t(0));
        QCOMPARE(find("  ashes  ", 8, 7).size(), std::size_t(0));
    }

    void aSavedEditReEmbedsOnlyItsChapter() {
        const auto one = chapter("One", words(100));
        chapter("Two", words(60, "birch"));
        // 100 words make three windows and 60 make two, but the "birch" windows score 0, so three
        // hits remain.
        QCOMPARE(find("ash").size(), std::size_t(3));
        // The query, three windows of the first chapter, two of the second.
        QCOMPARE(embedder_->calls.load(), 1 + 3 + 2);
        embedder_->calls = 0;
        QCOMPARE(find("ash").size(), std::size_t(3));
        // Both chapters come from the cache, so only the query is embedded.
        QCOMPARE(embedder_->calls.load(), 1);
        embedder_->calls = 0;
        edit(one, words(10));
        QCOMPARE(find("ash").size(), std::size_t(1));
        // One call for the query and one for the single window of the ten-word chapter; the other
        // chapter stays cached.
        QCOMPARE(embedder_->calls.load(), 1 + 1);
        // The chapter open in the editor is cut from its live text and not kept.
        embedder_->calls = 0;
        const quenbar::LiveChapter live{one, quenbar::bindings::documentFromHtml("<p>cedar ash</p>")};
        // The live text stands in for the saved one, so its single passage is the only hit, with a
        // relevance of about 0.707.
        const auto hits = find("ash", 8, 1, live);
        QCOMPARE(hits.size(), std::size_t(1));
        QCOMPARE(hits[0].excerpt, QStringLiteral("cedar ash"));
        embedder_->calls = 0;
        // The saved passages survived the live search: they are found again at the cost of the
        // query alone.
        QCOMPARE(find("ash")[0].excerpt, words(10));
        QCOMPARE(embedder_->calls.load(), 1);
        // A deleted chapter leaves the cache; indexing a cached chapter embeds nothing.
        library_->libraryDeleteChapter(one);
        QCOMPARE(find("ash").size(), std::size_t(0));
        embedder_->calls = 0;
        // "en-GB" shares the cache filled under "en", because only the main language code counts.
        for (const auto& row : library_->libraryChapterRows(book_)) take(search_->index(row, library_, "en-GB"));
        QCOMPARE(embedder_->calls.load(), 0);
    }

    void languagesAndTheMissingModel() {
        chapter("One", "ash");
        find("ash", 8, 1, std::nullopt, "pt-BR");
        // The region is cut off before the model is asked for.
        QCOMPARE(embedder_->languages.back(), std::string("pt"));
        find("ash", 8, 1, std::nullopt, "und");
        // An undetermined language falls back to English.
        QCOMPARE(embedder_->languages.back(), std::string("en"));
        // Emptied so that the comparison below sees only what index() asks for, which is one
        // request.
        embedder_->languages.clear();
        take(search_->index(library_->libraryChapterRows(book_)[0], library_, "und"));
        QCOMPARE(embedder_->languages, std::vector<std::string>{"en"});
        const QString missing = failure([&] { find("ash", 8, 1, std::nullopt, "xx"); });
        QCOMPARE(missing, QStringLiteral("This computer has no sentence model for xx. Use keyword search for this language."));
    }

    void theShippedEmbedderHasNoModel() {
        chapter("One", "Robert walked to the lighthouse.");
        MeaningSearch shipped(SentenceEmbedder::shipped());
        // Caught by type and not through failure(), because the class of the error is part of the
        // check.
        try {
            take(shipped.search({"lighthouse", book_, "en-US", std::nullopt, std::nullopt, 8, 6}, library_));
            QFAIL("search ran without a sentence model");
        } catch (const SearchError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("This computer has no sentence model for English. Use keyword search for this language."));
        }
        // Too short to search: nothing, and no error.
        QCOMPARE(take(shipped.search({" light ", book_, "en", std::nullopt, std::nullopt, 8, 6}, library_)).size(),
                 std::size_t(0));
        // Indexing without a model must end without an error; take() would rethrow one.
        take(shipped.index(library_->libraryChapterRows(book_)[0], library_, "en"));
    }

    void impactTermsAndRanking() {
        quenbar::BibleEntry entry;
        entry.name = " Robert ";
        quenbar::EntryField aliases;
        aliases.info.key = "aliases";
        aliases.value = "Rob, Robbie;Bobby ,, ; ";
        entry.otherFields.push_back(aliases);
        // Commas and semicolons both separate aliases. Blanks are trimmed, empty pieces are
        // dropped and the name comes first.
        QCOMPARE(MeaningSearch::impactTerms(entry),
                 (std::vector<QString>{"Robert", "Rob", "Robbie", "Bobby"}));
        entry.otherFields[0].value = " , ;";
        QCOMPARE(MeaningSearch::impactTerms(entry), std::vector<QString>{"Robert"});

        // "ash" stands in for the entry: its meaning matches, and "Ash" is also its name.
        entry.name = "Ash";
        entry.otherFields.clear();
        // The three chapters cover the cases: a meaning match at about 0.707, a full match in the
        // second block, and "Ashford", which contains the name but has no meaning on the "ash"
        // axis.
        const auto named = chapter("Named", "ASH birch");
        const auto plain = chapter("Plain", "birch cedar\nthe ash tree");
        const auto keyword = chapter("Keyword", "Ashford doe");
        const auto impact = take(search_->impact(entry, library_, summary_));
        QVERIFY(impact.meaningRan);
        // Keyword matches overlapping a meaning match in the same block are dropped.
        QCOMPARE(impact.hits.size(), std::size_t(3));
        QCOMPARE(impact.hits[0].chapter, plain);
        QCOMPARE(impact.hits[0].text, QStringLiteral("the ash tree"));
        // A full match of 1 plus 0.08 for the name would pass 1, so the score is held at 0.99,
        // still ahead of a plain keyword match.
        QCOMPARE(impact.hits[0].score, 0.99);
        QCOMPARE(impact.hits[1].chapter, keyword);
        QCOMPARE(impact.hits[1].score, 0.95);
        QCOMPARE(impact.hits[2].chapter, named);
        // The cosine of "ASH birch" is the root of 0.5, and naming the entry adds 0.08, which
        // gives about 0.787. That ranks it below the keyword match at 0.95.
        QVERIFY(qAbs(impact.hits[2].score - (std::sqrt(0.5) + 0.08)) < 1e-9);

        // Without a sentence model only the keyword matches remain.
        MeaningSearch shipped(SentenceEmbedder::shipped());
        const auto names = take(shipped.impact(entry, library_, summary_));
        QVERIFY(!names.meaningRan);
        // No meaning matches are there to displace them, so each chapter contributes its keyword
        // match.
        QCOMPARE(names.hits.size(), std::size_t(3));
        for (const auto& hit : names.hits) QCOMPARE(hit.score, 0.95);
        // A blank name without aliases leaves no term to look for, so the result is empty and not
        // every passage.
        entry.name = "  ";
        QCOMPARE(take(shipped.impact(entry, library_, summary_)).hits.size(), std::size_t(0));
    }
};

QTEST_MAIN(MeaningSearchTest)
#include "meaning_search_test.moc"
