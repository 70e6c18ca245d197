/*
 * Numbers the lines so that equal lines share an int, marks deleted and inserted lines by
 * splitting the problem at a middle snake, then folds the marks into ranges. Lines left unmarked
 * pair up in order across the two texts, which is what lets the final walk in diff_lines advance
 * both sides together. The deadline is taken before the numbering, so that work counts against the
 * budget too.
 */
#include "shared/line_diff.h"

#include <string_view>
#include <unordered_map>

namespace quenbar::line_diff {
namespace {

using Clock = std::chrono::steady_clock;

class Differ {
public:
    Differ(std::vector<int> a, std::vector<int> b, Clock::time_point deadline)
        : a_(std::move(a)), b_(std::move(b)), deleted_(a_.size()), inserted_(b_.size()), deadline_(deadline) {
        // Diagonals are stored at k + offset, from -(n + m + 1) to n + m + 1: 3 old and 2 new
        // lines need 13 slots. Sub-ranges are never larger, so the recursion reuses both buffers.
        const std::size_t size = 2 * (a_.size() + b_.size()) + 3;
        forward_.resize(size);
        backward_.resize(size);
    }

    void run() { compare(0, a_.size(), 0, b_.size()); }
    const std::vector<char>& deleted() const { return deleted_; }
    const std::vector<char>& inserted() const { return inserted_; }

private:
    void give_up(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        for (std::size_t i = a0; i < a1; ++i) deleted_[i] = 1;
        for (std::size_t j = b0; j < b1; ++j) inserted_[j] = 1;
    }

    // Latches: once expired_ is set, compare gives up on the remaining ranges without searching
    // them.
    bool out_of_time() {
        // Reading the clock on every step would cost more than the steps.
        if (++ticks_ % 256 != 0 && !expired_) return expired_;
        expired_ = expired_ || Clock::now() >= deadline_;
        return expired_;
    }

    // Trims the common head and tail, so A B C against A X C leaves B against X, then splits at
    // the snake. With one side empty, give_up marks exactly the pure deletion or insertion that
    // remains.
    void compare(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) ++a0, ++b0;
        while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) --a1, --b1;
        if (a0 == a1 || b0 == b1) return give_up(a0, a1, b0, b1);
        // Short ranges may finish before the next 256th tick, so each one also reads the clock
        // here.
        if (expired_ || Clock::now() >= deadline_) {
            expired_ = true;
            return give_up(a0, a1, b0, b1);
        }
        Snake snake;
        if (!middle_snake(a0, a1, b0, b1, snake)) return give_up(a0, a1, b0, b1);
        compare(a0, snake.x0, b0, snake.y0);
        compare(snake.x1, a1, snake.y1, b1);
    }

    struct Snake {
        std::size_t x0, y0, x1, y1;
    };

    // Finds the snake a shortest edit path crosses halfway; false when time ran out.
    bool middle_snake(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, Snake& snake) {
        const long n = static_cast<long>(a1 - a0), m = static_cast<long>(b1 - b0);
        const long delta = n - m, offset = n + m + 1;
        const bool odd = (delta & 1) != 0;
        // vf(k) is the furthest old-side offset reached on diagonal k = x - y from the front, vb
        // the same counted from the back. Forward k and backward delta - k are the same diagonal.
        auto vf = [&](long k) -> long& { return forward_[static_cast<std::size_t>(k + offset)]; };
        auto vb = [&](long k) -> long& { return backward_[static_cast<std::size_t>(k + offset)]; };
        // Seeding k = 1 makes step 0 start at x = 0. Values left by an earlier range need no
        // clearing, because each step reads only slots written by the step before or by itself.
        vf(1) = 0;
        vb(1) = 0;
        for (long d = 0; d <= (n + m + 1) / 2; ++d) {
            if (out_of_time()) return false;
            for (long k = -d; k <= d; k += 2) {
                long x = (k == -d || (k != d && vf(k - 1) < vf(k + 1))) ? vf(k + 1) : vf(k - 1) + 1;
                long y = x - k;
                const long sx = x, sy = y;
                while (x < n && y < m && a_[a0 + x] == b_[b0 + y]) ++x, ++y;
                vf(k) = x;
                const long kb = delta - k;
                // An edit path's length has the parity of delta. When odd, the halves meet in the
                // forward pass against backward paths of d - 1 steps; when even, in the backward
                // pass below.
                if (odd && kb >= -(d - 1) && kb <= d - 1 && vf(k) + vb(kb) >= n) {
                    snake = {a0 + sx, b0 + sy, a0 + x, b0 + y};
                    return true;
                }
            }
            for (long k = -d; k <= d; k += 2) {
                long x = (k == -d || (k != d && vb(k - 1) < vb(k + 1))) ? vb(k + 1) : vb(k - 1) + 1;
                long y = x - k;
                const long sx = x, sy = y;
                while (x < n && y < m && a_[a1 - 1 - x] == b_[b1 - 1 - y]) ++x, ++y;
                vb(k) = x;
                const long kf = delta - k;
                if (!odd && kf >= -d && kf <= d && vb(k) + vf(kf) >= n) {
                    // Backward offsets count from the end of the range, so the snake's start and
                    // end swap when turned into forward positions.
                    snake = {a1 - x, b1 - y, a1 - sx, b1 - sy};
                    return true;
                }
            }
        }
        return false;
    }

    std::vector<int> a_, b_;
    std::vector<char> deleted_, inserted_;
    std::vector<long> forward_, backward_;
    Clock::time_point deadline_;
    unsigned ticks_ = 0;
    bool expired_ = false;
};

}  // namespace

// The views point into text, which must outlive them. "a\nb" gives "a\n" and "b"; empty text gives
// no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

std::vector<Op> diff_lines(const std::vector<std::string_view>& old_lines,
                           const std::vector<std::string_view>& new_lines, std::chrono::milliseconds budget) {
    const auto deadline = Clock::now() + budget;
    std::unordered_map<std::string_view, int> ids;
    auto number = [&](const std::vector<std::string_view>& lines) {
        std::vector<int> out;
        out.reserve(lines.size());
        // One map serves both texts, and emplace keeps the first number of a repeated line: old a,
        // b, a becomes 0, 1, 0 and new b, c becomes 1, 2.
        for (auto line : lines) out.push_back(ids.emplace(line, static_cast<int>(ids.size())).first->second);
        return out;
    };
    std::vector<int> a = number(old_lines);
    std::vector<int> b = number(new_lines);
    Differ differ(std::move(a), std::move(b), deadline);
    differ.run();
    const auto& del = differ.deleted();
    const auto& ins = differ.inserted();

    std::vector<Op> ops;
    std::size_t i = 0, j = 0;
    const std::size_t n = old_lines.size(), m = new_lines.size();
    while (i < n || j < m) {
        const std::size_t si = i, sj = j;
        if (i < n && j < m && !del[i] && !ins[j]) {
            while (i < n && j < m && !del[i] && !ins[j]) ++i, ++j;
            ops.push_back({OpKind::equal, si, i, sj, j});
            continue;
        }
        while (i < n && del[i]) ++i;
        while (j < m && ins[j]) ++j;
        // Deletions and insertions between two equal runs merge into one op: a b c against a x c
        // gives equal, replaced [1,2) and [1,2), equal.
        const OpKind kind = i == si ? OpKind::inserted : j == sj ? OpKind::deleted : OpKind::replaced;
        ops.push_back({kind, si, i, sj, j});
    }
    return ops;
}

}  // namespace quenbar::line_diff
