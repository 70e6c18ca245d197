/*
 * Turns a header and rows into one CSV string, starting at csv_line, which builds each line with
 * csv_record, which in turn passes each cell through csv_field. A cell first gets its apostrophe
 * if it needs one and is then quoted, so the quotes enclose the apostrophe. Nothing checks that
 * rows are as wide as the header.
 */
#include "transfer/export/csv.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "shared/text_helpers.h"

namespace quenbar::export_ {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only text is lowered, so word must be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// A decimal number as a spreadsheet would take it: sign, digits with at most one
// point, an optional exponent; the words for infinity and not-a-number read too but
// are not finite.
bool is_finite_number(std::string_view text) {
    // The shape is checked by hand before from_chars runs, because from_chars would also read the
    // words for infinity and accept a second minus: "--5" without its first sign is still a number
    // to it.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::string_view rest = text.substr(i);
    if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity") || equals_ignoring_case(rest, "nan"))
        return false;
    bool digits = false;
    while (i < text.size() && is_digit(text[i])) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, digits = true;
    }
    // Refuses a lone sign or point, while "5." and ".5" pass. It also returns for empty text,
    // which keeps text[0] below valid.
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool exponent = false;
        while (i < text.size() && is_digit(text[i])) ++i, exponent = true;
        if (!exponent) return false;
    }
    if (i != text.size()) return false;
    // Out of range (an exponent beyond what a double holds) counts as not finite.
    const std::string_view unsigned_part = text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
    double value = 0;
    // from_chars takes no leading plus, so the sign was cut off; it has no bearing on finiteness.
    const auto [end, error] = std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), value);
    return error == std::errc() && end == unsigned_part.data() + unsigned_part.size() && std::isfinite(value);
}

std::string csv_field(const std::string& field) {
    // "-5" stays a number, while "-5+2" becomes "'-5+2".
    const bool guard = !field.empty() && std::string_view("+-=@\t\r").find(field[0]) != std::string_view::npos &&
                       !is_finite_number(text_helpers::trim_white_space(field));
    std::string out;
    out.reserve(field.size() + 1);
    if (guard) out.push_back('\'');
    out.append(field);
    // Tested on the guarded text: =SUM(1,2) gains its apostrophe and then, for its comma, the
    // quotes.
    if (out.find_first_of(",\"\n\r") == std::string::npos) return out;
    std::string quoted = "\"";
    for (char c : out) {
        // An inner quote is doubled, so a"b is written "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace

std::string csv_record(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The comma depends on position, not content, so an empty cell keeps its column: a, empty,
        // b gives "a,,b".
        if (i > 0) line += ',';
        line += csv_field(fields[i]);
    }
    return line;
}

std::string csv_line(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    std::string text = csv_record(header);
    for (const auto& row : rows) {
        text += "\r\n";
        text += csv_record(row);
    }
    return text;
}

}  // namespace quenbar::export_
