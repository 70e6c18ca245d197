#include "shared/line_diff.h"

#include <gtest/gtest.h>

#include <random>

#include "support/temp_dir.h"

namespace quenbar::line_diff {
namespace {

using std::chrono::milliseconds;

struct Rebuilt {
    std::string old_text, new_text;
    std::size_t removed = 0, added = 0;
};

Rebuilt rebuild(const std::string& a, const std::string& b, milliseconds budget) {
    const auto old_lines = split_lines(a), new_lines = split_lines(b);
    Rebuilt out;
    std::size_t i = 0, j = 0;
    for (const auto& op : diff_lines(old_lines, new_lines, budget)) {
        EXPECT_EQ(op.old_start, i);
        EXPECT_EQ(op.new_start, j);
        for (auto k = op.old_start; k < op.old_end; ++k) out.old_text += old_lines[k];
        for (auto k = op.new_start; k < op.new_end; ++k) out.new_text += new_lines[k];
        if (op.kind == OpKind::equal) {
            for (auto k = op.old_start; k < op.old_end; ++k) EXPECT_EQ(old_lines[k], new_lines[op.new_start + k - op.old_start]);
        } else {
            out.removed += op.old_end - op.old_start;
            out.added += op.new_end - op.new_start;
        }
        i = op.old_end;
        j = op.new_end;
    }
    return out;
}

std::string random_text(std::mt19937& random, int lines) {
    std::string text;
    std::uniform_int_distribution<int> word(0, 5);
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(word(random)) + "\n";
    if (lines > 0 && random() % 3 == 0) text.pop_back();  // a last line without its break
    return text;
}

std::string mutate(std::mt19937& random, const std::string& text) {
    auto lines = split_lines(text);
    std::vector<std::string> out(lines.begin(), lines.end());
    const int edits = static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = out.empty() ? 0 : random() % (out.size() + 1);
        switch (random() % 3) {
            case 0: out.insert(out.begin() + static_cast<long>(at), "new " + std::to_string(random() % 4) + "\n"); break;
            case 1: if (at < out.size()) out.erase(out.begin() + static_cast<long>(at)); break;
            default: if (at < out.size()) out[at] = "changed\n"; break;
        }
    }
    std::string joined;
    for (const auto& line : out) joined += line;
    return joined;
}

// diff --minimal's count of removed and added lines.
std::pair<std::size_t, std::size_t> gnu_counts(const testing::TempDir& dir, const std::string& a, const std::string& b) {
    testing::write_file(dir.file("a"), a);
    testing::write_file(dir.file("b"), b);
    const std::string out = testing::run("diff --minimal " + dir.file("a") + " " + dir.file("b"));
    std::size_t removed = 0, added = 0;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        if (out.compare(start, 2, "< ") == 0) ++removed;
        if (out.compare(start, 2, "> ") == 0) ++added;
        start = end + 1;
    }
    return {removed, added};
}

TEST(LineDiffTest, RandomPairsRebuildBothTextsAndAreMinimal) {
    std::mt19937 random(20260101);
    const testing::TempDir dir;
    for (int pair = 0; pair < 200; ++pair) {
        const std::string a = random_text(random, static_cast<int>(random() % 25));
        const std::string b = random() % 5 == 0 ? random_text(random, static_cast<int>(random() % 25)) : mutate(random, a);
        for (const auto budget : {milliseconds(300), milliseconds(0)}) {
            const Rebuilt rebuilt = rebuild(a, b, budget);
            EXPECT_EQ(rebuilt.old_text, a);
            EXPECT_EQ(rebuilt.new_text, b);
            if (budget.count() > 0) {
                EXPECT_EQ(std::make_pair(rebuilt.removed, rebuilt.added), gnu_counts(dir, a, b)) << a << "|" << b;
            }
        }
    }
}

TEST(LineDiffTest, OperationsOfSmallCases) {
    const auto ops = diff_lines(split_lines("a\nb\nc\n"), split_lines("a\nx\nc\nd"), milliseconds(300));
    EXPECT_EQ(ops, (std::vector<Op>{{OpKind::equal, 0, 1, 0, 1},
                                    {OpKind::replaced, 1, 2, 1, 2},
                                    {OpKind::equal, 2, 3, 2, 3},
                                    {OpKind::inserted, 3, 3, 3, 4}}));
    EXPECT_TRUE(diff_lines({}, {}, milliseconds(0)).empty());
    EXPECT_EQ(split_lines("x\n\ny"), (std::vector<std::string_view>{"x\n", "\n", "y"}));
    // Past the budget the middle is one replaced block between the common ends.
    EXPECT_EQ(diff_lines(split_lines("a\nb\nc\nz\n"), split_lines("a\nc\nb\nz\n"), milliseconds(0)),
              (std::vector<Op>{{OpKind::equal, 0, 1, 0, 1}, {OpKind::replaced, 1, 3, 1, 3}, {OpKind::equal, 3, 4, 3, 4}}));
}

}  // namespace
}  // namespace quenbar::line_diff
