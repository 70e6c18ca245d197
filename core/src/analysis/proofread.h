#pragma once
// Rule-based proofreading of a chapter: the checks of the proofreading catalogue run
// over each block's text and give located issues; the writer's choice of checks is
// kept in three library settings. Patterns are written with ASCII word characters.

#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "shared/patterns.h"

namespace quenbar::store {
class Library;
}

namespace quenbar::proofread {

// Every check of the catalogue as the app lists it, in catalogue order, untranslated.
std::vector<ProofreadCheckInfo> check_catalog();

// "\b", "\w" and "\s" rewritten to their ASCII sense (white space also taking U+FEFF),
// in that order, wherever a backslash and the letter stand.
std::string ascii_pattern(std::string_view pattern);

// A catalogue pattern as the checks compile it: ASCII-rewritten and case-insensitive.
patterns::Pattern compile_check_pattern(std::string_view pattern);

// Byte spans of every passive-voice phrase, left to right, without overlap.
std::vector<patterns::Span> passive_voice_spans(std::string_view text);

// The issues the requested checks find, ordered by block, start and check; offsets are
// UTF-16 units of each block's text. The two checks that need a model are left out.
std::vector<ProofreadIssue> check_document(const Document& document, const std::vector<ProofreadCheck>& checks);

// The stored settings: "proofread.checks", "proofread.on" and "proofread.hide_markers".
ProofreadSettings get_settings(store::Library& library);
void set_settings(store::Library& library, const ProofreadSettings& settings);

}  // namespace quenbar::proofread
