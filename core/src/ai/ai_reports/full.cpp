/*
 * Gives the full report its helpers: the coverage line, an empty scan state, a digest over text
 * parts and the storage key of a report for one book.
 */
#include "ai/ai_reports/full.h"

#include <openssl/evp.h>

#include "ai/ai_reports/input.h"
#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::ai_reports::full {

void refresh_coverage(ReportInput& input) {
    uint64_t total = 0;
    for (const ReportChapterInput& chapter : input.chapters) total += chapter.totalWords;
    input.summary = coverage_line(input.chapters, total, true);
}

FullReportScanState new_scan_state() { return {}; }

std::string parts_digest(const std::vector<std::string>& parts) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        // Freed by hand on this path as well, since no owner holds the context; a null context is
        // accepted.
        EVP_MD_CTX_free(context);
        throw CoreError::storage(localization::text("Could not compute a digest."));
    }
    for (const std::string& part : parts) {
        // The length prefix keeps part boundaries in the digest, so {"ab", "c"} and {"a", "bc"}
        // are hashed as different input.
        unsigned char length[8];
        uint64_t size = part.size();
        for (unsigned char& byte : length) {
            byte = static_cast<unsigned char>(size & 0xFF);
            size >>= 8;
        }
        EVP_DigestUpdate(context, length, sizeof length);
        EVP_DigestUpdate(context, part.data(), part.size());
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    EVP_DigestFinal_ex(context, digest, &digest_length);
    EVP_MD_CTX_free(context);

    // The 32 digest bytes encode to 44 characters plus the terminating null that EVP_EncodeBlock
    // writes, which fits in 64. Stripping the one '=' leaves 43.
    unsigned char encoded[64];
    const int written = EVP_EncodeBlock(encoded, digest, static_cast<int>(digest_length));
    std::string text(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return text;
}

std::string report_key(const std::string& book_id, const std::string& report_id) {
    return "ai.full-report.v1." + report_id + ":" + book_id;
}

}  // namespace quenbar::ai_reports::full
