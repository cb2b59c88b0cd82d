// A text box of 1,000 characters: a character typed at the end and in the middle, Shift+Right and a click,
// each with the repaint it causes through the GDI+ back end: the goal is under 2 ms each.
#include "tests/Support/TextSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;
using namespace OV::TextSkin;

struct ThousandCharacters : TextWindow {
    explicit ThousandCharacters(int32_t caret) {
        std::u16string text;
        for (int index = 0; index < 1000; ++index)
            text += index % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + index % 26);
        box.SetFocus(true);
        box.SetValueFromText(WString(text.c_str()));
        box.SetCaretPosition(caret);
        harness.Paint();
    }

    LTextBox& box = dynamic_cast<LTextBox&>(harness.Find(u"box"));
};

// Typed and taken back again, so that the text keeps its length; both steps are counted.
void TypeAt(benchmark::State& state, int32_t caret) {
    ThousandCharacters window(caret);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            window.harness.Key(kBackspace);
        else
            window.harness.Character(u'x');
        window.harness.Paint();
        typed = !typed;
    }
}

void BM_TypeAtTheEndWithRepaint(benchmark::State& state) {
    TypeAt(state, 1000);
}
BENCHMARK(BM_TypeAtTheEndWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_TypeInTheMiddleWithRepaint(benchmark::State& state) {
    TypeAt(state, 500);
}
BENCHMARK(BM_TypeInTheMiddleWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_ShiftRightWithRepaint(benchmark::State& state) {
    ThousandCharacters window(500);
    bool right = true;
    for (auto _ : state) {
        window.harness.Key((right ? kRight : kLeft) | kShift);
        window.harness.Paint();
        right = !right;
    }
}
BENCHMARK(BM_ShiftRightWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_ClickWithRepaint(benchmark::State& state) {
    ThousandCharacters window(0);
    const PointT<int32_t> origin = window.box.GetPositionInRoot().GetRounded();
    int32_t x = 30;
    for (auto _ : state) {
        window.harness.Press({origin.x + x, origin.y + 8});
        window.harness.Release({origin.x + x, origin.y + 8});
        window.harness.Paint();
        x = x == 30 ? 90 : 30;
    }
}
BENCHMARK(BM_ClickWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
