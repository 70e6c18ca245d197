#pragma once
// The per-request placeholder values of a report: each sampled chapter cut to its excerpt,
// and the book's facts, in the names the prompt templates use.

#include <vector>

#include <quenbar/records.h>

#include "ai/ai_reports/input.h"
#include "shared/placeholders.h"
#include "shared/safe_json.h"

namespace quenbar::ai_reports::input {

struct RenderedPrompt {
    PlaceholderMap values;
    std::vector<ReportChapterExcerpt> excerpts;
};

// Also completes the source's input: what each chapter sent, its revision and its coverage line.
RenderedPrompt render_prompt(ReportSource& source, const safe_json::Value& entry);

}  // namespace quenbar::ai_reports::input
