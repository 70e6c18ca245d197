#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

#include "shared/url.h"

namespace quenbar::url {
namespace {

using testing::TempDir;
using testing::write_file;

// Addresses a writer may paste or type, and the corners of the parser around them.
const char* const addresses[] = {
    "https://example.com",
    "https://EXAMPLE.com/Path?Q=1#F",
    "http://example.com:80/",
    "https://example.com:443/x",
    "https://example.com:0008080",
    "https://example.com:65536",
    "https://example.com:abc",
    "https://example.com:",
    "https://user:pa:ss@example.com/",
    "https://a@b@example.com/",
    "https://user@",
    "https://@example.com",
    "https://",
    "https:///example.com",
    "https:example.com",
    "https://example.com\\path\\x",
    "  https://example.com/trim \t\n",
    "https://exa\tmple.co\nm",
    "https://münchen.de/straße",
    "https://faß.de",
    "https://xn--mnchen-3ya.de",
    "https://XN--MNCHEN-3YA.DE",
    "https://xn--a.com",
    "https://日本語.jp/パス?クエリ#フラグ",
    "https://ＥＸＡＭＰＬＥ．ｃｏｍ",
    "https://a\u200Db.com",
    "https://مثال.إختبار",
    "https://a\u202Eb.com",
    "https://💩.la",
    "https://xn--ls8h.la",
    "https://ex ample.com",
    "https://exa%41mple.com",
    "https://%zz.com",
    "https://exam<ple.com",
    "https://exam^ple.com",
    "https://a_b.example.com",
    "https://example..com",
    "https://example.com.",
    "https://-leading-.com",
    "https://ab--c.com",
    "https://a.b.c.1e",
    "https://example.com/a b/<c>?d e\"'#f `g",
    "https://example.com/a/./b/../c/%2e%2E/d/.",
    "https://example.com/{x}|y^z",
    "https://example.com?q=é&r=%zz",
    "http://192.168.0.1/",
    "http://0x7f.1",
    "http://0300.0250.0.1",
    "http://1.2.3.4.5",
    "http://256.1.1.1",
    "http://4294967295",
    "http://4294967296",
    "http://1.2.3.09",
    "http://1.0x",
    "http://[::1]:3000/x",
    "http://[2001:DB8:0:0:0:0:0:1]",
    "http://[1:0:0:2:0:0:0:3]",
    "http://[::ffff:192.168.1.1]",
    "http://[1:2:3:4:5:6:7:8:9]",
    "http://[::1",
    "http://[1::2::3]",
    "http://[::1.2.3.04]",
    "httpfoo:bar",
    "httpbin.org",
    "http example",
    "mailto:someone@example.com",
    "foo://host/path/../x",
    "foo://ho st/",
    "foo://h%C3%A9st:99/",
    "foo://",
    "foo:/a/..//b",
    "javascript:alert(1)",
    "a:b ?x#y z",
    "file:///C|/x/../..",
    "file://localhost/etc",
    "ws://example.com:80",
    "wss://example.com:443/chat",
    "ftp://example.com:21/pub",
};

// What Node's WHATWG URL makes of each address: null when it refuses one.
nlohmann::json node_results(const TempDir& dir) {
    nlohmann::json inputs = nlohmann::json::array();
    for (const char* address : addresses) inputs.push_back(address);
    write_file(dir.file("inputs.json"), inputs.dump());
    write_file(dir.file("check.js"),
               "const inputs = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
               "console.log(JSON.stringify(inputs.map(s => { try { return new URL(s).href } catch { return null } })));\n");
    return nlohmann::json::parse(testing::run("node '" + dir.file("check.js") + "' '" + dir.file("inputs.json") + "'"));
}

TEST(Url, AcceptsAndSerialisesAsTheReferenceParserDoes) {
    TempDir dir;
    const auto expected = node_results(dir);
    ASSERT_EQ(expected.size(), std::size(addresses));
    for (std::size_t i = 0; i < std::size(addresses); ++i) {
        const auto ours = parse(addresses[i]);
        if (expected[i].is_null()) {
            EXPECT_FALSE(ours) << addresses[i] << " gave " << ours->href();
        } else {
            EXPECT_TRUE(ours) << addresses[i];
            if (ours) EXPECT_EQ(ours->href(), expected[i].get<std::string>()) << addresses[i];
        }
    }
}

TEST(Url, PartsOfAParsedUrl) {
    const auto url = parse("HTTPS://Ann:s%20x@Example.COM:8443/a/b?c#d");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "Ann");
    EXPECT_EQ(url->password, "s%20x");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(url->query, "c");
    EXPECT_EQ(url->fragment, "d");

    const auto opaque = parse("mailto:ann@example.com");
    ASSERT_TRUE(opaque);
    EXPECT_TRUE(opaque->opaque_path);
    EXPECT_FALSE(opaque->host);
}

TEST(Url, HostsByKind) {
    EXPECT_EQ(parse_host("Bücher.example", false), "xn--bcher-kva.example");
    EXPECT_EQ(parse_host("0x7f.0.0.1", false), "127.0.0.1");
    EXPECT_EQ(parse_host("[0:0::1]", false), "[::1]");
    EXPECT_EQ(parse_host("Mixed.Case", true), "Mixed.Case");
    EXPECT_FALSE(parse_host("a b", true));
    EXPECT_FALSE(domain_to_ascii(""));
    EXPECT_EQ(domain_to_ascii("ÄÖ.de"), "xn--4ca0b.de");
}

}  // namespace
}  // namespace quenbar::url
