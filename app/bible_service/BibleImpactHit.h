#pragma once
// One manuscript passage that concerns a story-bible entry, as the impact sheet lists it.

#include <QString>
#include <cstdint>
#include <string>

#include <quenbar/records.h>

struct BibleImpactHit {
    std::string chapter;
    std::string title;
    // The chapter's updatedAtMs when the search ran; a later save makes the hit stale.
    int64_t revision = 0;
    QString text;
    quenbar::TextSpan span;
    double score = 0;

    // Chapter, block and start joined by ":".
    std::string id() const {
        return chapter + ":" + std::to_string(span.block) + ":" + std::to_string(span.start);
    }
};
