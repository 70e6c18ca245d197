// Each local analysis of a 150,000-word book (the sample novel's chapters repeated),
// from reading its chapters to the translated report, against one word-count pass
// over the same text held in one buffer: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "analysis/mod.h"
#include "document.h"
#include "sample.h"
#include "store/library.h"
#include "store/queries.h"
#include "word_break.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t book_words = 150000;

std::vector<quenbar::store::NewChapter> book_chapters() {
    std::vector<quenbar::store::NewChapter> chapters;
    uint64_t words = 0;
    while (words < book_words) {
        for (const auto& chapter : quenbar::sample::chapters()) {
            chapters.push_back(chapter);
            words += chapter.word_count;
        }
    }
    return chapters;
}

const std::string& book_text() {
    static const std::string text = [] {
        std::string out;
        for (const auto& chapter : book_chapters())
            out += quenbar::document::plain_text(quenbar::document::from_html(chapter.content_html)) + "\n";
        return out;
    }();
    return text;
}

class Book {
public:
    Book() : folder_(fs::temp_directory_path() / ("quenbar-analysis-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        library_ = quenbar::store::open_library((folder_ / "library.sqlite").string());
        auto lock = library_->lock();
        id_ = quenbar::store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                                book_chapters(), 1);
    }
    ~Book() {
        library_.reset();
        fs::remove_all(folder_);
    }
    quenbar::store::Library& library() { return *library_; }
    const std::string& id() const { return id_; }

private:
    fs::path folder_;
    std::shared_ptr<quenbar::store::Library> library_;
    std::string id_;
};

Book& book() {
    static Book shared;
    return shared;
}

void WordCount(benchmark::State& state) {
    const std::string& text = book_text();
    for (auto _ : state) benchmark::DoNotOptimize(quenbar::word_break::count_words(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(WordCount)->Unit(benchmark::kMillisecond);

void Analysis(benchmark::State& state, const char* id) {
    for (auto _ : state) {
        auto report = quenbar::analysis::run_analysis(book().library(), book().id(), id, {});
        benchmark::DoNotOptimize(report.blocks.data());
    }
}

#define QUENBAR_ANALYSIS(name, id) BENCHMARK_CAPTURE(Analysis, name, id)->Unit(benchmark::kMillisecond)
QUENBAR_ANALYSIS(readability, "analysis:readability");
QUENBAR_ANALYSIS(difficulty, "analysis:difficulty");
QUENBAR_ANALYSIS(sentences, "analysis:sentences");
QUENBAR_ANALYSIS(prose_rhythm, "analysis:prose-rhythm");
QUENBAR_ANALYSIS(vocabulary, "analysis:vocabulary");
QUENBAR_ANALYSIS(vocab_complexity, "analysis:vocab-complexity");
QUENBAR_ANALYSIS(reading_time, "analysis:reading-time");
QUENBAR_ANALYSIS(words, "analysis:words");
QUENBAR_ANALYSIS(repetition, "analysis:repetition");
QUENBAR_ANALYSIS(passive, "analysis:passive");
QUENBAR_ANALYSIS(show_tell, "analysis:show-tell");
QUENBAR_ANALYSIS(sensory, "analysis:sensory");
QUENBAR_ANALYSIS(narrative_distance, "analysis:narrative-distance");
QUENBAR_ANALYSIS(rhetorical, "analysis:rhetorical");
QUENBAR_ANALYSIS(dialogue_tags, "analysis:dialogue-tags");
QUENBAR_ANALYSIS(pacing, "analysis:pacing");
QUENBAR_ANALYSIS(dialogue, "analysis:dialogue");
QUENBAR_ANALYSIS(opening_lines, "analysis:opening-lines");
QUENBAR_ANALYSIS(lines, "analysis:lines");
QUENBAR_ANALYSIS(para_length, "analysis:para-length");
QUENBAR_ANALYSIS(sentence_starters, "analysis:sentence-starters");
QUENBAR_ANALYSIS(filler_words, "analysis:filler-words");
QUENBAR_ANALYSIS(velocity, "analysis:velocity");
QUENBAR_ANALYSIS(word_cloud, "publishing:word-cloud");
QUENBAR_ANALYSIS(adverb_scanner, "analysis:adverb-scanner");

}  // namespace

BENCHMARK_MAIN();
