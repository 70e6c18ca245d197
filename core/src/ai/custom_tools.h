#pragma once
// The writer's own analysis tools. The core keeps each one as an opaque definition
// text and checks only its envelope (size, JSON, name and kind); the app's tool script
// reads the rest. One list serves the whole library; the last output of each tool is
// kept per book, under a key that ends with the book id so it goes with the book.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::custom_tools {

inline constexpr std::size_t max_tools = 50;
inline constexpr std::size_t max_source_bytes = 80'000;
inline constexpr uint32_t max_name_units = 60;
inline constexpr std::size_t max_output_bytes = 4'000'000;

inline constexpr const char* tools_key = "ai.custom-tools";
inline constexpr const char* result_prefix = "ai.custom.result.";

// The script the app's engine evaluates, returned unchanged.
std::string runtime();

// The stored list, or Refused when it cannot be read.
std::vector<WriterTool> load_tools(store::Connection& connection);
void save_tools(store::Connection& connection, const std::vector<WriterTool>& tools);
// The tool whose id and version both match, or the stale refusal.
WriterTool find_tool(store::Connection& connection, const std::string& tool_id, const std::string& version);

std::vector<WriterTool> list_tools(store::Library& library);
WriterTool save_tool(store::Library& library, const std::optional<std::string>& tool_id,
                     const std::optional<std::string>& version, const std::string& source);
void delete_tool(store::Library& library, const std::string& tool_id, const std::string& version);
void save_result(store::Library& library, const std::string& book_id, const std::string& tool_id,
                 const std::string& version, const std::string& output);
std::optional<std::string> load_result(store::Library& library, const std::string& book_id,
                                       const std::string& tool_id, const std::string& version);

// Each row's one JSON column, read as a value, for a query bound to the book id alone.
std::vector<nlohmann::json> json_rows(store::Connection& connection, std::string_view query,
                                      const std::string& book_id);

// What an AI tool gives the model as the book's material, chosen by its `context`.
std::string run_context(store::Library& library, const std::string& book_id, const std::string& tool_id,
                        const std::string& version);
// The book data a measurement reads, as JSON text, by the measurement's input name.
std::string tool_context(store::Library& library, const std::string& book_id, const std::string& input);

}  // namespace quenbar::custom_tools
