/*
 * Checks the reading of chapter HTML into a flat list of blocks and the writing of it back, first
 * with tables of fixed cases and then with random documents. Nesting is no tree here: a block
 * carries the containers around it, outermost first, with flags that tell whether it starts a new
 * quote, list or item. In the round trip a generator makes a document, to_html writes it,
 * from_html reads it, and expected_after_round_trip works out separately what the reading should
 * give.
 */
#include "text/document.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace quenbar {
namespace {

// Structure of a document in one line, for failure messages.
std::string describe(const Document& d) {
    std::string out;
    for (const DocBlock& b : d.blocks) {
        out += "{";
        // The block kind shows as its index in the variant.
        out += std::to_string(b.kind.value.index());
        if (const auto* h = std::get_if<BlockType::heading>(&b.kind.value)) out += "h" + std::to_string(h->level);
        // "[-]" stands for no language, so that it can be told from an empty one, which prints as
        // "[]".
        if (const auto* c = std::get_if<BlockType::codeBlock>(&b.kind.value)) out += c->language ? "[" + *c->language + "]" : "[-]";
        for (const Container& c : b.containers) {
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // Flags print as 0 or 1: " q1" starts its quote and " q0" goes on in it.
                    if constexpr (std::is_same_v<V, Container::blockquote>) out += " q" + std::to_string(v.startsQuote);
                    if constexpr (std::is_same_v<V, Container::bulletItem>) {
                        // The item flag comes before the list flag, so " b10" is a new item in a
                        // list that is already open.
                        out += " b" + std::to_string(v.startsItem) + std::to_string(v.startsList);
                    }
                    if constexpr (std::is_same_v<V, Container::orderedItem>) {
                        // An item that opens a list with start 3 and type "a" prints as " o3a11".
                        out += " o" + std::to_string(v.start) + (v.listType ? *v.listType : "-") +
                               std::to_string(v.startsItem) + std::to_string(v.startsList);
                    }
                },
                c.value);
        }
        for (const TextRun& r : b.runs) {
            out += " [" + r.text;
            for (const Mark& m : r.marks) out += "|" + std::to_string(m.value.index());
            out += "]";
        }
        out += "}";
    }
    return out;
}

const Mark kBold{Mark::bold{}};
const Mark kItalic{Mark::italic{}};
const Mark kCode{Mark::code{}};
Mark link(std::string href) { return Mark{Mark::link{std::move(href)}}; }
Mark highlight(std::optional<std::string> color) { return Mark{Mark::highlight{std::move(color)}}; }
Mark comment(std::string id, std::string note) { return Mark{Mark::comment{std::move(id), std::move(note)}}; }

TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{std::move(text), std::move(marks)}; }
DocBlock block(BlockType kind, std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return DocBlock{std::move(kind), std::move(containers), std::move(runs)};
}
DocBlock p(std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return block(BlockType{BlockType::paragraph{}}, std::move(runs), std::move(containers));
}
// Levels outside 1 to 6 can be built too; the writer test uses 0 and 9.
DocBlock h(uint8_t level, std::vector<TextRun> runs) { return block(BlockType{BlockType::heading{level}}, std::move(runs)); }
DocBlock code_block(std::optional<std::string> language, std::vector<TextRun> runs) {
    return block(BlockType{BlockType::codeBlock{std::move(language)}}, std::move(runs));
}
// Takes runs so that a test can show the writer dropping them.
DocBlock rule(std::vector<TextRun> runs = {}, std::vector<Container> containers = {}) {
    return block(BlockType{BlockType::horizontalRule{}}, std::move(runs), std::move(containers));
}
Container quote(bool starts) { return Container{Container::blockquote{starts}}; }
// (true, true) opens a list with its first item, (true, false) adds an item to the open list, and
// (false, false) is a further block within the current item.
Container bullet(bool item, bool list) { return Container{Container::bulletItem{item, list}}; }
Container ordered(uint32_t start, std::optional<std::string> type, bool item, bool list) {
    return Container{Container::orderedItem{start, std::move(type), item, list}};
}

// Malformed markup still gives a document. A loose li becomes a bullet item, h7 is passed over
// while its text is kept, and bold that crosses a paragraph end goes on in the next paragraph.
// Whitespace between blocks is dropped, but inside a p it is kept, newlines included.
TEST(DocumentReaderTest, ReadsChapterHtml) {
    struct Case {
        const char* html;
        std::vector<DocBlock> expected;
    };
    // An ordered start that is no number falls back to 1, while " +7 " reads as 7, and type "1" is
    // stored as no type. In a nested list a block has one container per level: "b" has (false,
    // false) for the outer item it continues and (true, true) for its own. For highlights,
    // data-color wins over the style, and an empty colour counts as none. Neighbouring runs with
    // equal marks merge, as "tu" shows, even across two mark elements.
    const Case cases[] = {
        {"", {}},
        {"  \n \n", {}},
        {"just text", {p({run("just text")})}},
        {"<p>a</p>\n<p>b</p>", {p({run("a")}), p({run("b")})}},
        {"<p>\n  word\n</p>", {p({run("\n  word\n")})}},
        {"<p></p>", {p({})}},
        {"<p>one<br>two</p>", {p({run("one\ntwo")})}},
        {"<strong>bold <em>both</em></strong> plain",
         {p({run("bold ", {kBold}), run("both", {kBold, kItalic}), run(" plain")})}},
        {"<em><b>x</b></em>", {p({run("x", {kBold, kItalic})})}},
        {"<strong>a</b>b</strong>", {p({run("ab", {kBold})})}},
        {"<p><b>one</p><p>two</b></p>", {p({run("one", {kBold})}), p({run("two", {kBold})})}},
        {"<ul><li>a</li><li>b</li></ul>", {p({run("a")}, {bullet(true, true)}), p({run("b")}, {bullet(true, false)})}},
        {"<ul><li><p>a</p><p>b</p></li></ul>",
         {p({run("a")}, {bullet(true, true)}), p({run("b")}, {bullet(false, false)})}},
        {"<ol start=\"3\" type=\"a\"><li>x</li></ol>", {p({run("x")}, {ordered(3, "a", true, true)})}},
        {"<ol start=\"three\"><li>x</li></ol><ol><li>y</li></ol>",
         {p({run("x")}, {ordered(1, std::nullopt, true, true)}), p({run("y")}, {ordered(1, std::nullopt, true, true)})}},
        {"<ol start=\" +7 \" type=\"1\"><li>x</li></ol>", {p({run("x")}, {ordered(7, std::nullopt, true, true)})}},
        {"<ul><li>a<ul><li>b</li></ul></li></ul>",
         {p({run("a")}, {bullet(true, true)}), p({run("b")}, {bullet(false, false), bullet(true, true)})}},
        {"<blockquote><p>a</p><p>b</p></blockquote>", {p({run("a")}, {quote(true)}), p({run("b")}, {quote(false)})}},
        {"<li>loose</li>", {p({run("loose")}, {bullet(true, true)})}},
        {"<ul>direct</ul>", {p({run("direct")})}},
        {"<pre><code class=\"x language-sql\">a\n&lt;b&gt;\n</code></pre>", {code_block("sql", {run("a\n<b>\n")})}},
        {"<pre><code class=\"language-\">x</code></pre>", {code_block(std::nullopt, {run("x")})}},
        {"<p>use <code>ls</code></p>", {p({run("use "), run("ls", {kCode})})}},
        {"<mark data-comment-id=\"c1\" data-comment=\"a &amp; b\">t</mark>", {p({run("t", {comment("c1", "a & b")})})}},
        {"<mark data-comment-id>t</mark>", {p({run("t", {comment("", "")})})}},
        {"<mark style=\"color: red; BACKGROUND-Color : #ff0 ; x\">t</mark>", {p({run("t", {highlight("#ff0")})})}},
        {"<mark data-color=\"pink\" style=\"background-color: red\">t</mark>", {p({run("t", {highlight("pink")})})}},
        {"<mark style=\"background-color:\">t</mark><mark>u</mark>",
         {p({run("tu", {highlight(std::nullopt)})})}},
        {"<a>no href</a><a href=\"x\">y</a>", {p({run("no href"), run("y", {link("x")})})}},
        {"<h2>Title</h2><h7>seven</h7>", {h(2, {run("Title")}), p({run("seven")})}},
        {"<head><title>T</title></head><p>Body</p>", {p({run("Body")})}},
        {"<table><tr><td>a</td><td>b</td></tr></table>", {p({run("a")}), p({run("b")})}},
        {"&lt;b&gt; &amp; &bogus; & x", {p({run("<b> & &bogus; & x")})}},
        {"a\r\nb\rc", {p({run("a\nb\nc")})}},
        {"<p>x<hr>y</p>", {p({run("x")}), rule(), p({run("y")})}},
        {"<ul><li><hr></li></ul>", {rule({}, {bullet(true, true)})}},
        {"<div>a<span>b</span></div><img src=x><p/>c", {p({run("ab")}), p({run("c")})}},
        {"<script>if (a < b) x()</script>ok", {p({run("ok")})}},
        {"<p>a < b</p>", {p({run("a < b")})}},
    };
    for (const Case& c : cases) {
        Document got = document::from_html(c.html);
        EXPECT_EQ(got, Document{c.expected}) << c.html << "\n got " << describe(got);
    }
}

TEST(DocumentReaderTest, EveryBlockTagEndsTheBlockAndNoOtherTagDoes) {
    // End tags are used so that no heading or container opens, and the text after them lands in a
    // plain paragraph. The last two names show that letter case does not matter.
    const char* block_tags[] = {"address", "article", "aside", "blockquote", "body", "caption", "dd", "details",
                                "div", "dl", "dt", "figcaption", "figure", "footer", "h1", "h2", "h3", "h4", "h5",
                                "h6", "header", "html", "li", "main", "nav", "ol", "p", "pre", "section", "summary",
                                "table", "td", "th", "tr", "ul", "DIV", "Td"};
    for (const char* name : block_tags) {
        EXPECT_EQ(document::from_html(std::string("<p>a</") + name + ">b"), (Document{{p({run("a")}), p({run("b")})}}))
            << name;
    }
    // Several of these come close to a block tag: h7 and h0 lie just outside h1 to h6, "d" begins
    // several block names, and "lis" is li with one letter more. As end tags, br and hr give
    // neither a line break nor a rule.
    const char* other_tags[] = {"span", "b", "em", "mark", "a", "code", "br", "hr", "h7", "h0", "d", "lis", "template"};
    for (const char* name : other_tags) {
        EXPECT_EQ(document::from_html(std::string("<p>a</") + name + ">b"), (Document{{p({run("ab")})}})) << name;
    }
}

// Heading levels are clamped, so 0 is written as h1 and 9 as h6. Bold encloses italic whatever
// order the marks come in, and a repeated mark is written once. An empty language gives no class,
// and an empty run leaves no trace.
TEST(DocumentWriterTest, WritesChapterHtml) {
    struct Case {
        std::vector<DocBlock> blocks;
        const char* expected;
    };
    // In the highlight rows data-color keeps the colour as given, while the style holds a trimmed,
    // lower-case or converted form. "#abc0" doubles each digit, which gives 170, 187, 204 and
    // alpha 0. Alpha is as short as still leads back to its byte: 0x80 is 128, and 0.5 times 255
    // rounds to 128; 0xfe is 254, for which two decimals would round to 1 and mean 255, so it is
    // written 0.996. A colour with a semicolon is dropped, as it would end the declaration inside
    // the style.
    const Case cases[] = {
        {{}, ""},
        {{p({})}, "<p></p>"},
        {{h(0, {run("a")}), h(9, {run("b")})}, "<h1>a</h1><h6>b</h6>"},
        {{rule({run("lost")})}, "<hr>"},
        {{code_block("rust", {run("a<b\nc")})}, "<pre><code class=\"language-rust\">a&lt;b\nc</code></pre>"},
        {{code_block("", {run("x")})}, "<pre><code>x</code></pre>"},
        {{p({run("a", {kBold}), run("b", {kBold, kItalic}), run("c")})}, "<p><strong>a<em>b</em></strong>c</p>"},
        {{p({run("a", {kItalic, kBold}), run("b", {kBold, kItalic})})}, "<p><strong><em>ab</em></strong></p>"},
        {{p({run("x", {kItalic, kBold, kItalic})})}, "<p><strong><em>x</em></strong></p>"},
        {{p({run("one\ntwo")})}, "<p>one<br>two</p>"},
        {{p({run("a\r\nb\rc")})}, "<p>a<br>b<br>c</p>"},
        {{p({run("a")}, {bullet(true, true)}), p({run("b")}, {bullet(true, false)})},
         "<ul><li><p>a</p></li><li><p>b</p></li></ul>"},
        {{p({run("a")}, {bullet(true, true)}), p({run("b")}, {bullet(false, false)})},
         "<ul><li><p>a</p><p>b</p></li></ul>"},
        {{p({run("x")}, {ordered(3, "a", true, true)})}, "<ol start=\"3\" type=\"a\"><li><p>x</p></li></ol>"},
        {{p({run("x")}, {ordered(1, "1", true, true)})}, "<ol><li><p>x</p></li></ol>"},
        {{p({run("a")}, {quote(true)}), p({run("b")}, {quote(false), bullet(true, true)}), p({run("c")})},
         "<blockquote><p>a</p><ul><li><p>b</p></li></ul></blockquote><p>c</p>"},
        {{p({run("a")}, {bullet(true, true), quote(true)}), p({run("b")}, {bullet(true, false)})},
         "<ul><li><blockquote><p>a</p></blockquote></li><li><p>b</p></li></ul>"},
        {{p({run("t", {highlight("#abc")})})},
         "<p><mark data-color=\"#abc\" style=\"background-color: rgb(170, 187, 204); color: inherit;\">t</mark></p>"},
        {{p({run("t", {highlight("#11223380")})})},
         "<p><mark data-color=\"#11223380\" style=\"background-color: rgba(17, 34, 51, 0.5); color: inherit;\">t</mark></p>"},
        {{p({run("t", {highlight("#112233fe")})})},
         "<p><mark data-color=\"#112233fe\" style=\"background-color: rgba(17, 34, 51, 0.996); color: inherit;\">t</mark></p>"},
        {{p({run("t", {highlight("#abc0")})})},
         "<p><mark data-color=\"#abc0\" style=\"background-color: rgba(170, 187, 204, 0); color: inherit;\">t</mark></p>"},
        {{p({run("t", {highlight(" Yellow ")})})},
         "<p><mark data-color=\" Yellow \" style=\"background-color: yellow; color: inherit;\">t</mark></p>"},
        {{p({run("t", {highlight("#ggg")})})},
         "<p><mark data-color=\"#ggg\" style=\"background-color: #ggg; color: inherit;\">t</mark></p>"},
        {{p({run("t", {highlight("red;x")}), run("u", {highlight(std::nullopt)})})}, "<p><mark>t</mark><mark>u</mark></p>"},
        {{p({run("t", {comment("i\"d", "a & \"b\"")})})},
         "<p><mark data-comment-id=\"i&quot;d\" data-comment=\"a &amp; &quot;b&quot;\" class=\"bg-warning-border/70 "
         "rounded-sm cursor-pointer underline decoration-dotted decoration-warning/70 comment-mark\">t</mark></p>"},
        {{p({run("go", {link("https://x?a=1&b=2")})})},
         "<p><a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"https://x?a=1&amp;b=2\">go</a></p>"},
        {{p({run("a\u00a0b \"q\" 'r' <>&")})}, "<p>a&nbsp;b \"q\" 'r' &lt;&gt;&amp;</p>"},
        {{p({run(""), run("x", {kBold}), run("", {kItalic})})}, "<p><strong>x</strong></p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(document::to_html(Document{c.blocks}), c.expected) << c.expected;
}

TEST(DocumentWriterTest, EscapesEveryCharacterWhereverItStandsInALongText) {
    // Text is scanned in blocks of bytes: each character that needs care, at every
    // place around the block edges, and a pair split between two runs of one piece.
    struct Case {
        std::string text;
        std::string written;
    };
    // The characters that stay unchanged are close to ones that do not. "=" lies between "<" and
    // ">", tab and \x0b lie on either side of the newline, and U+00A9 shares its first UTF-8 byte
    // with the no-break space, so that byte alone cannot decide.
    const Case cases[] = {{"&", "&amp;"},       {"<", "&lt;"},   {">", "&gt;"},    {"\n", "<br>"},
                          {"\r", "<br>"},       {"\r\n", "<br>"}, {"\u00a0", "&nbsp;"}, {"\u00e9", "\u00e9"},
                          {"\t", "\t"},         {"=", "="},      {"\x0b", "\x0b"},  {"\u00a9", "\u00a9"}};
    for (const Case& c : cases) {
        for (std::size_t at = 0; at < 70; ++at) {
            // The lengths put the character at the very start and end of the text and on both
            // sides of the multiples of 16 up to 64. With 12 cases, 70 places and 6 tails this
            // makes 5040 texts, each written in two ways.
            for (std::size_t after : {0, 1, 15, 16, 17, 40}) {
                const std::string before(at, 'a');
                const std::string rest(after, 'b');
                const std::string text = before + c.text + rest;
                const std::string expected = "<p>" + before + c.written + rest + "</p>";
                ASSERT_EQ(document::to_html(Document{{p({run(text)})}}), expected) << at << " " << c.written;
                // For a one-byte text the half is 0, so the cut falls before the character; for
                // "\r\n" and the two-byte characters it falls between their bytes. Both runs are
                // bold and so form one piece, in which the split "\r\n" must still give a single
                // break.
                const std::size_t cut = before.size() + c.text.size() / 2;
                ASSERT_EQ(document::to_html(Document{{p({run(text.substr(0, cut), {kBold}),
                                                           run(text.substr(cut), {kBold})})}}),
                          "<p><strong>" + before + c.written + rest + "</strong></p>")
                    << at << " " << c.written;
            }
        }
    }
}

TEST(DocumentTest, CanonicalMarksAndPlainText) {
    // Seven marks go in and five come out. Links come first, in order of first appearance and not
    // sorted by target, then bold, code and italic; the second italic and the second link to "b"
    // are dropped.
    EXPECT_EQ(document::canonical_marks({kItalic, kBold, kItalic, link("b"), kCode, link("a"), link("b")}),
              (std::vector<Mark>{link("b"), link("a"), kBold, kCode, kItalic}));
    Document doc{{p({run("one "), run("two", {kBold})}), rule(), p({run("three")})}};
    // A rule counts as an empty paragraph, which is why plain_text has two newlines between "one
    // two" and "three".
    EXPECT_EQ(document::paragraph_texts(doc.blocks), (std::vector<std::string>{"one two", "", "three"}));
    EXPECT_EQ(document::plain_text(doc), "one two\n\nthree");
    EXPECT_EQ(document::block_text(doc.blocks[0]), "one two");
    EXPECT_EQ(document::plain_text(Document{}), "");
}

// Random documents for the round trip: every block kind, nested containers,
// all marks, and the texts the escaping has to get right.
class DocumentGenerator {
public:
    // The standard fixes the output of the engine but not of the distribution, so a seed repeats
    // the same documents just within one standard library.
    explicit DocumentGenerator(uint64_t seed) : random_(seed) {}

    // Makes zero to seven blocks and hands the containers of each to the next through previous.
    Document document() {
        Document doc;
        std::vector<Container> previous;
        for (int n = below(8); n > 0; --n) doc.blocks.push_back(next_block(previous));
        return doc;
    }

private:
    // Gives 0 to n - 1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }

    std::string text() {
        // "&amp;", "&lt;" and "<p>" are meant as literal text and must come back as such. "\r" and
        // "\n" are also pieces of their own, so they can meet within a run or across two and form
        // one line end.
        static const std::vector<std::string> pieces{"word", " ", "  ", "\n", "\r\n", "\r", "&", "&amp;", "<", ">",
                                                     "\"", "'", "\u00a0", "\u00e9", "\U0001F600", "<p>", "&lt;", "x",
                                                     ";", "*", "\t"};
        std::string out;
        for (int n = below(5); n > 0; --n) out += pieces[below(static_cast<int>(pieces.size()))];
        return out;
    }

    // With three choices, each of them and nullopt has one chance in four. An empty string among
    // the choices is a separate case from nullopt.
    std::optional<std::string> maybe(std::vector<std::string> choices) {
        int i = below(static_cast<int>(choices.size()) + 1);
        if (i == 0) return std::nullopt;
        return choices[i - 1];
    }

    Mark mark() {
        switch (below(8)) {
        case 0: return kBold;
        case 1: return kItalic;
        case 2: return Mark{Mark::underline{}};
        case 3: return Mark{Mark::strike{}};
        case 4: return kCode;
        // The empty target is a case too: such a link has to survive the trip.
        case 5: return link(below(2) ? "https://a.example/?q=1&r=\"2\"" : "");
        // Some of these colours must be dropped, namely the blank ones and those with ";" or "{".
        // The malformed "#12" is kept, and " red " keeps its spaces.
        case 6: return highlight(maybe({"", " ", "#abc", "#11223380", "Yellow", " red ", "x;y", "#12", "a{b", "rgb(1,2,3)"}));
        default: return comment(below(2) ? "id-1" : "", below(2) ? "note & \"quote\"\n<line>" : "");
        }
    }

    Container container() {
        switch (below(3)) {
        case 0: return quote(chance(50));
        case 1: return bullet(chance(50), chance(50));
        default: {
            // 1 is the default, which is not written out, and the last value is the largest that
            // uint32_t holds, so the reader must take it without overflow.
            static const uint32_t starts[] = {0, 1, 3, 4294967295u};
            return ordered(starts[below(4)], maybe({"", "1", "a", "I", "x\"y"}), chance(50), chance(50));
        }
        }
    }

    DocBlock next_block(std::vector<Container>& previous) {
        // Often keep the outer containers of the previous block, so that lists and
        // quotes continue and nest.
        std::vector<Container> containers;
        // Takes a prefix of any length from none to all. The + 1 also covers an empty previous,
        // where below(1) gives 0.
        if (chance(60)) containers.assign(previous.begin(), previous.begin() + below(static_cast<int>(previous.size()) + 1));
        for (auto& c : containers) {
            // Seven in ten of the kept containers stay as they are, flags included. The others are
            // replaced, which breaks the nesting at that depth while deeper ones may still look
            // the same.
            if (chance(70)) continue;
            c = container();
        }
        while (containers.size() < 4 && chance(30)) containers.push_back(container());
        // Has to be copied before containers is moved into the result at the end.
        previous = containers;

        BlockType kind;
        switch (below(6)) {
        // Levels 0 to 8 go past both ends of the clamp.
        case 0: kind = BlockType{BlockType::heading{static_cast<uint8_t>(below(9))}}; break;
        case 1: kind = BlockType{BlockType::codeBlock{maybe({"", "sql", "c++", "x\"y"})}}; break;
        case 2: kind = BlockType{BlockType::horizontalRule{}}; break;
        // Cases 3 to 5 land here, so about half the blocks are paragraphs.
        default: kind = BlockType{BlockType::paragraph{}};
        }
        std::vector<TextRun> runs;
        // Up to four runs with up to three marks each. Marks may repeat, texts may be empty, and a
        // rule may get runs, which the expected document has to leave out.
        for (int n = below(5); n > 0; --n) {
            std::vector<Mark> marks;
            for (int m = below(4); m > 0; --m) marks.push_back(mark());
            runs.push_back(run(text(), std::move(marks)));
        }
        return DocBlock{std::move(kind), std::move(containers), std::move(runs)};
    }

    std::mt19937_64 random_;
};

// What reading the written HTML must give: the canonical form with the listed
// differences applied.
Document expected_after_round_trip(const Document& doc) {
    // A missing, an empty and a "1" type are all expected to read back as none.
    auto normalized_type = [](const std::optional<std::string>& t) -> std::optional<std::string> {
        if (!t || t->empty() || *t == "1") return std::nullopt;
        return t;
    };
    // Tells whether a container can go on in the one open at its depth. Start and type belong to
    // the ol tag, so a difference in either needs a new list; the flags play no part.
    auto same_frame = [&](const Container& c, const Container& frame) {
        if (c.value.index() != frame.value.index()) return false;
        if (const auto* o = std::get_if<Container::orderedItem>(&c.value)) {
            const auto& f = std::get<Container::orderedItem>(frame.value);
            return o->start == f.start && normalized_type(o->listType) == normalized_type(f.listType);
        }
        return true;
    };
    auto starts_structure = [](const Container& c) {
        if (const auto* q = std::get_if<Container::blockquote>(&c.value)) return q->startsQuote;
        if (const auto* b = std::get_if<Container::bulletItem>(&c.value)) return b->startsList;
        // std::get throws for a kind other than the three handled here.
        return std::get<Container::orderedItem>(c.value).startsList;
    };
    // A quote has no items, so it answers false and cannot stop the walk below as a new item.
    auto starts_item = [](const Container& c) {
        if (const auto* b = std::get_if<Container::bulletItem>(&c.value)) return b->startsItem;
        if (const auto* o = std::get_if<Container::orderedItem>(&c.value)) return o->startsItem;
        return false;
    };
    // Overwrites the flags with what the HTML will show, since those in the random document may
    // contradict what is open.
    auto with_flags = [&](Container c, bool structure, bool item) {
        if (auto* q = std::get_if<Container::blockquote>(&c.value)) q->startsQuote = structure;
        // Assigned by position: the item flag first, then the list flag.
        if (auto* b = std::get_if<Container::bulletItem>(&c.value)) *b = {item, structure};
        if (auto* o = std::get_if<Container::orderedItem>(&c.value)) {
            o->listType = normalized_type(o->listType);
            o->startsItem = item;
            o->startsList = structure;
        }
        return c;
    };

    Document out;
    std::vector<Container> frames;  // what the HTML has open, as containers
    for (const DocBlock& b : doc.blocks) {
        std::vector<Container> containers;
        std::size_t k = 0;
        bool new_item = false;
        // Follows the containers this block shares with the open HTML. The walk ends at the first
        // one that asks for a new structure, differs from the open one or lies deeper than it.
        while (k < b.containers.size() && k < frames.size() && !starts_structure(b.containers[k]) &&
               same_frame(b.containers[k], frames[k])) {
            // A new item closes whatever was open deeper in the old one, so the containers inside
            // it must start afresh even if they match their frames.
            if (starts_item(b.containers[k])) {
                new_item = true;
                break;
            }
            containers.push_back(with_flags(b.containers[k], false, false));
            ++k;
        }
        if (new_item) {
            // The list itself stays open, so the item flag is set and the list flag is not.
            containers.push_back(with_flags(b.containers[k], false, true));
            ++k;
        }
        // From this depth on nothing is open, so each container starts, whatever its flags said.
        // After a block in bullet(true, true), one in bullet(false, false) and quote(false) reads
        // back as bullet(false, false) and quote(true).
        for (; k < b.containers.size(); ++k) containers.push_back(with_flags(b.containers[k], true, true));
        // The uncorrected containers will do as frames, because same_frame ignores flags and
        // normalises the list type itself.
        frames = b.containers;

        DocBlock block{b.kind, containers, {}};
        if (auto* heading = std::get_if<BlockType::heading>(&block.kind.value)) {
            // The same clamp as the writer's, which has tags for levels 1 to 6 alone.
            heading->level = std::clamp<uint8_t>(heading->level, 1, 6);
        }
        if (auto* code = std::get_if<BlockType::codeBlock>(&block.kind.value); code && code->language &&
                                                                               code->language->empty()) {
            code->language.reset();
        }
        if (!std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
            for (const TextRun& r : b.runs) {
                // Skipped before the merge below, so that two equal runs with an empty one between
                // them still join.
                if (r.text.empty()) continue;
                std::vector<Mark> marks = r.marks;
                for (Mark& m : marks) {
                    auto* hl = std::get_if<Mark::highlight>(&m.value);
                    if (hl && hl->color) {
                        std::string_view trimmed = *hl->color;
                        while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
                        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
                        // Trimming serves just the test for emptiness; a colour that passes keeps
                        // its spaces, as it is read back from data-color.
                        if (trimmed.empty() || hl->color->find_first_of(";{}") != std::string::npos) hl->color.reset();
                    }
                }
                // Has to come before the comparison, or bold with italic and italic with bold
                // would remain two runs.
                marks = document::canonical_marks(marks);
                if (!block.runs.empty() && block.runs.back().marks == marks) {
                    block.runs.back().text += r.text;
                } else {
                    block.runs.push_back(run(r.text, marks));
                }
            }
            // Done after the merge, so that "\r" at the end of one run and "\n" at the start of
            // the next make one line end when their marks are equal. With different marks they
            // stay in separate runs and give two.
            for (TextRun& r : block.runs) {
                // The pair is replaced first; the other way round, "\r\n" would turn into two
                // newlines.
                r.text = std::regex_replace(std::regex_replace(r.text, std::regex("\r\n"), "\n"), std::regex("\r"), "\n");
            }
        }
        out.blocks.push_back(std::move(block));
    }
    return out;
}

TEST(DocumentRoundTripTest, RandomDocumentsReadBackInCanonicalForm) {
    // A fixed seed, so that a failing document comes up again on the next run.
    DocumentGenerator generator(7);
    for (int i = 0; i < 3000; ++i) {
        Document doc = generator.document();
        std::string html = document::to_html(doc);
        Document back = document::from_html(html);
        Document expected = expected_after_round_trip(doc);
        // Stops at the first mismatch, with the HTML and both structures in the message.
        ASSERT_EQ(back, expected) << html << "\n got      " << describe(back) << "\n expected " << describe(expected);
        // One trip must be enough: a document that was read from HTML can be written and read
        // again without further change.
        ASSERT_EQ(document::from_html(document::to_html(back)), back) << html;
    }
}

}  // namespace
}  // namespace quenbar
