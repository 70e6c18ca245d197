/*
 * Cuts a book's chapters into passages for single model requests and records which ones a full
 * scan has read. bible_scan_state builds the plan: scan_passages splits the text, and a full scan
 * drops passages whose fingerprints are already stored. Once a passage has been read,
 * mark_passage_scanned checks it against the chapter as it now stands and adds its fingerprint to
 * the stored list. Both calls need the same book and profile, since these form the key of that
 * list. The prompt and the entity limit for a passage follow from its weight.
 */
#include "ai/story_ai_scan.h"

#include <algorithm>
#include <unordered_set>

#include "ai/ai_reports/digest.h"
#include "bible/bible.h"
#include "text/document.h"
#include "shared/safe_json.h"
#include "store/settings.h"
#include "ai/story_ai_damaged.h"
#include "ai/story_ai_passage.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::story_ai {
namespace {

constexpr std::size_t progress_limit = 16384;
constexpr std::size_t quick_passages = 8;
// bible_scan_instructions and entity_limit compare against this value too, so changing it also
// moves the point where the larger answer limits begin.
constexpr uint64_t plain_budget = 6000;
constexpr uint64_t wide_budget = 10000;

// Takes three bytes at a time as a 24-bit number and writes it as four 6-bit characters. A
// remainder of one byte gives two characters and of two bytes gives three, with no "=" padding: a
// 32-byte hash becomes 40 + 3 = 43 characters.
std::string base64url(const std::string& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t matter: where char is signed, a byte above 127 would otherwise turn
        // negative and spill set bits over its neighbours.
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
    }
    if (bytes.size() - i == 1) {
        const uint32_t n = uint8_t(bytes[i]) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
    } else if (bytes.size() - i == 2) {
        const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        for (int shift : {18, 12, 6}) out += alphabet[(n >> shift) & 63];
    }
    return out;
}

std::string digest(std::string_view bytes) {
    ai_reports::Sha256 sha;
    sha.add(bytes);
    return base64url(sha.finish());
}

bool is_blank(std::string_view text) { return text_helpers::trim_white_space(text).empty(); }

}  // namespace

// Depends on the chapter and the exact text, not on the position. Two equal passages in one
// chapter share a fingerprint, so marking one marks both, and an edited passage counts as unread.
std::string passage_fingerprint(const BibleScanPassage& passage) {
    ai_reports::Sha256 sha;
    sha.add_item(passage.chapterId);
    sha.add(passage.text);
    return base64url(sha.finish());
}

std::string chapter_plain_text(const std::vector<std::string>& paragraphs) {
    std::string plain;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) plain += '\n';
        plain += paragraphs[i];
    }
    return plain;
}

std::string chapter_plain_text_of_html(const std::string& html) {
    return chapter_plain_text(document::paragraph_texts(document::from_html(html).blocks));
}

std::vector<BibleScanPassage> scan_passages(store::Library& library, const std::string& book_id, bool full,
                                            bool wide_context) {
    std::vector<bible::ChapterText> chapters;
    {
        // The lock covers the load alone; splitting then works on the loaded copy without holding
        // up other users of the library.
        auto lock = library.lock();
        chapters = bible::load_chapter_html(lock.connection(), book_id, std::nullopt);
    }
    const uint64_t budget = wide_context ? wide_budget : plain_budget;
    std::vector<BibleScanPassage> passages;
    for (const auto& chapter : chapters) {
        const std::string plain = chapter_plain_text(chapter.paragraphs);
        PassageSplitter splitter{plain, 0, budget};
        while (const auto range = next_passage(splitter)) {
            const std::string_view text = std::string_view(plain).substr(range->first, range->second - range->first);
            // check_source_passage refuses blank text, so a blank passage let through here could
            // not be marked as read and would stay in the plan.
            if (is_blank(text)) continue;
            // The view points into plain, which ends with this chapter's turn of the loop, so the
            // passage needs its own copy of the text.
            passages.push_back(BibleScanPassage{chapter.id, chapter.title, std::string(text)});
        }
    }
    if (full || passages.size() <= quick_passages) return passages;
    std::vector<BibleScanPassage> sample;
    const std::size_t n = passages.size();
    // Spreads the picks evenly from the first passage to the last. With n = 20 the indices are 0,
    // 2, 5, 8, 10, 13, 16 and 19. They cannot repeat, because more than eight passages are left at
    // this point.
    for (std::size_t k = 0; k < quick_passages; ++k) sample.push_back(passages[k * (n - 1) / (quick_passages - 1)]);
    return sample;
}

std::vector<BibleScanPassage> book_scan_request(store::Library& library, const std::string& book_id, bool full) {
    return scan_passages(library, book_id, full, false);
}

BibleScanPlan bible_scan_state(store::Library& library, const std::string& book_id, bool full, bool wide_context,
                               const std::string& profile) {
    auto passages = scan_passages(library, book_id, full, wide_context);
    // Counted before read passages are removed, so the total and the list together show progress:
    // 40 passages with 15 read give a total of 40 and a list of 25.
    const auto total = static_cast<uint32_t>(passages.size());
    // A quick scan neither reads stored progress nor checks the profile; its total is the size of
    // the sample.
    if (!full) return BibleScanPlan{total, std::move(passages)};
    const std::string key = scan_progress_key(book_id, profile);
    const auto progress =
        guard_damaged(library, book_id, [&](store::Connection& c) { return load_scan_progress(c, key); });
    const std::unordered_set<std::string> read(progress.begin(), progress.end());
    std::erase_if(passages, [&](const BibleScanPassage& p) { return read.contains(passage_fingerprint(p)); });
    return BibleScanPlan{total, std::move(passages)};
}

// The profile goes into the key as a digest, which keeps the key short and free of the profile's
// own text. The 1024 limit counts bytes.
std::string scan_progress_key(const std::string& book_id, const std::string& profile) {
    if (is_blank(profile) || profile.size() > 1024)
        throw CoreError::refused("Choose a writing provider and model before scanning.");
    return "ai.bible_scan.v1:" + book_id + ":" + digest(profile);
}

std::vector<std::string> load_scan_progress(store::Connection& connection, const std::string& key) {
    const auto stored = store::get_setting(connection, key);
    std::vector<std::string> list;
    // No stored value means nothing has been read yet; that is not damage.
    if (!stored) return list;
    const auto value = safe_json::parse_whole(*stored);
    const auto unreadable = [&] { return DamagedValue(key, CoreError::refused("Saved scan progress could not be read.")); };
    if (!value || !value->is_array()) throw unreadable();
    for (const auto& item : *value) {
        // One entry that is not a string makes the whole list unreadable, rather than being
        // skipped.
        if (!item.is_string()) throw unreadable();
        list.push_back(item.get<std::string>());
    }
    return list;
}

// Reads the list, changes it and writes it back, so the caller should hold a transaction around
// it, as mark_passage_scanned does. A fingerprint already present leaves the setting untouched.
void remember_passage(store::Connection& connection, const std::string& key, const BibleScanPassage& passage) {
    auto list = load_scan_progress(connection, key);
    const std::string fingerprint = passage_fingerprint(passage);
    if (std::find(list.begin(), list.end(), fingerprint) != list.end()) return;
    list.push_back(fingerprint);
    // New entries go to the back, so the oldest are dropped first: 16385 entries lose the one at
    // the front. A dropped passage shows up as unread in the next plan.
    if (list.size() > progress_limit) list.erase(list.begin(), list.end() - progress_limit);
    store::set_setting(connection, key, safe_json::write(safe_json::Value(list)));
}

SourceChapter check_source_passage(store::Connection& connection, const std::string& book_id,
                                   const BibleScanPassage& passage) {
    if (!store::chapter_in_book(connection, passage.chapterId, book_id))
        throw CoreError::refused("This chapter belongs to another book.");
    SourceChapter source{store::chapter_summary(connection, passage.chapterId),
                         chapter_plain_text_of_html(store::chapter_html(connection, passage.chapterId))};
    // The passage must still occur word for word somewhere in the chapter; edits elsewhere do no
    // harm. The blank test is needed because an empty string is found in any text. Paragraphs are
    // joined with the same line feed as during the scan, so a passage that spans several can still
    // match.
    if (is_blank(passage.text) || source.plain_text.find(passage.text) == std::string::npos)
        throw CoreError::refused("This chapter changed during the scan. Scan it again.");
    return source;
}

void mark_passage_scanned(store::Library& library, const std::string& book_id, const BibleScanPassage& source,
                          const std::string& profile) {
    const std::string key = scan_progress_key(book_id, profile);
    guard_damaged(library, book_id, [&](store::Connection& connection) {
        // The check and the update share one transaction, so the fingerprint is stored against the
        // chapter text that was checked. If the check throws, commit is not reached.
        store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
        check_source_passage(connection, book_id, source);
        remember_passage(connection, key, source);
        transaction.commit();
    });
}

WritingPrompt scan_prompt_template(const std::string& passage) {
    return WritingPrompt{writing_catalogs::text(writing_catalogs::writer_actions(), "scan"), passage, 1600, 0.2, true};
}

// A passage above the plain budget may hold more names, so its prompt asks for up to 20 entities
// and allows 2800 tokens instead of 1600. A weight of exactly 6000 keeps the smaller limits. The
// wording searched for must match the catalogue's text exactly, or the prompt goes on asking for
// 12.
WritingPrompt bible_scan_instructions(const std::string& passage) {
    WritingPrompt prompt = scan_prompt_template(passage);
    if (text_weight(passage) <= plain_budget) return prompt;
    static constexpr std::string_view twelve = "at most 12 total entities";
    static constexpr std::string_view twenty = "at most 20 total entities";
    for (auto at = prompt.system.find(twelve); at != std::string::npos; at = prompt.system.find(twelve, at + twenty.size()))
        prompt.system.replace(at, twelve.size(), twenty);
    prompt.maxTokens = 2800;
    return prompt;
}

// Uses the same threshold as bible_scan_instructions; the two must change together so that the
// limit agrees with what the prompt asked for.
uint32_t entity_limit(std::string_view passage) { return text_weight(passage) <= plain_budget ? 12 : 20; }

}  // namespace quenbar::story_ai
