// Writes a library for the start-up bench: a number of books, each of a number of
// chapters of the sample novel's prose, inserted the way the core creates books.
//
//   quenbar_startup_library <library file> <books> <chapters per book> <words per chapter>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "text/document.h"
#include "text/editor_text.h"
#include "transfer/sample.h"
#include "store/library.h"
#include "store/queries.h"

namespace {

using namespace quenbar;

// Paragraphs of the sample chapters, in order and repeated, until `words` is reached.
store::NewChapter prose_chapter(const std::string& title, uint64_t words) {
    Document document;
    uint64_t counted = 0;
    while (counted < words) {
        for (const auto& chapter : sample::chapters()) {
            for (DocBlock& block : document::from_html(chapter.content_html).blocks) {
                if (counted >= words) break;
                counted += editor_text::count_text_words(document::block_text(block));
                document.blocks.push_back(std::move(block));
            }
        }
    }
    return {title, document::to_html(document), editor_text::count_text_words(document::plain_text(document))};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fputs("usage: quenbar_startup_library <library file> <books> <chapters per book> <words per chapter>\n",
                   stderr);
        return 2;
    }
    const int books = std::atoi(argv[2]);
    const int chapters = std::atoi(argv[3]);
    const store::NewChapter text = prose_chapter("", std::strtoull(argv[4], nullptr, 10));

    auto library = store::open_library(argv[1]);
    auto lock = library->lock();
    // Books a minute apart, so the home orders them as days of use would.
    const int64_t start = static_cast<int64_t>(std::time(nullptr)) * 1000 - int64_t{books} * 60000;
    for (int b = 0; b < books; ++b) {
        std::vector<store::NewChapter> contents(chapters, text);
        for (int c = 0; c < chapters; ++c) contents[c].title = "Chapter " + std::to_string(c + 1);
        store::create_project_tx(lock.connection(),
                                 {.title = "Book " + std::to_string(b + 1), .manuscript_language = "en",
                                  .description = "A generated book for timing start-up."},
                                 contents, start + int64_t{b} * 60000);
    }
    return 0;
}
