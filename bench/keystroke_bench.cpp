// One keystroke in the middle of a 5,000-word and a 50,000-word chapter, in the prose
// editor with an owner that takes every edit as the draft does, and in a bare QTextEdit
// holding the same paragraphs. A keystroke that scans the chapter shows as a cost that
// grows tenfold from the short chapter to the long one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>

#include "ProseEditor.h"

namespace {

std::vector<std::string> paragraphs(int64_t words) {
    static const char* pool[] = {"the", "keeper", "counted", "ships", "as", "fog", "lay", "on", "harbour", "bell"};
    std::vector<std::string> out;
    for (int64_t word = 0; word < words;) {
        std::string text;
        for (int i = 0; i < 50 && word < words; ++i, ++word) text += std::string(i ? " " : "") + pool[(word * 7 + i) % 10];
        out.push_back(text + ".");
    }
    return out;
}

quenbar::Document chapter(int64_t words) {
    quenbar::Document document;
    for (std::string& text : paragraphs(words)) {
        quenbar::DocBlock block;
        block.kind = quenbar::BlockType{quenbar::BlockType::paragraph{}};
        block.runs.push_back({std::move(text), {}});
        document.blocks.push_back(std::move(block));
    }
    return document;
}

void caretInTheMiddle(QTextEdit& view) {
    QTextCursor caret(view.document());
    caret.setPosition((view.document()->characterCount() - 1) / 2);
    view.setTextCursor(caret);
}

void BareTextEditKeystroke(benchmark::State& state) {
    QString plain;
    for (const std::string& text : paragraphs(state.range(0))) plain += QString::fromStdString(text) + u'\n';
    QTextEdit view;
    view.resize(1024, 740);
    view.setPlainText(plain);
    view.show();
    caretInTheMiddle(view);
    QApplication::processEvents();
    for (auto _ : state) {
        view.insertPlainText(QStringLiteral("a"));
        QApplication::processEvents();
    }
}

void ProseEditorKeystroke(benchmark::State& state) {
    quenbar::editor::ProseEditor editor;
    quenbar::editor::ProseEditorInputs inputs;
    inputs.id = QStringLiteral("chapter");
    inputs.document = chapter(state.range(0));
    // The draft's owner counts the words of the text each edit reports and keeps its capture.
    std::function<quenbar::editor::ProseSnapshot()> capture;
    inputs.onEdit = [&capture](const quenbar::editor::ProseEdit& edit) {
        benchmark::DoNotOptimize(edit.text.size());
        capture = edit.capture;
    };
    editor.resize(1024, 740);
    editor.apply(inputs);
    editor.show();
    caretInTheMiddle(*editor.textView());
    QApplication::processEvents();
    for (auto _ : state) {
        editor.textView()->insertText(QStringLiteral("a"));
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BareTextEditKeystroke)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProseEditorKeystroke)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
