/*
 * Builds the list of formatting commands for a platform from one table of rows. Each row goes
 * through formatting::format_command_info, whose result joins the returned list, and a row that
 * does not apply to the platform is dropped on the way. The table is built anew on each call, so
 * calls share no state.
 */
#include "help/help.h"

#include <optional>
#include <string>

#include "text/formatting.h"

namespace quenbar::help {

namespace {

// Rows fill these fields by position, so the order here and in the table must change together.
struct Entry {
    FormatCommand command;
    const char* label;
    const char* hint;
    std::vector<Shortcut> shortcuts;
    std::optional<uint8_t> group;
};

// The flags go by position too: primary sets the first alone, primary_shift the first two,
// primary_alt the first and the third.
Shortcut primary(const char* key) { return {key, true, false, false}; }
Shortcut primary_shift(const char* key) { return {key, true, true, false}; }
Shortcut primary_alt(const char* key) { return {key, true, false, true}; }

}  // namespace

std::vector<FormatCommandInfo> format_commands(Platform platform) {
    using C = FormatCommand;
    // Row order is the order of the result, as the loop below does not sort: groups run from 0 to
    // 5, and the rows without a group close the table.
    const std::vector<Entry> entries{
        {C::bold, "Bold", "key", {primary("b")}, 0},
        {C::italic, "Italic", "key", {primary("i")}, 0},
        {C::underline, "Underline", "key", {primary("u")}, 0},
        {C::highlight, "Highlight", "", {primary_shift("h")}, 0},
        {C::heading1, "Chapter title", "H1", {primary_alt("1")}, 1},
        {C::heading2, "Section heading", "H2", {primary_alt("2")}, 1},
        {C::heading3, "Sub-heading", "H3", {primary_alt("3")}, 1},
        {C::blockquote, "Epigraph / block quote", "", {primary_shift("b")}, 2},
        {C::sceneBreak, "Scene break", "inserts * * *", {}, 2},
        {C::undo, "Undo", "key", {primary("z")}, 3},
        {C::redo, "Redo", "key", {primary_shift("z"), primary("y")}, 3},
        {C::dictate, "Start dictation", "", {}, 4},
        {C::findReplace, "Find & replace", "key", {primary_shift("f")}, 5},
        {C::history, "History", "", {}, 5},
        {C::focusMode, "Focus mode", "", {}, 5},
        {C::search, "Search", "", {}, 5},
        {C::strike, "Strikethrough", "", {primary_shift("s")}, std::nullopt},
        {C::code, "Code", "", {primary("e")}, std::nullopt},
        {C::paragraph, "Paragraph", "", {primary_alt("0")}, std::nullopt},
        {C::bulletList, "Bulleted list", "", {primary_shift("8")}, std::nullopt},
        {C::orderedList, "Numbered list", "", {primary_shift("7")}, std::nullopt},
        {C::codeBlock, "Code block", "", {primary_alt("c")}, std::nullopt},
        {C::hardBreak, "Line break", "", {{"enter", false, true, false}, primary("enter")}, std::nullopt},
    };
    std::vector<FormatCommandInfo> commands;
    // An upper bound: the 23 rows give 22 commands on Linux, where group 4, held by dictation
    // alone, is absent and the numbers go from 3 to 5.
    commands.reserve(entries.size());
    for (const Entry& entry : entries) {
        // Linux has no dictation of its own for the editor to start.
        if (platform == Platform::linux_ && entry.command == C::dictate) continue;
        commands.push_back(
            formatting::format_command_info(platform, entry.command, entry.label, entry.hint, entry.shortcuts, entry.group));
    }
    return commands;
}

}  // namespace quenbar::help
