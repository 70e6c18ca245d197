#pragma once
// A 150,000-word book, the sample novel's chapters repeated, in a library of its own
// that lives in a temporary folder for as long as the bench holds it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "text/document.h"
#include "transfer/sample.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::bench {

inline constexpr uint64_t book_words = 150000;

inline std::vector<store::NewChapter> book_chapters() {
    std::vector<store::NewChapter> chapters;
    uint64_t words = 0;
    while (words < book_words) {
        for (const auto& chapter : sample::chapters()) {
            chapters.push_back(chapter);
            words += chapter.word_count;
        }
    }
    return chapters;
}

// The book's text as one buffer: every paragraph, one after another.
inline const std::string& book_text() {
    static const std::string text = [] {
        std::string out;
        for (const auto& chapter : book_chapters())
            out += document::plain_text(document::from_html(chapter.content_html)) + "\n";
        return out;
    }();
    return text;
}

class SampleBook {
public:
    // The folder is named after the bench, so two benches running at once never share one.
    explicit SampleBook(const std::string& bench)
        : folder_(std::filesystem::temp_directory_path() /
                  ("quenbar-" + bench + "-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        library_ = store::open_library((folder_ / "library.sqlite").string());
        auto lock = library_->lock();
        id_ = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                       book_chapters(), 1);
    }
    ~SampleBook() {
        library_.reset();
        std::filesystem::remove_all(folder_);
    }
    SampleBook(const SampleBook&) = delete;
    SampleBook& operator=(const SampleBook&) = delete;

    store::Library& library() { return *library_; }
    const std::string& id() const { return id_; }

private:
    std::filesystem::path folder_;
    std::shared_ptr<store::Library> library_;
    std::string id_;
};

}  // namespace quenbar::bench
