// Saving a 10,000-word chapter whose text changed by one word, against one SQLite
// transaction that writes the same bytes into a bare table: the ratio is the figure.
// The chapters are an ASCII one and the sample novel's prose; a word added to the
// prose is saved in a library without writing sessions and in one with 100,000 of
// them, which must cost the same.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "text/document.h"
#include "prose_chapter.h"
#include "library/chapters.h"
#include "store/library.h"
#include "store/queries.h"
#include "draft/save.h"

namespace {

namespace fs = std::filesystem;
using quenbar::Document;

Document ascii_chapter(int variant) {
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

// The two texts a save alternates between, and their HTML for the baseline.
struct Versions {
    Document documents[2];
    std::string html[2];
};

Versions ascii_versions() {
    Versions out{{ascii_chapter(1), ascii_chapter(2)}, {}};
    for (int i = 0; i < 2; ++i) out.html[i] = quenbar::document::to_html(out.documents[i]);
    return out;
}

Versions with_edit(const Document& document, void (*edit)(std::string&)) {
    Versions out{{document, document}, {}};
    edit(out.documents[1].blocks[out.documents[1].blocks.size() / 2].runs.front().text);
    for (int i = 0; i < 2; ++i) out.html[i] = quenbar::document::to_html(out.documents[i]);
    return out;
}

// One word of the middle paragraph changed to one of the same length: SQLite then
// rewrites only the page that holds the change, the cheapest write there is.
void capitalize_a_word(std::string& text) {
    const auto at = text.find_first_of("abcdefghijklmnopqrstuvwxyz");
    text[at] = static_cast<char>(text[at] - 'a' + 'A');
}

// One word added to the middle paragraph, so every other save records a writing
// session.
void add_a_word(std::string& text) { text.insert(0, "Again "); }

fs::path fresh_folder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Sessions a minute apart, all before the bench's saves, as days of writing leave them.
void add_sessions(quenbar::store::Connection& connection, const std::string& book, int64_t sessions) {
    quenbar::store::execute(connection,
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                            "INSERT INTO writing_session (id, project_id, words, duration, date, created_at) "
                            "SELECT printf('s%d', i), ?1, 100, 60, '2024-01-01', 1700000000000 + i * 60000 FROM n",
                            {book, sessions});
}

void save(benchmark::State& state, const Versions& versions) {
    using namespace quenbar;
    const fs::path folder = fresh_folder("quenbar-save-bench-");
    {
        auto library = store::open_library((folder / "library.sqlite").string());
        std::string chapter_id;
        {
            auto lock = library->lock();
            const auto book = store::create_project_tx(lock.connection(), {.title = "B", .manuscript_language = "en"},
                                                       {{"One", "", 0}}, 1);
            chapter_id = store::chapter_ids(lock.connection(), book)[0];
            add_sessions(lock.connection(), book, state.range(0));
        }
        int turn = 0;
        for (auto _ : state) store::library_save_document(*library, chapter_id, versions.documents[turn++ % 2]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(versions.html[0].size()));
    fs::remove_all(folder);
}

// The baseline: the same HTML bytes written in one transaction into a bare table.
void bare_transaction(benchmark::State& state, const Versions& versions) {
    const fs::path folder = fresh_folder("quenbar-bare-bench-");
    sqlite3* db = nullptr;
    sqlite3_open((folder / "bare.sqlite").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE t(id INTEGER PRIMARY KEY, html TEXT);"
                     "INSERT INTO t VALUES (1, '')", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE t SET html = ?1 WHERE id = 1", -1, &update, nullptr);
    int turn = 0;
    for (auto _ : state) {
        const std::string& bytes = versions.html[turn++ % 2];
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(update, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
    fs::remove_all(folder);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(versions.html[0].size()));
}

const Versions& ascii() {
    static const Versions versions = ascii_versions();
    return versions;
}

const Versions& prose_replaced() {
    static const Versions versions = with_edit(quenbar::bench::prose_chapter(), capitalize_a_word);
    return versions;
}

const Versions& prose_added() {
    static const Versions versions = with_edit(quenbar::bench::prose_chapter(), add_a_word);
    return versions;
}

void BM_SaveChangedChapter(benchmark::State& state) { save(state, ascii()); }
BENCHMARK(BM_SaveChangedChapter)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BareTransaction(benchmark::State& state) { bare_transaction(state, ascii()); }
BENCHMARK(BM_BareTransaction)->Unit(benchmark::kMicrosecond);

void BM_SaveProseWordReplaced(benchmark::State& state) { save(state, prose_replaced()); }
BENCHMARK(BM_SaveProseWordReplaced)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BareProseWordReplaced(benchmark::State& state) { bare_transaction(state, prose_replaced()); }
BENCHMARK(BM_BareProseWordReplaced)->Unit(benchmark::kMicrosecond);

void BM_SaveProseWordAdded(benchmark::State& state) { save(state, prose_added()); }
BENCHMARK(BM_SaveProseWordAdded)->ArgName("sessions")->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_BareProseWordAdded(benchmark::State& state) { bare_transaction(state, prose_added()); }
BENCHMARK(BM_BareProseWordAdded)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
