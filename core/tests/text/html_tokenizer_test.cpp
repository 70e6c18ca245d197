/*
 * Renders the tokenizer's output as a short string, so that whole token streams can be compared in
 * one table. Further tests cover a long input in which no tag closes, text tokens pointing into
 * the input, and attribute lookup.
 */
#include "text/html_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenbar::document {
namespace {

// A compact picture of the token stream: text as T(...), tags as <name a=v> or </name>.
std::string tokens(std::string_view html) {
    // Attributes and the closing slash are written for start tags only. An attribute without a
    // value shows as "name=".
    std::string out;
    HtmlTokenizer tokenizer(html);
    while (auto token = next_html_token(tokenizer)) {
        switch (token->kind) {
        case HtmlToken::Kind::text: out += "T(" + std::string(token->text) + ")"; break;
        case HtmlToken::Kind::end_tag: out += "</" + token->name + ">"; break;
        case HtmlToken::Kind::start_tag:
            out += "<" + token->name;
            for (const auto& a : token->attributes) out += " " + a.name + "=" + a.value;
            out += token->self_closing ? "/>" : ">";
            break;
        }
    }
    return out;
}

TEST(HtmlTokenizerTest, TokenStreams) {
    struct Case {
        const char* html;
        const char* expected;
    };
    // A "<" that opens no tag becomes a text token of its own, and reading goes on right after it.
    // In "<a x='<b>" the open quote swallows the ">", so the first tag is given up and <b> is then
    // found as a tag. A quote where a name is expected is just part of the name. Text keeps its
    // entities raw, while attribute values are decoded. In "<a href=/x/>" the last slash belongs
    // to the value, so the tag is not self-closing.
    const Case cases[] = {
        {"", ""},
        {"plain &amp; raw", "T(plain &amp; raw)"},
        {"a < b", "T(a )T(<)T( b)"},
        {"x<", "T(x)T(<)"},
        {"<3 and <-", "T(<)T(3 and )T(<)T(-)"},
        {"a<!-- note -->b", "T(a)T(b)"},
        {"a<!-- never closed <p>b</p>", "T(a)"},
        {"<!DOCTYPE html><?xml x?>t", "T(t)"},
        {"<!unclosed", ""},
        {"<P CLASS=Big>Hi</P>", "<p class=Big>T(Hi)</p>"},
        {"<input disabled value = 'a b' x=\"1>2\">", "<input disabled= value=a b x=1>2>"},
        {"<a href=/x/>", "<a href=/x/>"},
        {"<br/><hr />", "<br/><hr/>"},
        {"<img / src=a>", "<img src=a>"},
        {"<p =x>", "<p x=>"},
        {"<a title=\"&lt;&amp;&#65;\">", "<a title=<&A>"},
        {"</p class=x>", "</p>"},
        {"<my-tag:x_1>", "<my-tag:x_1>"},
        {"<p", "T(<)T(p)"},
        {"<a href=\"open>rest", "T(<)T(a href=\"open>rest)"},
        {"<a href=>", "<a href=>"},
        {"<a href=", "T(<)T(a href=)"},
        {"<a b c>", "<a b= c=>"},
        {"<p>line\r\nnext</p>", "<p>T(line\r\nnext)</p>"},
        // A tag given up leaves its text to be read again; later tags still count.
        {"<a '<b>", "<a '<b=>"},
        {"<a x='<b>", "T(<)T(a x=')<b>"},
        {"<a x=\"<b y='>'\" <c>", "<a x=<b y='>' <c=>"},
        {"<a x='<b y=\"z\">", "T(<)T(a x=')<b y=z>"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.html), c.expected) << c.html;
}

TEST(HtmlTokenizerTest, ManyTagsRunningOffTheEndAllBecomeText) {
    // Every "<" begins a tag that runs off the end; later ones meet the places the
    // first one already found to lead nowhere.
    std::string html;
    for (int i = 0; i < 20000; ++i) html += "<a '";
    HtmlTokenizer tokenizer(html);
    std::string text;
    while (auto token = next_html_token(tokenizer)) {
        ASSERT_EQ(token->kind, HtmlToken::Kind::text);
        text += token->text;
    }
    // The pieces must add up to the input exactly: giving up a tag may neither lose nor repeat
    // characters.
    EXPECT_EQ(text, html);
}

TEST(HtmlTokenizerTest, TextTokensAreSlicesOfTheInput) {
    std::string html = "<p>words</p>";
    HtmlTokenizer tokenizer(html);
    // Skips the <p> token; its three characters are why the text starts at offset 3. Equal
    // pointers prove that the token is a view, so html must outlive it.
    next_html_token(tokenizer);
    auto text = next_html_token(tokenizer);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text.data(), html.data() + 3);
}

TEST(HtmlTokenizerTest, FirstAttributeOfANameWins) {
    // Names are lowercased before they are compared, so HREF and href collide and the first value
    // stays.
    HtmlTokenizer tokenizer("<a HREF=one href=two>");
    auto token = next_html_token(tokenizer);
    ASSERT_TRUE(token);
    ASSERT_NE(token->attribute("href"), nullptr);
    EXPECT_EQ(*token->attribute("href"), "one");
    EXPECT_EQ(token->attribute("title"), nullptr);
}

}  // namespace
}  // namespace quenbar::document
