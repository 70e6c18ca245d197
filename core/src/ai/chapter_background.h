#pragma once
// The background checks of a saved chapter: whether a new summary or a story-bible scan is
// due for its current text, and the recording of what came back.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::chapter_background {

// 64 lower-case hex digits of the SHA-256 over title, language and HTML, each preceded by
// its byte length as 8 big-endian bytes.
std::string fingerprint(const std::string& title, const std::string& language, const std::string& html);

std::optional<ChapterBackgroundRequest> summary_request(store::Library& library, const std::string& chapter_id);

// False when the chapter no longer matches the request, or its summary was changed by the
// writer meanwhile; nothing is stored then.
bool save_summary(store::Library& library, const std::string& chapter_id, const std::string& fingerprint,
                  const std::optional<std::string>& previous_summary, const std::optional<std::string>& summary,
                  bool scanned);

}  // namespace quenbar::chapter_background
