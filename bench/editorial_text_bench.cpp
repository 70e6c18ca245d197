// A 100,000-word client chapter opened in the reading pane's text view, with 500
// findings marked, against loading the same plain text into a bare QTextEdit: the
// ratio is what the marks, the block texts and the offsets cost on top of the text.

#include <benchmark/benchmark.h>

#include <QTextEdit>

#include <quenbar/bindings.h>

#include "editorial/EditorialText.h"

namespace {

const quenbar::Document& chapter() {
    static const quenbar::Document document = [] {
        static const char* words[] = {"the", "keeper", "counted", "ships", "as", "fog", "lay", "on", "harbour", "bell"};
        quenbar::Document out;
        int word = 0;
        while (word < 100000) {
            std::string text;
            for (int i = 0; i < 50; ++i, ++word) text += std::string(i ? " " : "") + words[(word * 7 + i) % 10];
            quenbar::DocBlock block;
            block.kind = quenbar::BlockType{quenbar::BlockType::paragraph{}};
            block.runs.push_back({text + ".", {}});
            out.blocks.push_back(std::move(block));
        }
        return out;
    }();
    return document;
}

std::vector<quenbar::ReaderHighlight> highlights() {
    std::vector<quenbar::ReaderHighlight> out;
    const auto blocks = static_cast<uint32_t>(chapter().blocks.size());
    for (uint32_t i = 0; i < 500; ++i)
        out.push_back({std::to_string(i), i % 3 ? quenbar::FindingGroup::other : quenbar::FindingGroup::style,
                       {{(i * 4) % blocks, 10, 40}}});
    return out;
}

void BareTextEdit(benchmark::State& state) {
    QString plain;
    for (const auto& block : chapter().blocks) plain += QString::fromStdString(block.runs[0].text) + u'\n';
    for (auto _ : state) {
        QTextEdit view;
        view.setPlainText(plain);
        benchmark::DoNotOptimize(view.document()->characterCount());
    }
}

void OpenEditorialText(benchmark::State& state) {
    const auto marks = highlights();
    for (auto _ : state) {
        EditorialText view;
        view.display(EditorialText::content(chapter()), marks, false);
        benchmark::DoNotOptimize(view.extraSelections().size());
    }
}

}  // namespace

BENCHMARK(BareTextEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEditorialText)->Unit(benchmark::kMillisecond);
