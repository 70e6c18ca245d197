// Writes the library the editor measurement (quenbar --perf) runs on: one book titled
// "A Study in Scarlet · performance manuscript" made of the novel's chapters, repeated,
// with one chapter of about 50,000 words after the first round, cut off at exactly the
// requested number of words as the core counts them.
//
//   quenbar-perf-fixture <novel text> <new library file> [words, default 150000]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "text/document.h"
#include "text/editor_text.h"
#include "transfer/sample.h"
#include "library/books.h"
#include "store/ids.h"
#include "store/library.h"
#include "store/queries.h"

namespace {

using namespace quenbar;

constexpr const char* fixture_title = "A Study in Scarlet \u00B7 performance manuscript";
constexpr uint64_t long_chapter_words = 50000;

struct Paragraph {
    DocBlock block;
    uint64_t words = 0;
};

struct SourceChapter {
    std::string title;
    std::vector<Paragraph> paragraphs;
};

std::vector<SourceChapter> read_novel(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<SourceChapter> chapters;
    for (const store::NewChapter& chapter : sample::split_chapters(text.str())) {
        SourceChapter source{chapter.title, {}};
        for (DocBlock& block : document::from_html(chapter.content_html).blocks) {
            const uint64_t words = editor_text::count_text_words(document::block_text(block));
            source.paragraphs.push_back({std::move(block), words});
        }
        chapters.push_back(std::move(source));
    }
    if (chapters.empty()) throw std::runtime_error(path + ": no chapters in the text");
    return chapters;
}

class BookWriter {
public:
    explicit BookWriter(uint64_t target) : target_(target) {}

    bool full() const { return total_ == target_; }

    // Adds the paragraph when it still fits; the chapter under way grows by it.
    bool add(const Paragraph& paragraph) {
        if (total_ + paragraph.words > target_) return false;
        open_.blocks.push_back(paragraph.block);
        open_words_ += paragraph.words;
        total_ += paragraph.words;
        return true;
    }

    uint64_t open_words() const { return open_words_; }

    void close(const std::string& title) {
        if (open_.blocks.empty()) return;
        chapters_.push_back({title, document::to_html(open_), open_words_});
        open_ = {};
        open_words_ = 0;
    }

    const std::vector<store::NewChapter>& chapters() const { return chapters_; }

private:
    uint64_t target_;
    uint64_t total_ = 0;
    Document open_;
    uint64_t open_words_ = 0;
    std::vector<store::NewChapter> chapters_;
};

std::vector<store::NewChapter> compose(const std::vector<SourceChapter>& novel, uint64_t target) {
    BookWriter book(target);
    // One round of the novel's chapters as they are.
    for (const SourceChapter& chapter : novel) {
        for (const Paragraph& paragraph : chapter.paragraphs)
            if (!book.add(paragraph)) break;
        book.close(chapter.title);
        if (book.full()) return book.chapters();
    }
    // The long chapter: the novel read on from its start until it holds the long chapter's words.
    for (bool stop = false; !stop && !book.full();) {
        for (const SourceChapter& chapter : novel) {
            for (const Paragraph& paragraph : chapter.paragraphs) {
                if (book.open_words() >= long_chapter_words || !book.add(paragraph)) {
                    stop = true;
                    break;
                }
            }
            if (stop) break;
        }
    }
    book.close(novel.front().title + ", the whole story");
    // Further rounds until the book is full. Once a paragraph would overshoot, the chapter
    // under way stays open and takes the paragraphs that still fit, so it ends on exactly
    // the words asked for.
    std::string filling;
    while (!book.full()) {
        bool added = false;
        for (const SourceChapter& chapter : novel) {
            for (const Paragraph& paragraph : chapter.paragraphs) {
                if (book.full()) break;
                if (book.add(paragraph)) {
                    added = true;
                } else if (filling.empty()) {
                    filling = chapter.title;
                }
            }
            if (filling.empty()) book.close(chapter.title);
            if (book.full()) break;
        }
        if (!added) throw std::runtime_error("no paragraph of the novel fits the words still missing");
    }
    book.close(filling);
    return book.chapters();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: quenbar-perf-fixture <novel text> <new library file> [words]\n", stderr);
        return 2;
    }
    const std::string library_path = argv[2];
    const uint64_t target = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 150000;
    struct stat existing {};
    if (::stat(library_path.c_str(), &existing) == 0) {
        std::fprintf(stderr, "quenbar-perf-fixture: %s already exists\n", library_path.c_str());
        return 1;
    }
    try {
        const std::vector<store::NewChapter> chapters = compose(read_novel(argv[1]), target);
        {
            auto library = store::open_library(library_path);
            auto lock = library->lock();
            store::create_project_tx(lock.connection(),
                                     {.title = fixture_title, .manuscript_language = "en",
                                      .description = "The editor measurement's manuscript."},
                                     chapters, store::now_ms());
        }
        // The measurement takes the book by the core's own total, so that is what is checked.
        auto library = store::open_library(library_path);
        for (const ProjectSummary& book : store::project_cards(*library)) {
            if (book.title != fixture_title) continue;
            if (book.wordCount != target) {
                std::fprintf(stderr, "quenbar-perf-fixture: the core counts %llu words, not %llu\n",
                             static_cast<unsigned long long>(book.wordCount), static_cast<unsigned long long>(target));
                return 1;
            }
            std::printf("%s: %u chapters, %llu words\n", library_path.c_str(), book.chapterCount,
                        static_cast<unsigned long long>(book.wordCount));
            return 0;
        }
        std::fputs("quenbar-perf-fixture: the book was not written\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenbar-perf-fixture: %s\n", error.what());
        return 1;
    }
}
