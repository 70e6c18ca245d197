#pragma once
// The export formats as the export sheet offers them, and the file name it proposes.

#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::export_ {

ExportFormatInfo format_info(ExportFormat format);
// Every format, in the order of the enumeration.
std::vector<ExportFormatInfo> format_list();

// "{title}.{extension}" with what a file name cannot hold taken out of the title,
// "manuscript" when nothing is left.
std::string default_file_name(std::string_view title, ExportFormat format);

}  // namespace quenbar::export_
