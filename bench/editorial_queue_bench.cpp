// The findings queue's rows for 5,000 findings against 50, shown in a scrolling desk
// page: rows are made only where they can be seen, so what is left of the ratio is the
// core's rows and the one pass that measures the widest title, far below the hundred a
// widget per finding would give. Scrolling to the end of the long list shows what a
// page of new rows costs.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editorial/EditorialQueueRows.h"

namespace {

std::vector<quenbar::QueueRow> rows(int count) {
    std::vector<quenbar::QueueRow> out;
    for (int i = 0; i < count; ++i) {
        quenbar::QueueRow row;
        row.findingId = "finding-" + std::to_string(i);
        row.title = "Grey or gray " + std::to_string(i);
        row.statusLabel = "Unreviewed";
        row.whereLabel = "Chapter " + std::to_string(i % 40 + 1) + " · paragraph " + std::to_string(i % 17 + 1);
        out.push_back(std::move(row));
    }
    return out;
}

struct Page {
    QScrollArea area;
    EditorialQueueRows* list = nullptr;
    Page() {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        list = new EditorialQueueRows({});
        column->addWidget(list);
        column->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(1000, 720);
        area.show();
    }
};

void QueueRows(benchmark::State& state) {
    const auto list = rows(static_cast<int>(state.range(0)));
    Page page;
    for (auto _ : state) {
        page.list->setRows(list);
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.list->builtCount());
    }
    state.counters["built"] = static_cast<double>(page.list->builtCount());
}

void ScrollToTheEnd(benchmark::State& state) {
    const auto list = rows(5000);
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        page.list->setRows(list);
        page.area.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        state.ResumeTiming();
        page.area.verticalScrollBar()->setValue(page.area.verticalScrollBar()->maximum());
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.list->builtCount());
    }
    state.counters["built"] = static_cast<double>(page.list->builtCount());
}

}  // namespace

BENCHMARK(QueueRows)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollToTheEnd)->Unit(benchmark::kMillisecond);
