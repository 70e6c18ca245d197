#pragma once
// A 10,000-word chapter of real prose: the sample novel's paragraphs, with their
// typographic quotes and dashes, for the benches of the text path.

#include <string>

#include "text/document.h"
#include "text/editor_text.h"
#include "transfer/sample.h"

namespace quenbar::bench {

inline const Document& prose_chapter() {
    static const Document chapter = [] {
        Document out;
        uint64_t words = 0;
        for (const auto& sample_chapter : sample::chapters()) {
            for (DocBlock& block : document::from_html(sample_chapter.content_html).blocks) {
                if (words >= 10000) return out;
                words += editor_text::count_text_words(document::block_text(block));
                out.blocks.push_back(std::move(block));
            }
        }
        return out;
    }();
    return chapter;
}

}  // namespace quenbar::bench
