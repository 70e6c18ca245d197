/*
 * Sums a book's words per act and turns the sums into the bars, cards, markers and chapter rows of
 * one view. The chapters are read once under the library lock, and each act then filters that same
 * list. Chapters outside acts 1 to 3 still count in the book's total, so the three shares can add
 * up to less than 100%.
 */
#include "planning/matrix_acts.h"

#include <algorithm>
#include <cmath>

#include "localization/localization.h"
#include "store/queries.h"

namespace quenbar::matrix {
namespace {

struct Act {
    uint8_t number;
    const char* label;
    Tone tone;
    int64_t ideal;
};

constexpr Act acts[] = {{1, "Act I \u2014 Setup", Tone::info, 25},
                        {2, "Act II \u2014 Confrontation", Tone::warning, 50},
                        {3, "Act III \u2014 Resolution", Tone::success, 25}};

struct Chapter {
    std::string id;
    std::string title;
    uint64_t wordCount;
    int64_t act;
};

// The formatter takes an unsigned number, so the sign is written apart from the magnitude: -12
// gives "-" and then 12. Zero gets no sign.
std::string signed_number(int64_t n) {
    return (n > 0 ? "+" : n < 0 ? "-" : "") + localization::format_count(uint64_t(n < 0 ? -n : n));
}

}  // namespace

ThreeActs act_structure(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    store::project_summary(lock.connection(), book_id);
    // The shared chapter summary reads act 0 as act 1; here it must stay outside the acts.
    const auto chapters = store::collect_rows(
        lock.connection(),
        store::Cached{"SELECT id,title,word_count,act FROM chapter WHERE project_id=?1 ORDER BY position"}, {book_id},
        [](const store::Row& row) {
            // A negative stored count becomes 0 before the cast; cast directly, -1 would wrap to a
            // huge unsigned number.
            return Chapter{row.text(0), row.text(1), static_cast<uint64_t>(std::max<int64_t>(row.integer(2), 0)),
                           row.integer(3)};
        });

    uint64_t book_words = 0;
    for (const auto& chapter : chapters) book_words += chapter.wordCount;

    ThreeActs view;
    for (const Act& act : acts) {
        uint64_t words = 0;
        size_t count = 0;
        for (const auto& chapter : chapters)
            if (chapter.act == act.number) {
                ++count;
                words += chapter.wordCount;
            }
        const double fraction = book_words == 0 ? 0.0 : double(words) / double(book_words);
        // Rounds to a whole percent, halves upward: 1 word of 8 is 12.5 and shows as 13%.
        const int64_t share = std::llround(fraction * 100);
        const int64_t difference = share - act.ideal;
        // Exactly 10 points away still passes. With an ideal of 25, a share of 35 gets no label,
        // while 36 gives "+11% vs ideal". An act without chapters is never flagged.
        const bool off = (difference > 10 || difference < -10) && count > 0;
        const std::string share_text = localization::format_count(uint64_t(std::max<int64_t>(share, 0))) + "%";
        const std::string words_text = localization::format_count(words);

        ActBar bar;
        bar.act = act.number;
        bar.label = act.label;
        bar.words = words;
        bar.fraction = fraction;
        // Tests the unrounded fraction, so 0.096 leaves the bar unlabelled although its card reads
        // 10%.
        if (fraction >= 0.1) bar.pctLabel = share_text;
        bar.tooltip = std::string(act.label) + ": " + words_text + " words (" + share_text + ")";
        bar.tone = act.tone;
        bar.legend = "(" + words_text + "w \u00b7 " + localization::format_count(count) + " ch)";
        view.bars.push_back(std::move(bar));

        ActCard card;
        card.title = "ACT" + localization::format_count(act.number);
        card.pctLabel = share_text;
        card.idealLabel = "Ideal: ~" + localization::format_count(uint64_t(act.ideal)) + "%";
        if (off) {
            card.diffLabel = signed_number(difference) + "% vs ideal";
            card.diffTone = difference > 0 ? Tone::warning : Tone::info;
        }
        card.tone = act.tone;
        view.cards.push_back(std::move(card));
    }

    view.markers = {{0.12, "Inciting incident"}, {0.25, "Act I break"}, {0.5, "Midpoint"}, {0.75, "Act II break"},
                    {0.88, "Climax"}};

    size_t unassigned = 0;
    for (const auto& chapter : chapters) {
        // The range is tested on the full integer before it is narrowed to uint8_t, where 257
        // would turn into act 1.
        const bool in_act = chapter.act >= 1 && chapter.act <= 3;
        if (!in_act) ++unassigned;
        view.rows.push_back({chapter.id, chapter.title, localization::format_count(chapter.wordCount) + "w",
                             in_act ? std::optional<uint8_t>(uint8_t(chapter.act)) : std::nullopt});
    }
    if (unassigned > 0) view.unassigned = localization::format_count(unassigned) + " unassigned";
    return view;
}

}  // namespace quenbar::matrix
