#pragma once
// The screens a book can show: the catalogue of every screen, the four stages with
// their default rows and rails, and each book's own stage rows ("screens:" + book id).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::screens {

// Stage key ("plan", "draft", "revise", "prepare") → that stage's screen ids in row
// order. Members under other names are kept as read and written back untouched.
using ScreenLayout = std::map<std::string, std::vector<std::string>>;

// Every catalogue entry, in catalogue order.
std::vector<ScreenEntry> screen_catalog();
// The four stage definitions, in stage order.
std::vector<StageLayout> screen_names();
// A stage's default screens in row order, those that need the writing AI included.
std::vector<Screen> screen_label(Stage stage);

// The catalogue entry with exactly this id, or null.
const ScreenEntry* find_entry(std::string_view id);
Screen to_screen(const ScreenEntry& entry);
// The stage's member name in a layout.
std::string stage_key(Stage stage);
// The stage's name as the writer sees it.
std::string stage_label(Stage stage);

// The book's layout; the book must exist. A damaged stored value reads as empty.
ScreenLayout load_layout(store::Connection& connection, const std::string& book_id);
// The stage's current ids: its stored list when the layout has one (even empty),
// else its default ids.
std::vector<std::string> screen_entry(const ScreenLayout& layout, Stage stage);
// The row a stage shows: known screens without the AI ones, else the defaults.
ScreenRow stage_screens(const ScreenLayout& layout, Stage stage);
// The stage that should show a screen, starting from the stage the writer is on.
Stage stage_row(Stage stage, const std::vector<std::string>& row, const std::string& screen_id);
// Compact JSON, members in byte order of their names.
std::string layout_json(const ScreenLayout& layout);

// The library operations behind a book's stage rows and the screen picker.
ScreenRow stage_screen(store::Library& library, const std::string& book_id, Stage stage);
ScreenPicker screen_picker(store::Library& library, const std::string& book_id, Stage stage,
                           const std::string& query);
ScreenRow toggle_screen(store::Library& library, const std::string& book_id, Stage stage,
                        const std::string& screen_id);
ScreenRow move_screen(store::Library& library, const std::string& book_id, Stage stage, uint32_t from, uint32_t to);
ScreenRow reset_stage(store::Library& library, const std::string& book_id, Stage stage);

}  // namespace quenbar::screens
