// The editor's text form of a chapter: conversion both ways, presentation, numbering.
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "AttributedDocument.h"
#include "ParagraphStyler.h"

using namespace quenbar;
using namespace quenbar::editor;

// Lets QVariant carry a whole Document, which addColumn and QFETCH need. The macro specialises a
// Qt template, so it has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(quenbar::Document)

namespace {

BlockType paragraph() { return BlockType{BlockType::paragraph{}}; }
BlockType heading(uint8_t level) { return BlockType{BlockType::heading{level}}; }
// The flag is true on the paragraph that opens the quote and false on those that continue it.
Container quote(bool starts) { return Container{Container::blockquote{starts}}; }
// The first flag opens a new item, the second a new list. Both false means a further paragraph of
// an item that is already open.
Container bullet(bool item, bool list) { return Container{Container::bulletItem{item, list}}; }
// Takes the flags of a bullet plus the number the list starts at and its numbering type, such as
// "a" or "I". Without a type the numbers are decimal.
Container ordered(uint32_t start, bool item, bool list, std::optional<std::string> type = std::nullopt) {
    return Container{Container::orderedItem{start, std::move(type), item, list}};
}
TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{std::move(text), std::move(marks)}; }
DocBlock block(BlockType kind, std::vector<TextRun> runs, std::vector<Container> containers = {}) {
    return DocBlock{std::move(kind), std::move(containers), std::move(runs)};
}
DocBlock rule(std::vector<Container> containers = {}) {
    return DocBlock{BlockType{BlockType::horizontalRule{}}, std::move(containers), {}};
}

// Writes the chapter into a fresh QTextDocument and reads it back, so only what the text document
// itself holds can return.
Document roundTrip(const Document& chapter) {
    QTextDocument document;
    AttributedDocument::load(document, chapter, defaultProseTheme());
    return AttributedDocument::document(document);
}

BlockInfo info(BlockType kind, std::vector<Container> containers = {}) { return BlockInfo{std::move(kind), std::move(containers)}; }

}  // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for every row.
class AttributedDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsTheChapter_data();
    void roundTripKeepsTheChapter();
    void roundTripNormalises_data();
    void roundTripNormalises();
    void textFormOfAChapter();
    void rulesInsideAParagraphSplitIt();
    void highlightColours_data();
    void highlightColours();
    void presentationFollowsKindQuoteAndMarks();
    void commentsDoNotSpreadPastTheirEnd();
    void plainTextBecomesParagraphs();
    void listNumberingAndMarkers();
    void metricsOfHeadingsCodeAndRules();
    void containerChanges();
};

// These chapters are already in the form that reading back produces, so each must return exactly
// equal. Input that comes back changed belongs in roundTripNormalises_data.
void AttributedDocumentTest::roundTripKeepsTheChapter_data() {
    QTest::addColumn<Document>("chapter");
    QTest::newRow("paragraph") << Document{{block(paragraph(), {run("Plain words.")})}};
    QTest::newRow("headings") << Document{{block(heading(1), {run("One")}), block(heading(2), {run("Two")}),
                                           block(heading(3), {run("Three")}), block(paragraph(), {run("x")})}};
    // A block without a language must come back with none, not with an empty one, and the two
    // neighbouring code blocks must not merge.
    QTest::newRow("code block with language")
        << Document{{block(BlockType{BlockType::codeBlock{"rust"}}, {run("let a = 1;")}),
                     block(BlockType{BlockType::codeBlock{std::nullopt}}, {run("plain")}), block(paragraph(), {run("x")})}};
    QTest::newRow("rule") << Document{{block(paragraph(), {run("before")}), rule(), block(paragraph(), {run("after")})}};
    // The third paragraph opens a numbered list inside a bullet that is already open, and the
    // fourth continues that item with both flags false. Start 5 and type "a" are repeated on it,
    // because each paragraph carries its full container path.
    QTest::newRow("nested containers")
        << Document{{block(paragraph(), {run("in quote")}, {quote(true)}),
                     block(paragraph(), {run("bullet in quote")}, {quote(false), bullet(true, true)}),
                     block(paragraph(), {run("numbered in bullet")}, {quote(false), bullet(false, false), ordered(5, true, true, "a")}),
                     block(paragraph(), {run("continued")}, {quote(false), bullet(false, false), ordered(5, false, false, "a")}),
                     rule({quote(false), bullet(false, false)}),
                     block(paragraph(), {run("end")})}};
    // The last run lists its marks as link, bold, code, italic, strike, underline, highlight,
    // comment. That is the order they are read back in, and the comparison is exact, so listing
    // them differently here would fail.
    QTest::newRow("every mark")
        << Document{{block(paragraph(),
                           {run("b", {Mark{Mark::bold{}}}), run("i", {Mark{Mark::italic{}}}), run("u", {Mark{Mark::underline{}}}),
                            run("s", {Mark{Mark::strike{}}}), run("c", {Mark{Mark::code{}}}),
                            run("l", {Mark{Mark::link{"https://example.org/a?b=1"}}}),
                            run("h", {Mark{Mark::highlight{"#ff0"}}}), run("n", {Mark{Mark::highlight{std::nullopt}}}),
                            run("m", {Mark{Mark::comment{"c1", "Check this"}}}),
                            run("all", {Mark{Mark::link{"mailto:a@b.c"}}, Mark{Mark::bold{}}, Mark{Mark::code{}},
                                        Mark{Mark::italic{}}, Mark{Mark::strike{}}, Mark{Mark::underline{}},
                                        Mark{Mark::highlight{"rgb(1,2,3)"}}, Mark{Mark::comment{"c2", "note"}}})})}};
    QTest::newRow("line break inside a block")
        << Document{{block(paragraph(), {run("first line\nsecond line", {Mark{Mark::italic{}}})}), block(heading(2), {run("a\nb")})}};
    // Only an empty block at the very end loses its kind and containers; this one has a paragraph
    // after it.
    QTest::newRow("empty block in the middle keeps its kind")
        << Document{{block(paragraph(), {run("a")}), block(heading(2), {}, {quote(true)}), block(paragraph(), {run("b")})}};
    // The emoji takes four bytes in the UTF-8 run but two units in the UTF-16 text of Qt, so run
    // lengths cannot be carried from one to the other unchanged.
    QTest::newRow("non-BMP text") << Document{{block(paragraph(), {run("emoji 😀 here", {Mark{Mark::bold{}}}), run(" rest")})}};
}

void AttributedDocumentTest::roundTripKeepsTheChapter() {
    QFETCH(Document, chapter);
    QCOMPARE(roundTrip(chapter), chapter);
}

// Each row pairs a chapter that can be loaded with the different, settled form it returns in.
void AttributedDocumentTest::roundTripNormalises_data() {
    QTest::addColumn<Document>("chapter");
    QTest::addColumn<Document>("expected");
    QTest::newRow("empty document") << Document{} << Document{};
    // A QTextDocument has at least one block even when empty, so a lone empty paragraph and no
    // paragraph at all look the same in it. Both are read back as an empty document.
    QTest::newRow("one empty paragraph") << Document{{block(paragraph(), {})}} << Document{};
    // The pair \r\n counts as one break, not two. The paragraph separator U+2029 becomes a line
    // feed as well, so the text stays one block instead of splitting at "d".
    QTest::newRow("carriage returns become line feeds")
        << Document{{block(paragraph(), {run("a\r\nb\rc\u2029d\u0085e\u2028f")})}}
        << Document{{block(paragraph(), {run("a\nb\nc\nd\ne\nf")})}};
    QTest::newRow("empty runs vanish and equal runs merge")
        << Document{{block(paragraph(), {run("a", {Mark{Mark::bold{}}}), run(""), run("b", {Mark{Mark::bold{}}})})}}
        << Document{{block(paragraph(), {run("ab", {Mark{Mark::bold{}}})})}};
    // Link "a" gives way to the later link "b", and bold moves ahead of italic although it was
    // listed after it.
    QTest::newRow("marks come back in fixed order, the later of two of a kind")
        << Document{{block(paragraph(), {run("x", {Mark{Mark::italic{}}, Mark{Mark::link{"a"}}, Mark{Mark::bold{}},
                                                   Mark{Mark::link{"b"}}})})}}
        << Document{{block(paragraph(), {run("x", {Mark{Mark::link{"b"}}, Mark{Mark::bold{}}, Mark{Mark::italic{}}})})}};
    QTest::newRow("empty highlight colour is no colour")
        << Document{{block(paragraph(), {run("x", {Mark{Mark::highlight{""}}})})}}
        << Document{{block(paragraph(), {run("x", {Mark{Mark::highlight{std::nullopt}}})})}};
    // The quoted second-level heading has no text and ends the chapter, so it returns as a plain
    // paragraph outside the quote. The block itself remains.
    QTest::newRow("empty last block loses its kind")
        << Document{{block(heading(1), {run("T")}), block(heading(2), {}, {quote(true)})}}
        << Document{{block(heading(1), {run("T")}), block(paragraph(), {})}};
    QTest::newRow("runs of a rule are dropped")
        << Document{{rule(), block(paragraph(), {run("x")})}}
        << Document{{rule(), block(paragraph(), {run("x")})}};
    // A rule is stored as one attachment character, so text given along with it has no place and
    // is lost.
    QTest::newRow("rule with runs") << Document{{DocBlock{BlockType{BlockType::horizontalRule{}}, {}, {run("ignored")}}, block(paragraph(), {run("x")})}}
                                    << Document{{rule(), block(paragraph(), {run("x")})}};
}

void AttributedDocumentTest::roundTripNormalises() {
    QFETCH(Document, chapter);
    QFETCH(Document, expected);
    QCOMPARE(roundTrip(chapter), expected);
}

void AttributedDocumentTest::textFormOfAChapter() {
    QTextDocument document;
    AttributedDocument::load(document,
                             Document{{block(heading(1), {run("Title")}), block(paragraph(), {run("a\nb")}), rule(),
                                       block(paragraph(), {})}},
                             defaultProseTheme());
    // Paragraphs are separated by one unit; a line break stays inside its paragraph as U+2028.
    QCOMPARE(AttributedDocument::plainText(document), QStringLiteral("Title\na\u2028b\n\uFFFC\n"));
    auto paragraphs = AttributedDocument::paragraphs(document);
    QCOMPARE(paragraphs.size(), size_t(4));
    // Counting units: "Title" fills 0 to 4 and its separator is 5, so the second paragraph starts
    // at 6. It holds "a", U+2028 and "b", and contentsEnd is 9, the place of its own separator.
    // The rule is at 10, its separator at 11, and the empty last paragraph at 12.
    QCOMPARE(paragraphs[1].start, 6);
    QCOMPARE(paragraphs[1].contentsEnd, 9);
    QCOMPARE(paragraphs[3].start, 12);
    // No separator follows the last paragraph, so code that steps over one must ask first.
    QVERIFY(!paragraphs[3].hasTerminator());
    QVERIFY(AttributedDocument::isRule(document.findBlock(10)));
    QCOMPARE(AttributedDocument::blockInfo(document.begin()).kind, heading(1));

    // An empty chapter lists no paragraphs, yet asking for the paragraph at a position still gives
    // an answer. Position 5 lies past the end and yields the one starting at 0.
    QTextDocument empty;
    AttributedDocument::load(empty, Document{}, defaultProseTheme());
    QVERIFY(AttributedDocument::paragraphs(empty).empty());
    QCOMPARE(AttributedDocument::paragraph(empty, 5).start, 0);
}

void AttributedDocumentTest::rulesInsideAParagraphSplitIt() {
    EditorParagraph mixed;
    mixed.info = info(paragraph(), {bullet(true, true)});
    // The last member of a piece tells a rule's attachment from ordinary text; the character
    // U+FFFC alone does not make a rule.
    mixed.pieces = {{QStringLiteral("ab"), {}, false}, {QStringLiteral("\uFFFC"), {}, true}, {QStringLiteral("cd"), {}, false}};
    auto blocks = AttributedDocument::blocks(mixed);
    QCOMPARE(blocks.size(), size_t(3));
    QCOMPARE(blocks[0], block(paragraph(), {run("ab")}, {bullet(true, true)}));
    // Only the first block keeps the flags that open the item and the list. If the rule and "cd"
    // kept them too, one bullet would turn into three.
    QCOMPARE(blocks[1], rule({bullet(false, false)}));
    QCOMPARE(blocks[2], block(paragraph(), {run("cd")}, {bullet(false, false)}));

    // A rule paragraph whose attachment is gone is plain text; a bare U+FFFC stays text.
    EditorParagraph lost;
    lost.info = info(BlockType{BlockType::horizontalRule{}});
    lost.pieces = {{QStringLiteral("x\uFFFC"), {}, false}};
    QCOMPARE(AttributedDocument::blocks(lost), std::vector<DocBlock>{block(paragraph(), {run("x\uFFFC")})});
}

// An invalid QColor in the expected column means that the text must be refused.
void AttributedDocumentTest::highlightColours_data() {
    QTest::addColumn<QString>("css");
    QTest::addColumn<QColor>("expected");
    // Each digit of the short form is doubled, so F, F, 0 reads as FF, FF, 00.
    QTest::newRow("short hex") << "#FF0" << QColor(255, 255, 0);
    // CSS puts alpha last, so 80 is the alpha, 128 in decimal. QColor's own eight-digit form puts
    // it first and would read this text differently.
    QTest::newRow("hex with alpha") << "#ff000080" << QColor(255, 0, 0, 128);
    QTest::newRow("rgba with spaces") << "  rgba(255, 0, 0, 0.5)\t" << QColor::fromRgbF(1, 0, 0, 0.5);
    QTest::newRow("bad hex digit") << "#ffzz00" << QColor();
    QTest::newRow("five digits") << "#12345" << QColor();
    QTest::newRow("two components") << "rgb(1,2)" << QColor();
    // Both parentheses are there but in the wrong order, so finding each of them is not enough to
    // accept the text.
    QTest::newRow("parentheses reversed") << "rgb)1,2,3(" << QColor();
    QTest::newRow("not a number") << "rgb(1,2,x)" << QColor();
    QTest::newRow("name") << "yellow" << QColor();
}

void AttributedDocumentTest::highlightColours() {
    QFETCH(QString, css);
    QFETCH(QColor, expected);
    auto parsed = AttributedDocument::color(css);
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) {
        // Compares eight bits a channel. QColor's own equality looks at 16-bit channels, where a
        // colour made from fractions can differ from one made from bytes.
        QCOMPARE(parsed->rgba(), expected.rgba());
    }
}

void AttributedDocumentTest::presentationFollowsKindQuoteAndMarks() {
    ProseTheme theme = defaultProseTheme();
    // Sends the marks through markFormat first, so presentation sees them as a character format,
    // the form it also gets from a stored run when the text is restyled.
    auto look = [&](std::vector<Mark> marks, BlockInfo where) {
        return AttributedDocument::presentation(AttributedDocument::markFormat(marks), where, theme);
    };
    auto quotedHeading = look({Mark{Mark::italic{}}}, info(heading(2), {quote(true)}));
    QVERIFY(quotedHeading.font.bold());
    QVERIFY(quotedHeading.font.italic());
    // QCOMPARE allows doubles a small relative difference, so a size worked out by multiplication
    // need not match to the last bit.
    QCOMPARE(quotedHeading.font.pointSizeF(), 24.3);
    QCOMPARE(quotedHeading.foreground, theme.muted);

    auto quoted = look({}, info(paragraph(), {quote(true)}));
    QVERIFY(quoted.font.italic());
    // A quote slants ordinary paragraphs but not code. Its muted ink applies to both.
    auto quotedCode = look({}, info(BlockType{BlockType::codeBlock{std::nullopt}}, {quote(true)}));
    QVERIFY(!quotedCode.font.italic());
    QCOMPARE(quotedCode.font.pointSizeF(), 16.0);
    QCOMPARE(quotedCode.foreground, theme.muted);

    auto boldCode = look({Mark{Mark::bold{}}, Mark{Mark::code{}}}, info(paragraph()));
    // Only the family is compared, because the expected font is asked for without bold while the
    // run has it.
    QCOMPARE(boldCode.font.family(), monoFont(false, false, 18).family());
    QVERIFY(boldCode.font.bold());

    auto themeHighlight = look({Mark{Mark::highlight{"#zz"}}}, info(paragraph()));
    // A highlight whose colour cannot be read falls back to the theme's colour, so the text stays
    // visibly marked.
    QCOMPARE(themeHighlight.background, std::optional(theme.highlight));
    // A comment wins over a highlight and leaves the ink alone.
    auto both = look({Mark{Mark::highlight{"#000"}}, Mark{Mark::comment{"c", "n"}}}, info(paragraph()));
    // Black is darker than the #333 that turns the ink white further down, so ink left unchanged
    // shows that the highlight under a comment is ignored altogether, not just its background.
    QCOMPARE(both.background, std::optional(theme.commentTint));
    QCOMPARE(both.foreground, theme.ink);
    // Dark highlight: the light theme's dark ink turns white.
    auto dark = look({Mark{Mark::highlight{"#333"}}}, info(paragraph()));
    QCOMPARE(dark.foreground, QColor(Qt::white));
    // The background has to be empty here, not white or transparent, since TextRestyler sets one
    // whenever the optional holds a value.
    QVERIFY(!look({}, info(paragraph())).background);
}

void AttributedDocumentTest::commentsDoNotSpreadPastTheirEnd() {
    QTextDocument document;
    Mark comment{Mark::comment{"c1", "why"}};
    AttributedDocument::load(document, Document{{block(paragraph(), {run("ab", {comment, Mark{Mark::bold{}}}), run("cd")}),
                                                 rule(), block(paragraph(), {run("x")})}},
                             defaultProseTheme());
    // Length 0 asks for the marks that text typed at a caret would get; a greater length asks for
    // those of a selection.
    auto marksAt = [&](int location, int length) {
        return AttributedDocument::marks(AttributedDocument::typingFormat(document, location, length));
    };
    // The run lists the comment before bold, but marks are read back in the fixed order, with the
    // comment last.
    QCOMPARE(marksAt(1, 0), (std::vector<Mark>{Mark{Mark::bold{}}, comment}));  // between two commented characters
    QCOMPARE(marksAt(2, 0), std::vector<Mark>{Mark{Mark::bold{}}});             // just after its end
    // With no character before it, the caret takes the marks of the one after, bold included. The
    // comment is left out, because typing here would be outside it.
    QCOMPARE(marksAt(0, 0), std::vector<Mark>{Mark{Mark::bold{}}});             // at the start of the paragraph
    QCOMPARE(marksAt(0, 2), (std::vector<Mark>{Mark{Mark::bold{}}, comment}));  // selection inside it
    // "abcd" fills 0 to 3, its separator is 4 and the rule is 5, so 6 is the caret right behind
    // the rule in the same paragraph.
    QVERIFY(marksAt(6, 0).empty());                                            // after a rule
}

void AttributedDocumentTest::plainTextBecomesParagraphs() {
    std::vector<Mark> bold{Mark{Mark::bold{}}};
    // The blank line between "a" and "b" gives no empty paragraph of its own, and both paragraphs
    // get the marks passed in.
    QCOMPARE(AttributedDocument::blocksFromPlainText(QStringLiteral("a\n\nb"), bold),
             (std::vector<DocBlock>{block(paragraph(), {run("a", bold)}), block(paragraph(), {run("b", bold)})}));
    // A break at the end does open an empty paragraph, so text ending in a line break leaves the
    // caret on a new line.
    QCOMPARE(AttributedDocument::blocksFromPlainText(QStringLiteral("a\r\n"), {}),
             (std::vector<DocBlock>{block(paragraph(), {run("a")}), block(paragraph(), {})}));
    QCOMPARE(AttributedDocument::blocksFromPlainText(QString(), {}), std::vector<DocBlock>{block(paragraph(), {})});
    // U+2028 is a break within a paragraph, so it becomes a line feed in the run and does not
    // split the block.
    QCOMPARE(AttributedDocument::blocksFromPlainText(QStringLiteral("a\u2028b"), {}),
             std::vector<DocBlock>{block(paragraph(), {run("a\nb")})});
}

void AttributedDocumentTest::listNumberingAndMarkers() {
    ParagraphStyler styler(18);
    // Puts "-" where a paragraph has no marker, so the lists below keep one entry for every
    // paragraph.
    auto markers = [&](std::vector<BlockInfo> infos) {
        QStringList result;
        for (const auto& style : styler.styles(infos)) result << style.marker.value_or(QStringLiteral("-"));
        return result;
    };
    auto item = [](uint32_t start, bool item, bool list, std::optional<std::string> type = std::nullopt) {
        return BlockInfo{paragraph(), {ordered(start, item, list, std::move(type))}};
    };
    // A continuation paragraph shows no marker and does not break the count.
    QCOMPARE(markers({item(1, true, true), item(1, true, false), item(1, false, false), item(1, true, false)}),
             (QStringList{"1.", "2.", "-", "3."}));
    // Start 5 counts into the alphabet: the fifth letter is e, and the next item gets f.
    QCOMPARE(markers({item(5, true, true, "a"), item(5, true, false, "a")}), (QStringList{"e.", "f."}));
    // The second item opens a list of its own, so it takes that list's start and type instead of
    // going on to IV. Zero is a valid start.
    QCOMPARE(markers({item(3, true, true, "I"), item(0, true, true)}), (QStringList{"III.", "0."}));
    // A plain paragraph between two runs of items, and a new list started right after another.
    QCOMPARE(markers({item(1, true, true), info(paragraph()), item(1, true, false), item(7, true, true)}),
             (QStringList{"1.", "-", "1.", "7."}));
    std::vector<BlockInfo> nested{
        info(paragraph(), {bullet(true, true)}),
        info(paragraph(), {bullet(false, false), bullet(true, true)}),
        info(paragraph(), {bullet(false, false), bullet(false, false), bullet(true, true)}),
        info(paragraph(), {bullet(false, false), bullet(false, false), bullet(false, false), bullet(true, true)}),
        info(paragraph(), {bullet(true, false)}),
    };
    // The marker changes with depth for three levels, and the fourth keeps the square of the
    // third. The last paragraph is back at the outer level and gets the round bullet again.
    QCOMPARE(markers(nested), (QStringList{"\u2022", "\u25E6", "\u25AA", "\u25AA", "\u2022"}));
    // Quote levels add to the indent but not to the marker depth.
    auto inQuote = styler.styles({info(paragraph(), {quote(true), bullet(true, true)})});
    QCOMPARE(inQuote[0].indent, 18.0 + 3 + 36);
    QCOMPARE(inQuote[0].marker, std::optional<QString>("\u2022"));
    // Numbered items nested in an outer item keep the outer count going.
    QCOMPARE(markers({item(1, true, true), info(paragraph(), {ordered(1, false, false), bullet(true, true)}), item(1, true, false)}),
             (QStringList{"1.", "\u25E6", "2."}));
}

void AttributedDocumentTest::metricsOfHeadingsCodeAndRules() {
    ProseTheme theme = defaultProseTheme();
    QTextBlockFormat title = AttributedDocument::blockFormat(info(heading(1)), theme);
    QCOMPARE(title.topMargin(), 43.2);
    QCOMPARE(title.bottomMargin(), 14.4);
    QCOMPARE(title.lineHeight(), 7.2);
    QTextBlockFormat code = AttributedDocument::blockFormat(info(BlockType{BlockType::codeBlock{}}, {ordered(1, false, false)}), theme);
    // Qt multiplies this whole number by the document's indentWidth, so the distance seen depends
    // on that setting as well.
    QCOMPARE(code.indent(), 48);
    QCOMPARE(code.bottomMargin(), 6.0);
    QTextBlockFormat line = AttributedDocument::blockFormat(info(BlockType{BlockType::horizontalRule{}}), theme);
    QCOMPARE(line.alignment(), Qt::AlignHCenter);
    QCOMPARE(line.topMargin(), 13.5);
    QCOMPARE(line.bottomMargin(), 9.0);
}

void AttributedDocumentTest::containerChanges() {
    // Dropping the inner list makes the paragraph an item of the outer one, so the bullet's item
    // flag turns true. Its list flag stays false, because that list is already open.
    QCOMPARE(AttributedDocument::outdentedContainers({bullet(false, false), ordered(1, true, true)}),
             std::vector<Container>{bullet(true, false)});
    QVERIFY(AttributedDocument::outdentedContainers({quote(true)}).empty());
    // The new item joins the same list, so the start stays 3 and is not raised to 4: the number
    // shown is counted from the items. The quote goes on without opening again.
    QCOMPARE(AttributedDocument::nextItemContainers({quote(true), ordered(3, true, true, "i")}),
             (std::vector<Container>{quote(false), ordered(3, true, false, "i")}));
    // The innermost container is the quote, so the next paragraph continues it and no new bullet
    // appears.
    QCOMPARE(AttributedDocument::nextItemContainers({bullet(true, true), quote(true)}),
             (std::vector<Container>{bullet(false, false), quote(false)}));
}

// Fonts need a GUI application, which this macro creates before running the slots.
QTEST_MAIN(AttributedDocumentTest)
#include "attributed_document_test.moc"
