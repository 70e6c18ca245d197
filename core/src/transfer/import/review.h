#pragma once
// The review record of an import draft, its storable chapters, and the book made of
// them.

#include <memory>
#include <vector>

#include <quenbar/records.h>

#include "transfer/import/draft.h"
#include "store/library.h"

namespace quenbar::import::review {

// Largest total of the chapters' HTML in UTF-16 units, and most chapters, of a book.
inline constexpr uint64_t size_limit = 3'500'000;
inline constexpr std::size_t chapter_limit = 400;

DraftView build_review(const DraftState& state);
std::vector<DraftContent> draft_contents(const DraftState& state);
// "This manuscript is {n} characters, …" with {n} in grouped digits.
std::string too_large_text(uint64_t length);

ImportResult create_book(store::Library& library, std::shared_ptr<ImportDraft> draft, const NewBook& book);

}  // namespace quenbar::import::review
