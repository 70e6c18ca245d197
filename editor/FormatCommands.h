#pragma once
// The core's formatting commands as this platform's menus show them: fetched once per
// process, each with the key its first shortcut gives.

#include <QKeySequence>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::editor {

// Labels are in the interface language of the process, which only a restart changes.
const std::vector<FormatCommandInfo>& formatCommandList();

// From the first shortcut only: "enter" is Return, a single character is itself, any
// other key gives no key at all. Empty when the command has none.
QKeySequence formatKey(const FormatCommandInfo& command);

}  // namespace quenbar::editor
