// Manuscript files come from anywhere: every reader must take any bytes and either
// fail cleanly or return blocks that hold what every reader promises. Seeds under
// seeds/import_readers_fuzz carry the reader's number as their first byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "transfer/import/docx_reader.h"
#include "transfer/import/epub_reader.h"
#include "transfer/import/odt_reader.h"
#include "transfer/import/rtf_reader.h"
#include "transfer/import/text_reader.h"
#include "transfer/split.h"

namespace {

using quenbar::import::ImportBlock;
using quenbar::import::ImportedText;

void check(const ImportedText& text) {
    for (const ImportBlock& block : text.blocks) {
        if (block.kind == ImportBlock::Kind::sceneBreak && !block.runs.empty()) std::abort();
        if (block.kind == ImportBlock::Kind::heading && (block.level < 1 || block.level > 3)) std::abort();
        for (std::size_t i = 1; i < block.runs.size(); ++i)
            if (block.runs[i].italic == block.runs[i - 1].italic && block.runs[i].bold == block.runs[i - 1].bold)
                std::abort();
    }
    const auto split = quenbar::split::split_chapters(text.blocks, text.has_headings);
    for (const auto& chapter : split.chapters)
        if (chapter.title.empty()) std::abort();
}

}  // namespace

// The first byte picks the reader; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    try {
        switch (data[0] % 6) {
        case 0: check(quenbar::import::read_docx(bytes)); break;
        case 1: check(quenbar::import::read_odt(bytes)); break;
        case 2: check(quenbar::import::read_epub(bytes)); break;
        case 3: check(quenbar::import::rtf::read_rtf(bytes)); break;
        case 4: check(quenbar::import::read_markdown(quenbar::import::decode_text(bytes))); break;
        default: check(quenbar::import::read_plain_text(quenbar::import::decode_text(bytes)).text); break;
        }
    } catch (const std::exception&) {
        // A file a reader refuses is an answer, not a fault.
    }
    return 0;
}
