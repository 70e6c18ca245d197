#pragma once
// Word documents: one paragraph at a time into a body, then the whole minimal
// package (four paragraph styles, US Letter with one-inch margins, properties).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "store/output_file.h"

namespace quenbar::export_::docx {

// Lengths in twentieths of a point.
struct DocxParagraphFormat {
    uint32_t space_before = 0;
    uint32_t space_after = 0;
    uint32_t first_line_indent = 0;
    uint32_t left_indent = 0;
    bool centered = false;
    bool page_break_before = false;
    // A right-to-left paragraph: its direction and its runs are marked for the word processor.
    bool right_to_left = false;
};

// Style index: 0 "Normal", 1 "Title", 2 "Heading1", 3 "Heading2".
void document_xml(std::string& body, int style, const std::vector<TextRun>& runs, const DocxParagraphFormat& format);

// Writes the seven parts around `body` and finishes the archive. The language is
// already escaped for XML; a right-to-left document also names it as the
// complex-script language and sizes complex-script text like the rest. Throws CoreError.
void package_parts(OutputFile& output, std::string_view body, std::string_view language, std::string_view title,
                   std::string_view author, bool right_to_left = false);

}  // namespace quenbar::export_::docx
