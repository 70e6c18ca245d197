// The proofreading ruler: how marks spread over its rows, and a marker's click.

#include <QAbstractButton>
#include <QtTest>

#include "draft/ProofRuler.h"

using Marker = ProofRuler::Marker;

namespace {

// Issues differ just in block and message, and the message carries the block number, so a tooltip
// tells which issue a marker stands for.
std::vector<quenbar::ProofreadIssue> inBlocks(std::initializer_list<uint32_t> blocks) {
    std::vector<quenbar::ProofreadIssue> issues;
    for (uint32_t block : blocks)
        issues.push_back({quenbar::ProofreadCheck::wordEcho, {block, 0, 1}, "Word Echo", "#0d9488",
                          "echo in " + std::to_string(block), std::nullopt});
    return issues;
}

}  // namespace

class ProofRulerTest : public QObject {
    Q_OBJECT

private slots:
    void marksSpreadOverTheRows() {
        struct Case {
            const char* name;
            std::vector<quenbar::ProofreadIssue> issues;
            int blocks;
            int height;
            // Row first, then the index of the issue in the input: for blocks 9, 0, 5 the marker
            // {0, 1} is row 0 showing the second issue.
            std::vector<Marker> markers;
        };
        // Rows are 9 pixels high, so 90 gives ten and 17 just one. Blocks 3 and 2 of 1000 both
        // fall in row 0, where input order decides and not the lower block.
        const std::vector<Case> cases = {
            {"one block: one marker at the top", inBlocks({0, 0, 0}), 1, 900, {{0, 0}}},
            {"blocks sharing a row keep the first", inBlocks({3, 2}), 1000, 90, {{0, 0}}},
            {"rows in ascending order", inBlocks({9, 0, 5}), 10, 90, {{0, 1}, {5, 2}, {9, 0}}},
            {"beyond the block count: the last row", inBlocks({40}), 10, 90, {{9, 0}}},
            {"shorter than two rows: one row", inBlocks({0, 9}), 10, 17, {{0, 0}}},
        };
        for (const Case& c : cases) QVERIFY2(ProofRuler::markers(c.issues, c.blocks, c.height) == c.markers, c.name);
    }

    void aMarkerRevealsTheFirstIssueOfItsRow() {
        QWidget host;
        host.resize(300, 90);
        ProofRuler ruler(&host);
        host.show();
        std::optional<quenbar::ProofreadIssue> revealed;
        ruler.reveal = [&](const quenbar::ProofreadIssue& issue) { revealed = issue; };
        // The list is a temporary and is gone by the time of the click, so the ruler has to keep
        // its own issues.
        ruler.setIssues(inBlocks({5, 5, 0}), 10);
        // Nothing here places the ruler: it puts itself on the host's right edge, 300 - 7 = 293,
        // at full height.
        QCOMPARE(ruler.geometry(), QRect(293, 0, 7, 90));
        const auto markers = ruler.findChildren<QAbstractButton*>();
        QCOMPARE(markers.size(), 2);
        auto* middle = ruler.findChild<QAbstractButton*>("proof-ruler-row-5");
        QVERIFY(middle);
        // Row 5 of the 9-pixel rows starts at 45.
        QCOMPARE(middle->y(), 45);
        QCOMPARE(middle->toolTip(), QStringLiteral("echo in 5"));
        middle->click();
        QVERIFY(revealed && *revealed == inBlocks({5})[0]);
    }
};

QTEST_MAIN(ProofRulerTest)
#include "proof_ruler_test.moc"
