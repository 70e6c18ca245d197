#pragma once
// The sample book as the library holds it, and what a file made of it imports as,
// for the tests that send that book out through other programs and back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "quenbar/bindings.h"

namespace quenbar {

struct BookChapter {
    std::string title;
    std::string html;
    uint64_t words = 0;
};

// The italic phrases of a chapter's HTML, in order and trimmed.
inline std::vector<std::string> italic_phrases(const std::string& html) {
    std::vector<std::string> phrases;
    for (std::size_t at = html.find("<em>"); at != std::string::npos; at = html.find("<em>", at)) {
        at += 4;
        const std::size_t end = html.find("</em>", at);
        if (end == std::string::npos) break;
        std::string phrase = html.substr(at, end - at);
        const auto first = phrase.find_first_not_of(' ');
        phrase = first == std::string::npos ? "" : phrase.substr(first, phrase.find_last_not_of(' ') - first + 1);
        if (!phrase.empty()) phrases.push_back(phrase);
    }
    return phrases;
}

inline uint64_t total_words(const std::vector<BookChapter>& chapters) {
    return std::accumulate(chapters.begin(), chapters.end(), uint64_t(0),
                           [](uint64_t sum, const BookChapter& chapter) { return sum + chapter.words; });
}

inline std::vector<std::string> titles_of(const std::vector<BookChapter>& chapters) {
    std::vector<std::string> titles;
    for (const auto& chapter : chapters) titles.push_back(chapter.title);
    return titles;
}

// Adds the sample book and returns its id and chapters.
inline std::string sample_book(bindings::BookLibrary& library, std::vector<BookChapter>& chapters) {
    const std::string book = library.sampleBook().book.id;
    for (const ChapterSummary& row : library.libraryChapterRows(book))
        chapters.push_back({row.title, bindings::documentToHtml(library.libraryChapterDocument(row.id)), row.wordCount});
    return book;
}

struct ImportedBook {
    std::string title;
    std::vector<BookChapter> chapters;
};

inline ImportedBook import_book(const std::string& path) {
    bindings::ImportDraft draft = bindings::importLoadSource(ImportSource{ImportSource::file{path}});
    ImportedBook book{draft.review().suggestedTitle, {}};
    for (const DraftContent& chapter : draft.chapters()) book.chapters.push_back({chapter.title, chapter.html, chapter.wordCount});
    return book;
}

// Runs a shell command; true when it exits with status 0.
inline bool run_command(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace quenbar
