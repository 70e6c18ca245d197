// The PDF export of a 150,000-word book (the sample novel's chapters repeated)
// against the office suite's own converter turning the same book, as a DOCX that
// pandoc makes from its Markdown, into PDF. Both runs write a file; the ratio of
// times and the two sizes are the figures.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "text/document.h"
#include "transfer/export/pdf_book.h"
#include "transfer/sample.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t book_words = 150000;

const fs::path& folder() {
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / ("quenbar-pdf-bench-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return path;
}

const quenbar::export_::ExportBook& book() {
    static const quenbar::export_::ExportBook loaded = [] {
        quenbar::export_::ExportBook out{.id = "bench", .title = "A Long Book", .author = "Ann Author",
                                         .language = "en", .chapters = {}, .words = 0, .right_to_left = false};
        int number = 0;
        while (out.words < book_words) {
            for (const auto& chapter : quenbar::sample::chapters()) {
                if (out.words >= book_words) break;
                out.chapters.push_back({std::to_string(++number), chapter.title,
                                        quenbar::document::from_html(chapter.content_html)});
                out.words += chapter.word_count;
            }
        }
        return out;
    }();
    return loaded;
}

// The same book as Markdown: a heading per chapter, its paragraphs and scene breaks.
fs::path markdown() {
    const fs::path path = folder() / "book.md";
    std::ofstream out(path);
    out << "% " << book().title << "\n% " << book().author << "\n\n";
    for (const auto& chapter : book().chapters) {
        out << "# " << chapter.title << "\n\n";
        for (const auto& block : chapter.document.blocks) {
            const std::string text = quenbar::document::block_text(block);
            out << (text.empty() ? "* * *" : text) << "\n\n";
        }
    }
    return path;
}

uintmax_t size_of(const fs::path& path) {
    std::error_code ignored;
    return fs::file_size(path, ignored);
}

void BM_OurPdfExport(benchmark::State& state) {
    const fs::path path = folder() / "ours.pdf";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        quenbar::export_::OutputFile file(fd);
        quenbar::JobProgress progress;
        quenbar::export_::pdf::write_book(book(), progress, file);
        ::close(fd);
    }
    state.counters["bytes"] = static_cast<double>(size_of(path));
    state.counters["words"] = static_cast<double>(book().words);
}
BENCHMARK(BM_OurPdfExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OfficeConvertsItsDocx(benchmark::State& state) {
    const fs::path docx = folder() / "book.docx";
    const std::string make = "pandoc -o '" + docx.string() + "' '" + markdown().string() + "'";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("pandoc could not make the DOCX");
        return;
    }
    // A profile of its own, so a running office suite is not asked instead.
    const std::string convert = "soffice -env:UserInstallation=file://" + (folder() / "profile").string() +
                                " --headless --convert-to pdf --outdir '" + folder().string() + "' '" +
                                docx.string() + "' > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(convert.c_str()) != 0) state.SkipWithError("soffice failed");
    }
    state.counters["bytes"] = static_cast<double>(size_of(folder() / "book.pdf"));
}
BENCHMARK(BM_OfficeConvertsItsDocx)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
