/*
 * Builds a PDF in one growing string, noting the byte offset of each object as it is written so
 * that the closing cross-reference table can point back to it. A caller reserves a number, may
 * refer to it from other bodies at once, and writes it later with object or stream. finish comes
 * last, because it moves the buffer out. The free functions turn numbers, text, names and raw
 * bytes into PDF syntax.
 */
#include "transfer/export/pdf_objects.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "store/core_error.h"

namespace quenbar::export_::pdf {

// Slot 0 stands for the free entry that heads the cross-reference table, so reserved numbers start
// at 1.
PdfObjects::PdfObjects() : out_("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"), offsets_(1, 0) {}

uint32_t PdfObjects::reserve() {
    // Zero means not written yet; the header fills the start of the buffer, so no written object
    // has that offset.
    offsets_.push_back(0);
    return static_cast<uint32_t>(offsets_.size() - 1);
}

void PdfObjects::object(uint32_t n, std::string_view body) {
    offsets_.at(n) = out_.size();
    out_ += std::to_string(n);
    out_ += " 0 obj\n";
    out_ += body;
    out_ += "\nendobj\n";
}

void PdfObjects::stream(uint32_t n, std::string_view data, std::string_view extra) {
    // Compression comes first because /Length must count the packed bytes.
    const std::string packed = deflate(data);
    offsets_.at(n) = out_.size();
    out_ += std::to_string(n);
    out_ += " 0 obj\n<< /Length ";
    out_ += std::to_string(packed.size());
    out_ += " /Filter /FlateDecode";
    if (!extra.empty()) {
        out_ += ' ';
        out_ += extra;
    }
    out_ += " >>\nstream\n";
    out_ += packed;
    out_ += "\nendstream\nendobj\n";
}

std::string PdfObjects::finish(uint32_t root, uint32_t info) {
    const size_t xref = out_.size();
    out_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char line[48];
    for (size_t i = 1; i < offsets_.size(); ++i) {
        if (offsets_[i] == 0) throw CoreError::io("Could not finish the PDF (an object was never written).");
        // Each entry must be exactly 20 bytes, hence the zero padding and the space before the
        // newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[i]);
        out_ += line;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(root) +
            " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::move(out_);
}

std::string number(double value) {
    double rounded = std::round(value * 1000.0) / 1000.0;
    if (rounded == 0) rounded = 0;  // no "-0"
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
    // A value too long for the buffer leaves this empty and comes out as "0".
    std::string s(buffer, error == std::errc() ? end : buffer);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        // 12.500 becomes 12.5, while 3.000 loses its point too and becomes 3.
        if (s.back() == '.') s.pop_back();
    }
    return s.empty() ? "0" : s;
}

std::string text_string(std::string_view utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    auto unit = [&](uint16_t u) {
        out += hex[u >> 12];
        out += hex[(u >> 8) & 15];
        out += hex[(u >> 4) & 15];
        out += hex[u & 15];
    };
    for (int32_t i = 0; i < static_cast<int32_t>(utf8.size());) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(utf8.data()), i, static_cast<int32_t>(utf8.size()), c);
        // ICU reports malformed UTF-8 as a negative value, which becomes the replacement
        // character.
        if (c < 0) c = 0xFFFD;
        if (U_IS_BMP(c)) {
            unit(static_cast<uint16_t>(c));
        } else {
            // Beyond the BMP a surrogate pair is needed: U+1F600 gives D83D DE00.
            unit(U16_LEAD(c));
            unit(U16_TRAIL(c));
        }
    }
    out += '>';
    return out;
}

std::string name(std::string_view raw) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "/";
    for (unsigned char c : raw) {
        const bool regular = c > 0x20 && c < 0x7F && std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) ==
                                                         std::string_view::npos;
        if (regular) {
            out += static_cast<char>(c);
        } else {
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string deflate(std::string_view data) {
    // compressBound gives the worst-case size, and compress2 then overwrites it with the real
    // length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 6) != Z_OK) {
        throw CoreError::io("Could not finish the PDF (a stream could not be compressed).");
    }
    out.resize(size);
    return out;
}

}  // namespace quenbar::export_::pdf
