/*
 * Builds the editor's list of formatting commands from one fixed table. Each row pairs a command
 * with its label, hint, shortcuts and optional group, and the loop turns it into a finished record
 * through formatting::format_command_info, which also receives the platform. Labels pass through
 * localization on every call. Rows come out in table order, so moving a row moves the command in
 * the result.
 */
#include "help.h"

#include <optional>
#include <string>

#include "formatting.h"
#include "localization.h"

namespace quenbar::help {

namespace {

struct Entry {
    FormatCommand command;
    const char* label;
    const char* hint;
    std::vector<Shortcut> shortcuts;
    // Empty for the commands that belong to no toolbar group; the grouped rows use 0 to 5 and
    // stand first in the table.
    std::optional<uint8_t> group;
};

// The three flags after the key are primary, shift and alt, in that order; the two helpers below
// differ only in which of the last two they add.
Shortcut primary(const char* key) { return {key, true, false, false}; }
Shortcut primary_shift(const char* key) { return {key, true, true, false}; }
Shortcut primary_alt(const char* key) { return {key, true, false, true}; }

}  // namespace

std::vector<FormatCommandInfo> format_commands(Platform platform) {
    using C = FormatCommand;
    // A command may have several shortcuts, as redo does, or none. The first shortcut of hardBreak
    // is spelled out because it needs shift without the primary key, which none of the helpers
    // gives.
    const std::vector<Entry> entries{
        {C::bold, QB_TEXT("Bold"), "key", {primary("b")}, 0},
        {C::italic, QB_TEXT("Italic"), "key", {primary("i")}, 0},
        {C::underline, QB_TEXT("Underline"), "key", {primary("u")}, 0},
        {C::highlight, QB_TEXT("Highlight"), "", {primary_shift("h")}, 0},
        {C::heading1, QB_TEXT("Chapter title"), "H1", {primary_alt("1")}, 1},
        {C::heading2, QB_TEXT("Section heading"), "H2", {primary_alt("2")}, 1},
        {C::heading3, QB_TEXT("Sub-heading"), "H3", {primary_alt("3")}, 1},
        {C::blockquote, QB_TEXT("Epigraph / block quote"), "", {primary_shift("b")}, 2},
        {C::sceneBreak, QB_TEXT("Scene break"), QB_TEXT("inserts * * *"), {}, 2},
        {C::undo, QB_TEXT("Undo"), "key", {primary("z")}, 3},
        {C::redo, QB_TEXT("Redo"), "key", {primary_shift("z"), primary("y")}, 3},
        {C::dictate, QB_TEXT("Start dictation"), "", {}, 4},
        {C::findReplace, QB_TEXT("Find & replace"), "key", {primary_shift("f")}, 5},
        {C::history, QB_TEXT("History"), "", {}, 5},
        {C::focusMode, QB_TEXT("Focus mode"), "", {}, 5},
        {C::search, QB_TEXT("Search"), "", {}, 5},
        {C::strike, QB_TEXT("Strikethrough"), "", {primary_shift("s")}, std::nullopt},
        {C::code, QB_TEXT("Code"), "", {primary("e")}, std::nullopt},
        {C::paragraph, QB_TEXT("Paragraph"), "", {primary_alt("0")}, std::nullopt},
        {C::bulletList, QB_TEXT("Bulleted list"), "", {primary_shift("8")}, std::nullopt},
        {C::orderedList, QB_TEXT("Numbered list"), "", {primary_shift("7")}, std::nullopt},
        {C::codeBlock, QB_TEXT("Code block"), "", {primary_alt("c")}, std::nullopt},
        {C::hardBreak, QB_TEXT("Line break"), "", {{"enter", false, true, false}, primary("enter")}, std::nullopt},
    };
    std::vector<FormatCommandInfo> commands;
    commands.reserve(entries.size());
    for (const Entry& entry : entries) {
        // Linux has no dictation of its own for the editor to start.
        if (platform == Platform::linux_ && entry.command == C::dictate) continue;
        // "key" asks for the shortcut as the hint; the other hints are shown as they read.
        const std::string hint = std::string_view(entry.hint) == "key" ? entry.hint : localization::text(entry.hint);
        // The marker "key" is handed on untranslated, so that it can still be recognized as a
        // marker.
        commands.push_back(formatting::format_command_info(platform, entry.command, localization::text(entry.label),
                                                           hint, entry.shortcuts, entry.group));
    }
    return commands;
}

}  // namespace quenbar::help
