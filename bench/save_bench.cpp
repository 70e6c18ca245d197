// Saving a 10,000-word chapter whose text changed by one word, against one SQLite
// transaction that writes the same bytes into a bare table: the ratio is the figure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "document.h"
#include "store/chapters.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/save.h"

namespace {

namespace fs = std::filesystem;

quenbar::Document chapter(int variant) {
    using namespace quenbar;
    Document document;
    const char* words[] = {"the", "night", "was", "cold", "and", "rain", "fell", "on", "the", "street"};
    for (int paragraph = 0; paragraph < 100; ++paragraph) {
        std::string text;
        for (int i = 0; i < 100; ++i) text += std::string(words[(paragraph + i) % 10]) + " ";
        if (paragraph == 50) text += std::to_string(variant);
        document.blocks.push_back(DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{text, {}}}});
    }
    return document;
}

fs::path fresh_folder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void BM_SaveChangedChapter(benchmark::State& state) {
    const fs::path folder = fresh_folder("quenbar-save-bench-");
    {
        auto library = quenbar::store::open_library((folder / "library.sqlite").string());
        const auto book = [&] {
            auto lock = library->lock();
            return quenbar::store::create_project_tx(lock.connection(), {.title = "B", .manuscript_language = "en"},
                                                     {{"One", "", 0}}, 1);
        }();
        const std::string chapter_id = [&] {
            auto lock = library->lock();
            return quenbar::store::chapter_ids(lock.connection(), book)[0];
        }();
        const quenbar::Document documents[] = {chapter(1), chapter(2)};
        int turn = 0;
        for (auto _ : state) quenbar::store::library_save_document(*library, chapter_id, documents[turn++ % 2]);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SaveChangedChapter)->Unit(benchmark::kMicrosecond);

// The baseline: the same HTML bytes written in one transaction into a bare table.
void BM_BareTransaction(benchmark::State& state) {
    const fs::path folder = fresh_folder("quenbar-bare-bench-");
    sqlite3* db = nullptr;
    sqlite3_open((folder / "bare.sqlite").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE t(id INTEGER PRIMARY KEY, html TEXT);"
                     "INSERT INTO t VALUES (1, '')", nullptr, nullptr, nullptr);
    const std::string html[] = {quenbar::document::to_html(chapter(1)), quenbar::document::to_html(chapter(2))};
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE t SET html = ?1 WHERE id = 1", -1, &update, nullptr);
    int turn = 0;
    for (auto _ : state) {
        const std::string& bytes = html[turn++ % 2];
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(update, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    fs::remove_all(folder);
}
BENCHMARK(BM_BareTransaction)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
