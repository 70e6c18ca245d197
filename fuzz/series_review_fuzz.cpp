// A series continuity reply is model output, read against books the app hands back: any
// reply and any books give a result or a refusal, and every finding kept quotes the
// material of at least two different books.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "store/core_error.h"
#include "series/continuity.h"

using namespace quenbar;

// The input is cut at 0x01 bytes: up to four label and material pairs, then the reply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01 && pieces.size() < 9) pieces.emplace_back();
        else pieces.back().push_back(static_cast<char>(data[i]));
    }
    std::vector<SeriesReviewBook> books;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        books.push_back({"id" + std::to_string(i / 2), pieces[i], "Title", pieces[i + 1]});
    const std::string& reply = pieces.size() % 2 ? pieces.back() : pieces.front();
    try {
        const SeriesReviewResult result = series::continuity::parse_report(books, reply);
        if (result.findings.size() > series::continuity::most_findings) std::abort();
        for (const auto& finding : result.findings) {
            std::set<std::string> cited;
            for (const auto& source : finding.sources) {
                bool found = false;
                for (const auto& book : books)
                    if (book.id == source.bookId && book.material.find(source.quote) != std::string::npos) found = true;
                if (!found || source.quote.empty()) std::abort();
                cited.insert(source.bookId);
            }
            if (cited.size() < 2) std::abort();
        }
    } catch (const CoreError& error) {
        if (error.kind() != CoreError::Kind::Refused) std::abort();
    }
    return 0;
}
