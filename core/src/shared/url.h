#pragma once
// URLs by the WHATWG URL Standard's basic parser: special and non-special schemes,
// domain hosts through IDNA (UTS #46), IPv4 and IPv6 hosts, percent-encoding and
// serialisation. Parsing is always absolute: there is no base URL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::url {

struct Url {
    std::string scheme;
    std::string username;
    std::string password;
    // Serialised: a domain in ASCII, dotted IPv4, bracketed IPv6, an opaque host,
    // or empty; none when the URL has no authority.
    std::optional<std::string> host;
    std::optional<uint16_t> port;
    // One opaque text for URLs such as "mailto:x", else the path's segments.
    bool opaque_path = false;
    std::vector<std::string> path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    std::string href() const;
};

// The URL, or none when the input is not a valid absolute URL.
std::optional<Url> parse(std::string_view input);

// True for "ftp", "file", "http", "https", "ws" and "wss".
bool is_special_scheme(std::string_view scheme);

// A host as the URL Standard's host parser reads it: the serialised host, or none
// on failure. `opaque` is true for hosts of non-special schemes.
std::optional<std::string> parse_host(std::string_view input, bool opaque);

// A domain in ASCII by UTS #46 with the URL Standard's flags; none on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace quenbar::url
