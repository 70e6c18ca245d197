// The statistics page and a book's dashboard over 90 days of 40 sessions each and a
// book of 150 chapters, against one plain read of those session rows and chapters:
// the ratios are the figures.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "progress/dashboard.h"
#include "progress/stats.h"
#include "store/connection.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/sessions.h"
#include "shared/time_util.h"

namespace {

// Creates one library on disk, with a single book and a long run of writing sessions, and keeps it
// for the benchmarks of the process. The baseline reads the session rows and chapter HTML
// directly; the other two pass the same library to the statistics and dashboard loaders. Sessions
// are dated backwards from a fixed moment, and the test clock is set to that same moment.
constexpr int64_t dayMs = 86'400'000;

struct Fixture {
    std::filesystem::path folder;
    std::shared_ptr<quenbar::store::Library> library;
    std::string book;
    int64_t now = 1'774'782'000'000;
};

Fixture& fixture() {
    static Fixture f = [] {
        Fixture made;
        made.folder = std::filesystem::temp_directory_path() / "quenbar-progress-bench";
        // The folder has the same name on each run, so what an earlier run left there is deleted
        // first; otherwise the new book and sessions would be added to the old ones.
        std::filesystem::remove_all(made.folder);
        std::filesystem::create_directories(made.folder);
        made.library = quenbar::store::open_library((made.folder / "library.sqlite").string());
        std::vector<quenbar::store::NewChapter> chapters;
        for (int i = 0; i < 150; ++i) {
            std::string html;
            for (int p = 0; p < 40; ++p)
                html += "<p>The fog came up from the river before dusk, \"thick enough to hide the far bank,\" she "
                        "said, and the lamps along it went out one by one?</p>";
            // The word count comes from a formula, not from the HTML, which is the same in each
            // chapter. It cycles from 900 to 1,800: for i = 9 it is 900 + 2 * 150 = 1,200.
            chapters.push_back({"Chapter " + std::to_string(i + 1), html, 900 + static_cast<uint64_t>(i % 7) * 150});
        }
        auto lock = made.library->lock();
        auto& connection = lock.connection();
        made.book = quenbar::store::create_project_tx(
            connection, {.title = "Bench", .manuscript_language = "en", .target_word_count = 200000}, chapters, 1000);
        // One transaction spans all 3,600 inserts, so SQLite commits once and not once per row.
        quenbar::store::Transaction transaction(connection, quenbar::store::Transaction::Kind::Immediate);
        for (int day = 0; day < 90; ++day)
            for (int s = 0; s < 40; ++s) {
                // Sessions of a day lie a minute apart, going back from the time of day of now.
                // Day 2, session 5 falls 172,800,000 + 300,000 ms before it. The date is derived
                // from this same value, so it agrees with created_at.
                const int64_t at = made.now - day * dayMs - s * 60'000;
                quenbar::store::insert_session(connection, {.book_id = made.book,
                                                            .words = 20 + s,
                                                            .duration = 60,
                                                            .date = quenbar::time_util::local_date(at),
                                                            .created_at = at});
            }
        transaction.commit();
        // load_stats is given the time as an argument but load_dashboard is not, hence the clock
        // is set as well.
        quenbar::time_util::set_test_clock(made.now);
        return made;
    }();
    return f;
}

void ReadSessionRowsAndChapters(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto lock = f.library->lock();
        // The sum mixes session words with HTML bytes and has no meaning of its own; it makes the
        // loop use the values it reads.
        int64_t sum = 0;
        quenbar::store::Statement sessions(lock.connection(),
                                           "SELECT date,words,duration,created_at,project_id FROM writing_session");
        while (sessions.step()) sum += sessions.integer(1);
        quenbar::store::Statement chapters(lock.connection(),
                                           "SELECT id,title,word_count,content_html FROM chapter WHERE project_id=?1");
        chapters.bind({f.book});
        while (chapters.step()) sum += static_cast<int64_t>(chapters.text(3).size());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ReadSessionRowsAndChapters)->Unit(benchmark::kMillisecond);

void StatisticsPage(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(quenbar::stats::load_stats(*f.library, f.now));
}
BENCHMARK(StatisticsPage)->Unit(benchmark::kMillisecond);

void Dashboard(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(quenbar::dashboard::load_dashboard(*f.library, f.book));
}
BENCHMARK(Dashboard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
