#pragma once
// One chapter as every analysis reads it.

#include <cstdint>
#include <string>

#include <quenbar/records.h>

namespace quenbar::analysis {

struct AnalysisChapter {
    std::string id;
    std::string title;
    Document document;
    // Every block's text joined with line feeds.
    std::string plain_text;
    // plain_text with every white-space run made one space, trimmed.
    std::string collapsed_text;
    // As stored with the chapter; the analyses never recount it.
    uint64_t word_count = 0;
};

}  // namespace quenbar::analysis
