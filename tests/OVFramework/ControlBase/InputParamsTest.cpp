/*
 * Checks the parameter objects that carry mouse and key input, and the reading of modifier keys.
 * One test creates an object of each class and compares its fields, another shows that a freed
 * object's memory serves the next object of its class, and the last sets key states in a fake
 * application and reads the combined modifier bits.
 */
#include "OVFramework/ControlBase/InputParams.h"

#include "tests/Support/FakeApplication.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(InputParams, TheFactoriesFillEveryField) {
    const RCPtr<LMouseButtonParam> button = LMouseButtonParam::Create(4, {3, -2}, 0x08, 1, 5);
    EXPECT_EQ(button->GetReferenceCount(), 1);
    // The button code is the first argument but the fourth value listed: Create(4, {3, -2}, 0x08,
    // 1, 5) reads back as 3, -2, 0x08, 4, 1, 5.
    EXPECT_EQ((std::vector<int32_t>{button->x, button->y, button->modifiers, button->button,
                                    button->doubleClick, button->heldButtons}),
              (std::vector<int32_t>{3, -2, 0x08, 4, 1, 5}));
    const RCPtr<LMouseWheelParam> wheel = LMouseWheelParam::Create({7, 8}, 0x40, 3);
    EXPECT_EQ((std::vector<int32_t>{wheel->x, wheel->y, wheel->modifiers, wheel->wheelCode}),
              (std::vector<int32_t>{7, 8, 0x40, 3}));
    const RCPtr<LPointWithModifiersParam> point = LPointWithModifiersParam::Create({-1, 9}, 0x01);
    EXPECT_EQ((std::vector<int32_t>{point->x, point->y, point->modifiers}),
              (std::vector<int32_t>{-1, 9, 0x01}));
    // Shift+Tab pressed with the left Shift key.
    const RCPtr<LKeyParam> key = LKeyParam::Create(0x22090000, 0x01, 0x0F00, 1);
    EXPECT_EQ(key->key, KeyCode(0x22090000, 0x01, 0x0F00));
    EXPECT_EQ(key->stayInside, 1);
    EXPECT_EQ(key->path.GetCount(), 0u);
}

TEST(InputParams, AFreedParameterIsReusedByTheNextOfItsClass) {
    // Each RCPtr is a temporary that ends with its statement, so these pointers refer to freed
    // objects. They may be compared as addresses but not dereferenced.
    const LMouseButtonParam* first = LMouseButtonParam::Create(1, {0, 0}, 0, 0, 1).Get();
    const LMouseWheelParam* wheel = LMouseWheelParam::Create({0, 0}, 0, 0).Get();
    const LPointWithModifiersParam* point = LPointWithModifiersParam::Create({0, 0}, 0).Get();
    EXPECT_EQ(LMouseButtonParam::Create(2, {1, 1}, 0, 0, 0).Get(), first);
    EXPECT_EQ(LMouseWheelParam::Create({1, 1}, 0, 1).Get(), wheel);
    EXPECT_EQ(LPointWithModifiersParam::Create({1, 1}, 0).Get(), point);
    {
        // Held: the next one is another.
        const RCPtr<LMouseButtonParam> held = LMouseButtonParam::Create(1, {0, 0}, 0, 0, 1);
        EXPECT_NE(LMouseButtonParam::Create(1, {0, 0}, 0, 0, 1).Get(), held.Get());
    }
}

TEST(InputParams, ModifierKeysComeFromTheApplicationsKeyStates) {
    TestSupport::FakeApplication application;
    EXPECT_EQ(GetModifierKeys(), 0);
    application.keys[0x11] = {true, false};
    application.keys[0x12] = {true, false};
    EXPECT_EQ(GetModifierKeys(), 0x41);
    application.keys[0x10] = {true, false};
    application.keys[0x11] = {false, true}; // toggled but up
    // Key 0x12 stays down throughout and accounts for the shared 0x40. Key 0x11 going up takes
    // 0x01 away, and key 0x10 adds 0x08.
    EXPECT_EQ(GetModifierKeys(), 0x48);
}

} // namespace
} // namespace OV
