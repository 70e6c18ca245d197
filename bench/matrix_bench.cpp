// Building the chapter matrix of a book of 400 chapters, 30 plot threads and 3,000
// chapter links, against one bare SELECT of the same chapter rows: the ratio is the
// figure.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "planning/matrix.h"
#include "store/library.h"
#include "store/queries.h"

namespace {

using namespace quenbar;

// Fills an in-memory library with one book on first use and shares it between the two benchmarks,
// which only read from it. The baseline takes the library's lock and steps through one query by
// hand, while the matrix build is handed the library and the book's id.
struct Book {
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string id;

    Book() {
        auto lock = library->lock();
        auto& connection = lock.connection();
        std::vector<store::NewChapter> chapters;
        for (int i = 0; i < 400; ++i) chapters.push_back({"Chapter " + std::to_string(i + 1), "", 2500});
        id = store::create_project_tx(connection, store::NewProject{.title = "Bench", .manuscript_language = "en"},
                                      chapters, 1);
        // The column ids c_mood and c_heat declared here are the keys that matrix_fields uses in
        // the next statement, so change them together. Neither UPDATE has a WHERE clause; each
        // writes to all rows of its table.
        store::execute(connection,
                       "UPDATE project SET matrix_columns="
                       "'{\"custom\":[{\"id\":\"c_mood\",\"label\":\"Mood\"},{\"id\":\"c_heat\",\"label\":\"Heat\"}]}'");
        store::execute(connection, "UPDATE chapter SET summary='A short summary.', notes='Fix the ending.', "
                                   "matrix_fields='{\"c_mood\":\"grim\",\"c_heat\":\"high\"}'");
        // The links below index this list by chapter number, 0 to 399.
        const auto ids = store::chapter_ids(connection, id);
        for (int t = 0; t < 30; ++t)
            store::execute(connection,
                           "INSERT INTO plot_thread (id,project_id,title,position,created_at,updated_at) "
                           "VALUES (?1,?2,?3,?4,1,1)",
                           {"t" + std::to_string(t), id, "Thread " + std::to_string(t), t});
        // 3,000 links: each chapter on 7 or 8 threads.
        for (int n = 0; n < 3000; ++n) {
            const int chapter = n % 400;
            // n / 400 is the round, 0 to 7, and each round shifts the thread by 4. The shifts 0 to
            // 28 stay below 30, so no chapter is linked to the same thread twice. For n = 1205 the
            // chapter is 5, the round 3 and the thread (12 + 5) % 30 = 17. The last round is cut
            // off after 200 chapters, so those have 8 links and the rest 7.
            const int thread = (n / 400 * 4 + chapter) % 30;
            store::execute(connection,
                           "INSERT INTO chapter_thread_link (id,chapter_id,thread_id,created_at) VALUES (?1,?2,?3,1)",
                           {"l" + std::to_string(n), ids[chapter], "t" + std::to_string(thread)});
        }
    }
};

Book& book() {
    static Book shared;
    return shared;
}

void BareChapterSelect(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) {
        auto lock = b.library->lock();
        store::Statement statement(lock.connection(),
                                   store::Cached{"SELECT id,position,title,word_count,status,summary,notes,matrix_fields "
                                                 "FROM chapter WHERE project_id=?1 ORDER BY position"});
        statement.bind({b.id});
        // Adding up the sizes makes the loop fetch the id, title and matrix_fields of each row,
        // not just step over them.
        size_t bytes = 0;
        while (statement.step()) bytes += statement.text(0).size() + statement.text(2).size() + statement.text(7).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BareChapterSelect)->Unit(benchmark::kMicrosecond);

void BuildMatrix(benchmark::State& state) {
    Book& b = book();
    for (auto _ : state) benchmark::DoNotOptimize(matrix::matrix_view(*b.library, b.id, std::nullopt));
}
BENCHMARK(BuildMatrix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
