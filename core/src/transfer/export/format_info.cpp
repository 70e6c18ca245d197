/*
 * Describes the export formats to the writer and proposes a file name for a book. The list and the
 * file name both draw on the one description of each format, so an extension is set in a single
 * place.
 */
#include "transfer/export/format_info.h"

#include <algorithm>

#include "shared/text_helpers.h"

namespace quenbar::export_ {

ExportFormatInfo format_info(ExportFormat format) {
    switch (format) {
    case ExportFormat::docx:
        return {format, "DOCX",
                "Standard manuscript format. Double-spaced, Times New Roman, 1-inch margins. Ready for agent submissions.",
                "docx"};
    case ExportFormat::epub:
        return {format, "EPUB", "E-book format compatible with most readers. Upload to KDP, Apple Books, Kobo, etc.",
                "epub"};
    case ExportFormat::pdf:
        return {format, "PDF",
                "Print-ready PDF with consistent fonts and clean chapter breaks. Made on this computer, no print dialog "
                "needed.",
                "pdf"};
    case ExportFormat::html:
        return {format, "HTML",
                "Clean formatted HTML. Good for previewing, sharing online, or converting to other formats.", "html"};
    case ExportFormat::markdown:
        return {format, "Markdown",
                "Plain text with Markdown formatting. Great for version control, static site generators, or sharing on "
                "GitHub.",
                "md"};
    }
    // Reached only by a value outside the enumerators handled above; its extension is then empty.
    return {};
}

std::vector<ExportFormatInfo> format_list() {
    std::vector<ExportFormatInfo> list;
    for (ExportFormat format : {ExportFormat::docx, ExportFormat::epub, ExportFormat::pdf, ExportFormat::html,
                                ExportFormat::markdown})
        list.push_back(format_info(format));
    return list;
}

// Works on whole characters rather than bytes, so that neither the replacing nor the cut can split
// a UTF-8 sequence. The title "Either/Or?" as DOCX gives "Either-Or-.docx".
std::string default_file_name(std::string_view title, ExportFormat format) {
    std::u32string name;
    std::size_t pos = 0;
    while (pos < title.size()) {
        const char32_t c = text_helpers::next_char(title, pos);
        // Control characters, including delete and the range after it, vanish without a hyphen in
        // their place.
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        if (std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos)
            name.push_back(U'-');
        else
            name.push_back(c);
    }
    // A leading dot would hide the file on Unix systems, and Windows drops dots and spaces at the
    // end of a name. A title of "..." is trimmed to nothing and becomes "manuscript".
    const auto trimmed = [](char32_t c) { return c == U' ' || c == U'.'; };
    std::size_t start = 0, end = name.size();
    while (start < end && trimmed(name[start])) ++start;
    while (end > start && trimmed(name[end - 1])) --end;
    // The limit of 180 counts characters, so the name may take more bytes than that in UTF-8.
    name = name.substr(start, std::min<std::size_t>(end - start, 180));
    std::string out;
    for (char32_t c : name) text_helpers::append_utf8(out, c);
    if (out.empty()) out = "manuscript";
    return out + "." + format_info(format).extension;
}

}  // namespace quenbar::export_
