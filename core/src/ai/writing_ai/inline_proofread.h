#pragma once
// The model's half of proofreading: the prompt for the two craft checks no rule can make
// (show, don't tell; clichés), and the reading of its reply into issues the editor can
// mark. Only quotes that stand in the passage exactly once become issues.

#include <string>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::writing_ai {

WritingPrompt proofread_request(const std::string& text, const std::string& language,
                                const std::vector<ProofreadCheck>& checks);

// `start` is where the passage begins in the chapter; the spans returned are chapter
// positions. Refuses a reply with no readable issue list.
std::vector<ProofreadIssue> parse_proofread_reply(const std::string& text, const DocPosition& start,
                                                  const std::string& reply, const std::vector<ProofreadCheck>& checks);

}  // namespace quenbar::writing_ai
