// A list box of 10,000 items: a page scrolled with its repaint and a full repaint (goal under 2 ms a frame);
// appending and clearing them, a sort, and a sort of a two-column table by its first column (goal under 100
// ms each).
#include "tests/OVFramework/Controls/ListSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;

constexpr int kItems = 10000;

// Item texts in no order: 37 is prime to 10,000, so the numbers run through every value once.
WString ItemText(int index) {
    const std::string text = "item " + std::to_string(index * 37 % kItems);
    return WString(text.c_str());
}

void Append(LListBox& list) {
    for (int index = 0; index < kItems; ++index)
        list.AppendItem(LListBox::MakeTextItem(ItemText(index)));
}

struct TenThousandItems : ListSkin::ListWindow {
    TenThousandItems() {
        Append(table);
        harness.Paint();
    }

    LListBox& table = List(u"table");
};

void BM_PageScrollWithRepaint(benchmark::State& state) {
    TenThousandItems window;
    const RCPtr<LKeyParam> pageDown = LKeyParam::Create(KeyCode::kKeyDown | 0x22 << 16, 0, 0, 1);
    const RCPtr<LKeyParam> pageUp = LKeyParam::Create(KeyCode::kKeyDown | 0x21 << 16, 0, 0, 1);
    bool down = true;
    for (auto _ : state) {
        window.table.OnKey(down ? pageDown : pageUp);
        window.harness.Paint();
        down = !down;
    }
}
BENCHMARK(BM_PageScrollWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
    TenThousandItems window;
    for (auto _ : state) {
        window.table.InvalidateRect(RectT<double>{0, 0, 120, 100}, true);
        window.harness.Paint();
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_AppendAndClear(benchmark::State& state) {
    ListSkin::ListWindow window;
    LListBox& table = window.List(u"table");
    for (auto _ : state) {
        Append(table);
        table.RemoveAllItems();
    }
}
BENCHMARK(BM_AppendAndClear)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    TenThousandItems window;
    for (auto _ : state) {
        state.PauseTiming();
        for (int index = 0; index < kItems; ++index)
            window.table.SetItem(index, LListBox::MakeTextItem(ItemText(index)), 0, false, false);
        state.ResumeTiming();
        window.table.Sort();
    }
}
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);

// Rows of the table: the text of the first column and the row's number in the second.
void SetRows(LMultiColumnListBox& table) {
    for (int index = 0; index < kItems; ++index) {
        table.GetColumn(0).SetItem(index, LListBox::MakeTextItem(ItemText(index)), 0, false, false);
        table.GetColumn(1).SetItem(index, LListBox::MakeTextItem(WString(std::to_string(index).c_str())), 0,
                                   false, false);
    }
}

void BM_TwoColumnSort(benchmark::State& state) {
    ListSkin::ListWindow window;
    auto& table = dynamic_cast<LMultiColumnListBox&>(window.harness.Find(u"columns"));
    for (int index = 0; index < kItems; ++index) {
        table.GetColumn(0).AppendItem(RCPtr<LTaggableObject>());
        table.GetColumn(1).AppendItem(RCPtr<LTaggableObject>());
    }
    for (auto _ : state) {
        state.PauseTiming();
        SetRows(table);
        table.GetColumn(0).SelectRange(kItems / 2, -1, true);
        state.ResumeTiming();
        // Up and down in turn.
        table.PerformSort(0);
    }
}
BENCHMARK(BM_TwoColumnSort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
