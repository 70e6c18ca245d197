// Meaning search over a real library with a deterministic sentence model whose words
// stand for axes, and with the local model service's embedder against a fake server of
// the tests' own: passages, caching per saved change, scoring and ranking, the entry
// impact, and the fallback when no local service offers an embedding model.

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>

#include <quenbar/bindings.h>

#include "bible_service/LocalSentenceEmbedder.h"
#include "bible_service/MeaningSearch.h"
#include "bible_service/SearchError.h"
#include "bible_service/SentenceEmbedder.h"
#include "support/fake_embedding_service.h"

namespace {

using Library = quenbar::bindings::BookLibrary;

// Each known word counts along its own axis; other words add nothing.
class AxisEmbedder final : public SentenceEmbedder {
public:
    // Holds only a reference to the owner's counter, so an Axes must not outlive the AxisEmbedder
    // that made it.
    class Axes final : public Embedding {
    public:
        explicit Axes(std::atomic<int>& calls) : calls_(calls) {}
        std::optional<std::vector<double>> vector(const QString& text) const override {
            // Counts before looking at the text, so a text without a known word counts as one call
            // too. The caching tests read this number as the count of texts embedded.
            ++calls_;
            static const std::map<QString, int> axes{{"ash", 0}, {"birch", 1}, {"cedar", 2}, {"doe", 3}};
            // Left as raw counts, not scaled to unit length: "ash birch birch" gives (1,2,0,0).
            std::vector<double> out(4, 0.0);
            // Whole words are looked up in lower case, so "ASH" lands on axis 0 while "Ashford"
            // and "ashes" add nothing. The impact test relies on that difference between a meaning
            // and a keyword match.
            for (const QString& word : text.toLower().split(QRegularExpression("[^a-z]+"), Qt::SkipEmptyParts))
                if (const auto axis = axes.find(word); axis != axes.end()) out[std::size_t(axis->second)] += 1;
            // A text without known words yields four zeros rather than an empty optional, so the
            // search itself has to cope with a vector that has no direction.
            return out;
        }

    private:
        std::atomic<int>& calls_;
    };

    // Notes each language it is asked for, including the refused "xx", which plays a language
    // without a model. The Axes objects it hands out share one counter, so calls add up across
    // searches.
    std::shared_ptr<const Embedding> embedding(const std::string& language) const override {
        languages.push_back(language);
        return language == "xx" ? nullptr : std::make_shared<Axes>(calls);
    }
    // Mutable because embedding() is const, and atomic because searches deliver futures and may
    // embed away from the test's thread.
    mutable std::atomic<int> calls{0};
    mutable std::vector<std::string> languages;
};

// Joined by single spaces so offsets can be computed: in a run of "ash" word i starts at 4 * i, in
// a run of "tide" at 5 * i.
QString words(int count, const QString& word = "ash") {
    QStringList out;
    for (int i = 0; i < count; ++i) out << word;
    return out.join(' ');
}

// Turns a future back into a plain call: it blocks, then returns the value or throws the exception
// carried in the outcome. Tests can thus check failures with an ordinary catch.
template <typename T>
T take(QFuture<MeaningSearch::Outcome<T>> future) {
    future.waitForFinished();
    const auto outcome = future.result();
    // The error is asked for first, since std::get<T> on an outcome holding an exception would
    // throw bad_variant_access and hide the real message.
    if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
    return std::get<T>(outcome);
}

// A hosted service chosen for writing: meaning search has no model and asks nobody.
std::unique_ptr<SentenceEmbedder> hostedChoice() {
    WritingConfiguration c;
    c.enabled = true;
    c.service = ModelService::openAI;
    c.allowedCloudService = ModelService::openAI;
    c.setModel("gpt-5");
    return std::make_unique<LocalSentenceEmbedder>(c);
}

// The message names the language as English for "en" and for "en-US", which is what the fallback
// test searches with.
const QString englishFallback =
    QStringLiteral("This computer has no sentence model for English. Use keyword search for this language.");

// Returns the message of a std::exception, or a null string when the call succeeds, so comparing
// with an expected message also fails if nothing was thrown.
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
    // Shared because each search and index call is handed the library as well.
    std::shared_ptr<Library> library_;
    std::string book_;
    // Not owned: it points into the embedder that search_ holds, and is valid only as long as
    // search_ is.
    AxisEmbedder* embedder_ = nullptr;
    std::unique_ptr<MeaningSearch> search_;

    quenbar::ProjectSummary summary_;
    // Ids of the chapters a new book already has, used up by chapter() before it adds more.
    std::vector<std::string> spare_;

    // The book's first, empty chapter is taken first.
    std::string chapter(const std::string& title, const QString& text) {
        std::string id;
        if (!spare_.empty()) {
            // Reusing the existing chapter keeps an extra empty one out of the book, which would
            // upset tests that take row 0 or count requests per chapter.
            id = spare_.back();
            spare_.pop_back();
            library_->libraryRenameChapter(id, title);
        } else {
            // Added after the current last row, so book order follows the order of the calls. The
            // ranking test needs this for its tie.
            id = library_->libraryAddChapter(book_, title, library_->libraryChapterRows(book_).back().id).id;
        }
        library_->librarySaveText(id, text.toStdString());
        return id;
    }
    // A save that the chapter's change stamp can tell apart from the last one.
    void edit(const std::string& id, const QString& text) {
        // The stamp counts milliseconds, so two saves within one millisecond could carry the same
        // value and the cached passages would look current. The loop saves again, a millisecond
        // apart, until the stamp differs from this one.
        int64_t before = 0;
        for (const auto& row : library_->libraryChapterRows(book_))
            if (row.id == id) before = row.updatedAtMs;
        while (library_->librarySaveText(id, text.toStdString()).updatedAtMs == before) QThread::msleep(1);
    }
    // The minimum defaults to 1 so that three-letter queries such as "ash" get through; the
    // searches against the fake server pass 6 instead.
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
        // One fixture object serves all the tests, so ids from the previous book must go first.
        spare_.clear();
        for (const auto& row : library_->libraryChapterRows(book_)) spare_.push_back(row.id);
        auto embedder = std::make_unique<AxisEmbedder>();
        // Taken before the move, which hands over ownership but leaves the object at the same
        // address.
        embedder_ = embedder.get();
        search_ = std::make_unique<MeaningSearch>(std::move(embedder));
    }
    void cleanup() {
        // Released in order of dependence: the search first, then the library, and last the folder
        // its database file lies in. From here until the next init() embedder_ dangles.
        search_.reset();
        library_.reset();
        dir_.reset();
    }

    void windowsOfFortyEightWordsNeverCrossABlock() {
        AxisEmbedder::Axes axes(embedder_->calls);
        // 100 words make windows of 48, 48 and 4; the empty paragraph gives none, and the last
        // one, though short, gets its own. That makes four passages.
        quenbar::Document document = quenbar::bindings::documentFromHtml(
            ("<p>" + words(100) + "</p><p></p><p>ash  <b>birch</b></p>").toStdString());
        // The callback is asked whether to stop; this one lets the cutting run to its end.
        const auto cut = MeaningSearch::passages(document, axes, [] { return false; });
        QCOMPARE(cut.size(), std::size_t(4));
        QCOMPARE(cut[0].excerpt.split(' ').size(), 48);
        QCOMPARE(cut[1].excerpt.split(' ').size(), 48);
        QCOMPARE(cut[2].excerpt.split(' ').size(), 4);
        // The third window starts at the 97th word.
        QCOMPARE(cut[2].span.start, uint32_t(96 * 4));
        // The end is exclusive: 100 words take 400 characters less the space missing after the
        // last, so it is 399. The start is 384.
        QCOMPARE(cut[2].span.end, uint32_t(100 * 4 - 1));
        // The empty paragraph still counts as block 1.
        QCOMPARE(cut[3].span.block, uint32_t(2));
        // The bold tag is gone but the double space stays, so an excerpt remains the block's own
        // text and the span's offsets fit it.
        QCOMPARE(cut[3].excerpt, QStringLiteral("ash  birch"));
        QCOMPARE(cut[3].vector[0], cut[3].vector[1]);
        // Passages are scaled to unit length. The raw (1,1,0,0) becomes about 0.707 on both axes,
        // and twice its square is 1.
        QVERIFY(qAbs(cut[3].vector[0] * cut[3].vector[0] * 2 - 1) < 1e-12);
        // Cancelling ends in an exception, not in a shortened list that could be mistaken for the
        // whole chapter.
        QCOMPARE(failure([&] { MeaningSearch::passages(document, axes, [] { return true; }); }),
                 QStringLiteral("cancelled"));
    }

    void scoresRankAndTheThreshold() {
        // Relevance of "ash" against (1,2,2,4) is exactly 0.2 and is dropped.
        chapter("Edge", "ash birch birch cedar cedar doe doe doe doe");
        const auto first = chapter("First", "ash birch");
        // The line break starts a new block, so this chapter yields two passages, "ash birch" in
        // block 0 and "ash" in block 1.
        const auto second = chapter("Second", "ash birch\nash");
        chapter("Nothing", "doe");
        const auto hits = find("ash");
        // The lone "ash" scores 1 and the two "ash birch" passages 1/√2, about 0.707. "Nothing"
        // shares no axis with the query and scores 0.
        QCOMPARE(hits.size(), std::size_t(3));
        QCOMPARE(hits[0].chapter, second);
        QCOMPARE(hits[0].excerpt, QStringLiteral("ash"));
        QCOMPARE(hits[0].span.block, uint32_t(1));
        // Equal relevance keeps the chapters' order.
        QCOMPARE(hits[1].chapter, first);
        QCOMPARE(hits[2].chapter, second);
        QCOMPARE(hits[1].relevance, hits[2].relevance);
        QCOMPARE(find("ash", 0).size(), std::size_t(0));
        QCOMPARE(find("ash", 8, 1, std::nullopt, "").size(), std::size_t(3));
        // A query that embeds to nothing, and one shorter than the minimum, find nothing.
        QCOMPARE(find("zebra").size(), std::size_t(0));
        QCOMPARE(find("  ashes  ", 8, 7).size(), std::size_t(0));
    }

    void aSavedEditReEmbedsOnlyItsChapter() {
        const auto one = chapter("One", words(100));
        chapter("Two", words(60, "birch"));
        // Five passages are embedded but only three are hits: the birch windows score 0 against
        // "ash".
        QCOMPARE(find("ash").size(), std::size_t(3));
        // The query, three windows of the first chapter, two of the second.
        QCOMPARE(embedder_->calls.load(), 1 + 3 + 2);
        // Reset before each step so that the next count covers that step alone.
        embedder_->calls = 0;
        QCOMPARE(find("ash").size(), std::size_t(3));
        QCOMPARE(embedder_->calls.load(), 1);
        embedder_->calls = 0;
        // Ten words make one window, so the next search embeds the query and one passage; the
        // other chapter still comes from the cache.
        edit(one, words(10));
        QCOMPARE(find("ash").size(), std::size_t(1));
        QCOMPARE(embedder_->calls.load(), 1 + 1);
        // The chapter open in the editor is cut from its live text and not kept.
        embedder_->calls = 0;
        // Built in memory and not saved, so the chapter's stamp in the library stays as it was.
        const quenbar::LiveChapter live{one, quenbar::bindings::documentFromHtml("<p>cedar ash</p>")};
        const auto hits = find("ash", 8, 1, live);
        // One hit means the live text replaces the saved one; if both were searched, the ten saved
        // words would match as well.
        QCOMPARE(hits.size(), std::size_t(1));
        QCOMPARE(hits[0].excerpt, QStringLiteral("cedar ash"));
        embedder_->calls = 0;
        // Only the query is embedded, which shows that the live passages did not push the saved
        // ones out of the cache.
        QCOMPARE(find("ash")[0].excerpt, words(10));
        QCOMPARE(embedder_->calls.load(), 1);
        // A deleted chapter leaves the cache; indexing a cached chapter embeds nothing.
        library_->libraryDeleteChapter(one);
        QCOMPARE(find("ash").size(), std::size_t(0));
        embedder_->calls = 0;
        // "en-GB" finds the passages cached under "en", as the region is dropped before the
        // lookup.
        for (const auto& row : library_->libraryChapterRows(book_)) take(search_->index(row, library_, "en-GB"));
        QCOMPARE(embedder_->calls.load(), 0);
    }

    void languagesAndTheMissingModel() {
        chapter("One", "ash");
        find("ash", 8, 1, std::nullopt, "pt-BR");
        // The region is cut off before the embedder is asked.
        QCOMPARE(embedder_->languages.back(), std::string("pt"));
        find("ash", 8, 1, std::nullopt, "und");
        QCOMPARE(embedder_->languages.back(), std::string("en"));
        embedder_->languages.clear();
        take(search_->index(library_->libraryChapterRows(book_)[0], library_, "und"));
        // Comparing the whole list also shows that index() asks for the embedding just once.
        QCOMPARE(embedder_->languages, std::vector<std::string>{"en"});
        // A null embedding becomes an error whose text carries the bare code "xx", where English
        // is given by name.
        const QString missing = failure([&] { find("ash", 8, 1, std::nullopt, "xx"); });
        QCOMPARE(missing, QStringLiteral("This computer has no sentence model for xx. Use keyword search for this language."));
    }

    void theLocalServiceFindsTheSameMeaning() {
        const auto storm = chapter("Storm", "The tide rolled over the shore and the surf broke white.");
        const auto funeral = chapter("Funeral", "They wept at the funeral, heavy with sorrow.");
        chapter("Hearth", "Embers glowed and smoke rose from the burning logs.");
        for (const ModelService service : {ModelService::ollama, ModelService::lmStudio}) {
            FakeEmbeddingService server(service);
            // Each service gets its own search with an empty cache, so the counts below start from
            // zero for both.
            MeaningSearch local(std::make_unique<LocalSentenceEmbedder>(server.configuration()));
            const auto search = [&](const QString& text) {
                return take(local.search({text, book_, "en", std::nullopt, std::nullopt, 8, 6}, library_));
            };
            // No word of the query stands in any passage.
            const auto hits = search("waves of the ocean");
            // The other two chapters fall out at the threshold, although the limit of 8 would
            // leave room for them.
            QCOMPARE(hits.size(), std::size_t(1));
            QCOMPARE(hits[0].chapter, storm);
            QVERIFY(hits[0].relevance > 0.99);
            QCOMPARE(search("mourning and grief")[0].chapter, funeral);
            const std::string model = service == ModelService::ollama ? FakeEmbeddingService::ollamaModel
                                                                      : FakeEmbeddingService::lmStudioModel;
            // Only POST requests carry a text to embed; the others, such as asking for the model
            // list, name no model.
            for (const auto& request : server.http.captured())
                if (request.method == "POST") QVERIFY(request.body.find("\"model\":\"" + model + "\"") != std::string::npos);
            // Three chapters embedded once, and the two queries.
            QCOMPARE(server.embedded.load(), 3 + 2);
        }
    }

    void theServerEmbedsEachChapterOncePerChange() {
        const auto storm = chapter("Storm", "The tide rolled over the shore.");
        chapter("Funeral", "They wept at the funeral.");
        FakeEmbeddingService server;
        MeaningSearch local(std::make_unique<LocalSentenceEmbedder>(server.configuration()));
        // Indexing beforehand fills the cache, so the first search has only its query left to
        // embed.
        for (const auto& row : library_->libraryChapterRows(book_)) take(local.index(row, library_, "en"));
        QCOMPARE(server.embedded.load(), 2);
        const auto search = [&] {
            return take(local.search({"the open sea", book_, "en", std::nullopt, std::nullopt, 8, 6}, library_));
        };
        QCOMPARE(search()[0].chapter, storm);
        QCOMPARE(server.embedded.load(), 2 + 1);
        edit(storm, "Flames and smoke, then the sea.");
        QCOMPARE(search()[0].excerpt, QStringLiteral("Flames and smoke, then the sea."));
        // The changed chapter and the query, nothing else.
        QCOMPARE(server.embedded.load(), 3 + 2);
        // A long chapter goes in batches, and each vector stays with its passage.
        const int windows = LocalSentenceEmbedder::batchSize + 1;
        // Exactly one full window per 48 words, and one window more than a batch holds, so the
        // chapter needs two requests.
        edit(storm, words(48 * windows, "tide"));
        // The limit of 99 replaces the usual 8, which could cut off the later windows this step
        // checks.
        const auto many =
            take(local.search({"the open sea", book_, "en", std::nullopt, std::nullopt, 99, 6}, library_));
        QCOMPARE(many.size(), std::size_t(windows));
        // "tide" and its space take 5 characters, so each window starts 48 * 5 = 240 after the one
        // before.
        QCOMPARE(many.back().span.start, uint32_t((windows - 1) * 48 * 5));
        // The last passage is the one left over for the second request, so its score shows that
        // the second batch was used too.
        QVERIFY(many.back().relevance > 0.99);
        // In order: two chapters indexed, a query, the edited chapter with its query, a query, and
        // the two batches of the long chapter. That is 8 requests.
        QCOMPARE(server.http.count("/api/embed"), 2 + 1 + 2 + 1 + 2);
    }

    void theChosenEmbeddingModelServesWhileListed() {
        chapter("Storm", "The tide rolled over the shore.");
        FakeEmbeddingService server;
        WritingConfiguration c = server.configuration();
        c.setEmbeddingModel(FakeEmbeddingService::otherOllamaModel);
        LocalSentenceEmbedder* embedder = nullptr;
        auto owned = std::make_unique<LocalSentenceEmbedder>(c);
        // Kept because the search takes ownership below and the test still has to change the
        // embedder's configuration later.
        embedder = owned.get();
        MeaningSearch local(std::move(owned));
        // Reads the newest captured request, so it tells the model only when called straight after
        // a search.
        const auto lastModel = [&] {
            const auto requests = server.http.captured();
            return QJsonDocument::fromJson(QByteArray::fromStdString(requests.back().body))["model"].toString();
        };
        take(local.search({"the open sea", book_, "en", std::nullopt, std::nullopt, 8, 6}, library_));
        QCOMPARE(lastModel(), QString(FakeEmbeddingService::otherOllamaModel));
        const int before = server.embedded.load();
        // Another model's vectors are never compared with these: the chapter is embedded again.
        c.setEmbeddingModel("gone:latest");
        // Changes the model under a running search. The name is not in the server's list, so the
        // embedder falls back to a model that is.
        embedder->follow(c);
        take(local.search({"the open sea", book_, "en", std::nullopt, std::nullopt, 8, 6}, library_));
        QCOMPARE(lastModel(), QString(FakeEmbeddingService::ollamaModel));
        // One text for the query and one for the chapter, although the chapter itself was not
        // edited.
        QCOMPARE(server.embedded.load(), before + 2);
    }

    void withoutALocalEmbeddingModelTheFallbackStands() {
        chapter("One", "Robert walked to the lighthouse.");
        // Catches only SearchError, so an exception of another type escapes and fails the test. A
        // search that succeeds gives a null string, which does not equal the fallback message.
        const auto fails = [&](MeaningSearch& search) {
            try {
                take(search.search({"lighthouse", book_, "en-US", std::nullopt, std::nullopt, 8, 6}, library_));
            } catch (const SearchError& error) {
                return QString::fromUtf8(error.what());
            }
            return QString();
        };
        // A server with chat models only is asked for its list and nothing else.
        FakeEmbeddingService chatOnly(ModelService::ollama, false);
        MeaningSearch noEmbedding(std::make_unique<LocalSentenceEmbedder>(chatOnly.configuration()));
        QCOMPARE(fails(noEmbedding), englishFallback);
        // Where a search reports the missing model, indexing ends quietly: take() would throw here
        // if it failed.
        take(noEmbedding.index(library_->libraryChapterRows(book_)[0], library_, "en"));
        QCOMPARE(chatOnly.http.count("/api/embed"), 0);
        // The list is fetched once for the search and once for the indexing, so a missing model is
        // not remembered and one installed later can be found.
        QCOMPARE(chatOnly.http.count("/api/tags"), 2);

        // No server on the port.
        FakeEmbeddingService stopped;
        // Copied before the stop so that it still names the port the server had.
        const WritingConfiguration gone = stopped.configuration();
        stopped.http.stop();
        MeaningSearch unreachable(std::make_unique<LocalSentenceEmbedder>(gone));
        QCOMPARE(fails(unreachable), englishFallback);

        // A hosted service is never asked for vectors; the fake stands where a local one would.
        FakeEmbeddingService watching;
        WritingConfiguration hosted = watching.configuration();
        hosted.service = ModelService::openAI;
        hosted.allowedCloudService = ModelService::openAI;
        // Points the hosted service's port at the fake, so a request sent there by mistake would
        // be captured and counted.
        hosted.ports[model_service::rawValue(ModelService::openAI)] = quint16(watching.http.port());
        MeaningSearch cloud(std::make_unique<LocalSentenceEmbedder>(hosted));
        QCOMPARE(fails(cloud), englishFallback);
        take(cloud.index(library_->libraryChapterRows(book_)[0], library_, "en"));
        // Nor is the local server while writing AI is off.
        WritingConfiguration off = watching.configuration();
        // The service is still the local one here; the switch alone has to keep it from being
        // asked.
        off.enabled = false;
        MeaningSearch resting(std::make_unique<LocalSentenceEmbedder>(off));
        QCOMPARE(fails(resting), englishFallback);
        // Covers the hosted search, the hosted indexing and the search with writing AI off
        // together.
        QCOMPARE(watching.http.captured().size(), std::size_t(0));

        // Too short to search: nothing, and no error.
        QCOMPARE(take(cloud.search({" light ", book_, "en", std::nullopt, std::nullopt, 8, 6}, library_)).size(),
                 std::size_t(0));
    }

    void impactTermsAndRanking() {
        quenbar::BibleEntry entry;
        entry.name = " Robert ";
        quenbar::EntryField aliases;
        aliases.info.key = "aliases";
        aliases.value = "Rob, Robbie;Bobby ,, ; ";
        entry.otherFields.push_back(aliases);
        // Aliases are split at commas and semicolons and trimmed, and empty pieces are dropped.
        // The name comes first, trimmed as well.
        QCOMPARE(MeaningSearch::impactTerms(entry),
                 (std::vector<QString>{"Robert", "Rob", "Robbie", "Bobby"}));
        entry.otherFields[0].value = " , ;";
        QCOMPARE(MeaningSearch::impactTerms(entry), std::vector<QString>{"Robert"});

        // "ash" stands in for the entry: its meaning matches, and "Ash" is also its name.
        entry.name = "Ash";
        entry.otherFields.clear();
        const auto named = chapter("Named", "ASH birch");
        const auto plain = chapter("Plain", "birch cedar\nthe ash tree");
        // "Ashford" is no known word for the embedder, so this chapter can only be found by its
        // letters.
        const auto keyword = chapter("Keyword", "Ashford doe");
        const auto impact = take(search_->impact(entry, library_, summary_));
        QVERIFY(impact.meaningRan);
        // Keyword matches overlapping a meaning match in the same block are dropped.
        QCOMPARE(impact.hits.size(), std::size_t(3));
        QCOMPARE(impact.hits[0].chapter, plain);
        QCOMPARE(impact.hits[0].text, QStringLiteral("the ash tree"));
        // "the ash tree" has relevance 1 and also holds the name; the sum would exceed 1, so the
        // score is held at 0.99, still above a bare keyword match at 0.95.
        QCOMPARE(impact.hits[0].score, 0.99);
        QCOMPARE(impact.hits[1].chapter, keyword);
        QCOMPARE(impact.hits[1].score, 0.95);
        // "ASH birch" has relevance 1/√2 and gains 0.08 for holding the name, about 0.787. It
        // therefore ranks below the keyword match.
        QCOMPARE(impact.hits[2].chapter, named);
        QVERIFY(qAbs(impact.hits[2].score - (std::sqrt(0.5) + 0.08)) < 1e-9);

        // Without a sentence model only the keyword matches remain.
        MeaningSearch shipped(hostedChoice());
        // The missing model is not an error here, unlike in search(): the result says that meaning
        // did not run and keeps the keyword matches.
        const auto names = take(shipped.impact(entry, library_, summary_));
        QVERIFY(!names.meaningRan);
        QCOMPARE(names.hits.size(), std::size_t(3));
        for (const auto& hit : names.hits) QCOMPARE(hit.score, 0.95);
        // A blank name and no aliases leave no terms, so the keyword side finds nothing rather
        // than matching everywhere.
        entry.name = "  ";
        QCOMPARE(take(shipped.impact(entry, library_, summary_)).hits.size(), std::size_t(0));
    }
};

QTEST_MAIN(MeaningSearchTest)
#include "meaning_search_test.moc"
