#pragma once
// The small PDF object writer: numbered objects with their offsets, deflated
// streams, text strings and numbers written the same in every locale.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::export_::pdf {

class PdfObjects {
public:
    PdfObjects();
    // Object numbers may be taken before their object is written.
    uint32_t reserve();
    void object(uint32_t number, std::string_view body);
    // A deflated stream; `extra` goes into its dictionary.
    void stream(uint32_t number, std::string_view data, std::string_view extra = {});
    // Cross-reference table and trailer; every reserved object must have been written.
    std::string finish(uint32_t root, uint32_t info);

private:
    std::string out_;
    std::vector<size_t> offsets_;  // index 0 unused
};

// A number with at most three decimals and no exponent.
std::string number(double value);
// A text string as UTF-16BE hex with its byte-order mark.
std::string text_string(std::string_view utf8);
// A name with the characters outside the regular set escaped.
std::string name(std::string_view raw);
// Zlib-compressed bytes; throws Io on failure.
std::string deflate(std::string_view data);

}  // namespace quenbar::export_::pdf
