/*
 * Checks the global application services with and without an installed application. Without one,
 * the clocks still run and the other queries give null, zero or empty answers. A fake application
 * takes over on construction and gives way on destruction, so its scope decides who answers. The
 * remaining tests fix the table of cursor names, where identity is the address and not the
 * spelling, and the unsigned arithmetic of the elapsed time.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/Threads/MillisecondClock.h"
#include "tests/Support/FakeApplication.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace OV;
using TestSupport::FakeApplication;

TEST(ApplicationServicesTest, WithoutAnApplicationTheClocksRunAndEverythingElseAnswersNone) {
    IApplicationServices& services = GetApplicationServices();
    // Read before the tick count, so the unsigned difference is small; a count from another clock,
    // or one that lies behind, would give a large number.
    const uint32_t before = GetMillisecondClock();
    const uint32_t ticks = services.GetTickCount();
    EXPECT_LE(ticks - before, 1000u) << "the tick count is the system's millisecond clock";
    const double first = services.GetElapsedSeconds();
    EXPECT_GE(services.GetElapsedSeconds(), first);

    EXPECT_EQ(services.GetDefaultFont(), nullptr);
    EXPECT_EQ(LoadCursorByName(kCursorArrow), 0u);
    // Starts with non-zero values so that the zeros afterwards show the call wrote to it; the two
    // flags below start as true for the same reason.
    RectT<int32_t> area{1, 2, 3, 4};
    services.GetWorkArea(area);
    EXPECT_EQ(area, (RectT<int32_t>{}));
    bool down = true;
    bool toggled = true;
    EXPECT_EQ(services.GetKeyState(0x10, down, toggled), S_OK);
    EXPECT_FALSE(down);
    EXPECT_FALSE(toggled);
    EXPECT_EQ(services.GetMouseButtons(), 0u);
    EXPECT_EQ(services.GetRootWindowCount(), 0);
    EXPECT_EQ(services.GetRootWindow(0), nullptr);
    EXPECT_EQ(services.GetActiveRootWindow(), nullptr);
    EXPECT_EQ(services.GetHotKeyManager(), nullptr);
    EXPECT_EQ(services.ShowMessageBox(u"text", u"caption", 0), 0);
    EXPECT_EQ(services.GetFrameworkStringTable(), nullptr);
    EXPECT_EQ(services.GetApplicationStringTable(), nullptr);
    EXPECT_EQ(services.GetMeasurementRenderer(), nullptr);
    EXPECT_EQ(services.GetControlFactory(), nullptr);
}

TEST(ApplicationServicesTest, AnInstalledApplicationAnswersForItsLifetime) {
    {
        FakeApplication application;
        EXPECT_EQ(&GetApplicationServices(), &application);
        const uintptr_t cursor = LoadCursorByName(kCursorDefaultArrow);
        EXPECT_EQ(FakeApplication::CursorName(cursor), kCursorDefaultArrow);
        ASSERT_EQ(application.cursorsAsked.size(), 1u);
        // Both names spell UI_CURSOR_ARROW, so this compares addresses; comparing text could not
        // tell them apart.
        EXPECT_NE(application.cursorsAsked[0], kCursorArrow) << "the two arrow names are told apart";
    }
    EXPECT_EQ(LoadCursorByName(kCursorArrow), 0u) << "the application removed itself";
}

TEST(ApplicationServicesTest, TheCursorNamesComeInTheirOrderAsDistinctConstants) {
    const char* const expected[23] = {
        "UI_CURSOR_APP_STARTING", "UI_CURSOR_ARROW",     "UI_CURSOR_CROSS",     "UI_CURSOR_ARROW",
        "UI_CURSOR_DROP_COPY",    "UI_CURSOR_DROP_MOVE", "UI_CURSOR_HAND",      "UI_CURSOR_HELP",
        "UI_CURSOR_IBEAM",        "UI_CURSOR_MAG",       "UI_CURSOR_MAG_MINUS", "UI_CURSOR_MAG_PLUS",
        "UI_CURSOR_NO_DROP",      "UI_CURSOR_ROTATE",    "UI_CURSOR_SIZE_ALL",  "UI_CURSOR_SIZE_NESW",
        "UI_CURSOR_SIZE_NS",      "UI_CURSOR_SIZE_NWSE", "UI_CURSOR_SIZE_WE",   "UI_CURSOR_SPLIT_H",
        "UI_CURSOR_SPLIT_V",      "UI_CURSOR_UP_ARROW",  "UI_CURSOR_WAIT",
    };
    // Holds pointers, so it counts addresses: the 23 names have only 22 spellings, entries 1 and 3
    // being the same.
    std::set<const char16_t*> distinct;
    for (size_t i = 0; i < 23; ++i) {
        const std::u16string name(kCursorNames[i]);
        EXPECT_EQ(std::string(name.begin(), name.end()), expected[i]) << i;
        distinct.insert(kCursorNames[i]);
    }
    EXPECT_EQ(distinct.size(), 23u);
    EXPECT_EQ(kCursorNames[1], kCursorArrow);
    EXPECT_EQ(kCursorNames[3], kCursorDefaultArrow);
}

// The difference of two readings is taken unsigned: a wrap of the 32-bit clock, and a clock left unread for
// longer than 2^31 ms, still count forward.
TEST(ApplicationServicesTest, ElapsedSecondsCountForwardAcrossAWrapAndALongGap) {
    FakeApplication application;
    // 1000 ms before the 32-bit wrap. The next value, 0x3E8, is 1000 ms after it, and the unsigned
    // difference is 2000 ms, or 2.0 seconds.
    application.ticks = 0xFFFFFC18u;
    const double start = application.GetElapsedSeconds();
    application.ticks = 0x3E8u;
    EXPECT_DOUBLE_EQ(application.GetElapsedSeconds() - start, 2.0);
    // 0x90000000 is 2415919104 ms, more than 2^31; as a signed difference it would be negative and
    // time would run backwards.
    application.AdvanceClock(0x90000000u);
    EXPECT_DOUBLE_EQ(application.GetElapsedSeconds() - start, 2.0 + 0x90000000u / 1000.0);
}
