/*
 * Paints the updater's window in memory and compares the pixels with stored pictures or with
 * earlier paints. Each test opens the skin, puts it into a state and paints, in that order.
 * Further tests cover partial repaints, hit testing by points, and two faults in the skin's
 * images, where the rest of the window must still appear and the message must not be repeated on
 * later paints.
 */
#include "OVFramework/ControlBase/Look.h"
#include "tests/Support/FirstSkinWindow.h"
#include "tests/Support/Golden.h"
#include "tests/Support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::kTextTolerance;

// The updater's window over plain test classes, painted in memory.
class FirstSkinPaint : public testing::Test {
protected:
    TestSupport::FirstSkinWindow skin;
};

TEST_F(FirstSkinPaint, ReadyToUpdate) {
    skin.Open();
    skin.ReadyToUpdate();
    skin.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*skin.Picture(), "skin_ready_to_update", kTextTolerance));
}

TEST_F(FirstSkinPaint, Running) {
    skin.Open();
    skin.Running();
    skin.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*skin.Picture(), "skin_running", kTextTolerance));
}

TEST_F(FirstSkinPaint, RepaintingOneButtonChangesOnlyItsRectangleAndEqualsAFullRepaint) {
    skin.Open();
    skin.ReadyToUpdate();
    skin.Paint();
    const std::unique_ptr<Platform::Graphics::Image> before = skin.Picture();
    LControl& exit = skin.Child(u"buttonExit");
    exit.SelectLook(1);
    skin.Paint();
    const std::unique_ptr<Platform::Graphics::Image> after = skin.Picture();
    // The rounded rectangle is the area the button may touch. Its right and bottom edges are
    // exclusive in the check below.
    const RectT<int32_t> button = exit.GetRect().GetRounded();
    int changed = 0;
    for (int32_t y = 0; y < 311; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            uint32_t was = 0, is = 0;
            before->GetPixel(x, y, was);
            after->GetPixel(x, y, is);
            const bool inside =
                x >= button.x && x < button.x + button.width && y >= button.y && y < button.y + button.height;
            if (was != is) {
                ++changed;
                EXPECT_TRUE(inside) << x << ", " << y;
            }
        }
    }
    // Without this the test would also pass if the second paint had done nothing.
    EXPECT_GT(changed, 0);
    // Forces everything to be painted again. The result must equal the partial repaint in every
    // pixel, which shows that the partial one left nothing stale.
    skin.window->SetFullInvalidate(true);
    skin.Paint();
    const std::unique_ptr<Platform::Graphics::Image> full = skin.Picture();
    for (int32_t y = 0; y < 311; ++y) {
        for (int32_t x = 0; x < 400; ++x) {
            uint32_t partial = 0, whole = 0;
            after->GetPixel(x, y, partial);
            full->GetPixel(x, y, whole);
            ASSERT_EQ(partial, whole) << x << ", " << y;
        }
    }
}

TEST_F(FirstSkinPaint, PointsHitTheControlsUnderThem) {
    skin.Open();
    skin.ReadyToUpdate();
    struct Case {
        PointT<int32_t> point;
        const char* control;
    };
    // The window is 400 wide, so x = 500 hits nothing and gives an empty name. The point (200,
    // 285) falls between the two buttons, and (200, 10) is on the menu bar beyond its "File" item.
    const Case cases[] = {
        {{5, 30}, "mainControl"},
        {{10, 5}, "File"},
        {{200, 10}, "mainMenu"},
        {{100, 285}, "buttonUpdateFirmware"},
        {{300, 285}, "buttonExit"},
        {{200, 285}, "mainControl"},
        // Labels have no part behind their text: the point goes through to the background.
        {{30, 140}, "mainControl"},
        {{500, 5}, ""},
    };
    for (const Case& test : cases) {
        PointT<int32_t> local;
        const RCPtr<LControl> hit = skin.window->HitTest(test.point, local, false);
        EXPECT_EQ(hit ? std::string(hit->GetName().ToUTF8().GetBuffer()) : std::string(), test.control)
            << test.point.x << ", " << test.point.y;
    }
}

TEST_F(FirstSkinPaint, ASkinWithoutItsSpriteSheetPaintsTheRestAndSaysSoOnce) {
    // The finder is removed before the skin opens, so the sheet cannot be found when the looks are
    // painted.
    LBitmap::SetResourceFinder(nullptr);
    skin.Open();
    skin.ReadyToUpdate();
    // Starts after the window is set up, so that only messages from painting are read.
    StandardErrorCapture errors;
    skin.Paint();
    // Once for each look on show that cuts from the sheet: the background, the buttons' face, the menu bar
    // and its title.
    for (int look = 0; look < 4; ++look) {
        const std::optional<std::string> said = errors.NextPiece(std::chrono::milliseconds(500));
        ASSERT_TRUE(said);
        EXPECT_NE(said->find("Line 218"), std::string::npos) << *said;
    }
    // The second paint goes over the same looks and must stay silent, which the short wait checks.
    skin.Paint();
    EXPECT_FALSE(errors.NextPiece(std::chrono::milliseconds(100)));
    // The labels are there all the same, over nothing.
    const std::unique_ptr<Platform::Graphics::Image> picture = skin.Picture();
    const RectT<int32_t> label = skin.Child(u"labelUpdateProcessInformation").GetRect().GetRounded();
    int text = 0;
    for (int32_t y = label.y; y < label.y + label.height; ++y) {
        for (int32_t x = label.x; x < label.x + label.width; ++x) {
            uint32_t pixel = 0;
            picture->GetPixel(x, y, pixel);
            // The top byte of a pixel is its alpha. Each pixel more than about half opaque adds
            // one, so the sum counts the label's visible text pixels.
            text += (pixel >> 24) > 0x80;
        }
    }
    EXPECT_GT(text, 100);
}

TEST_F(FirstSkinPaint, ALabelWhoseForegroundIsAnImagePaintsTheRestAndSaysSoOnce) {
    skin.Open();
    skin.ReadyToUpdate();
    skin.Paint();
    // A pixel of the update button's face, taken while everything works. It must be opaque, or the
    // comparison at the end would prove little.
    uint32_t face = 0;
    skin.Picture()->GetPixel(25, 275, face);
    ASSERT_EQ(face >> 24, 0xFFu);
    // The exit button's caption takes the background image as its foreground.
    LControl& exit = skin.Child(u"buttonExit");
    const RCPtr<LLook>& look = exit.GetLook(0);
    const RCPtr<LLookDescriptor> descriptor = look->GetDescriptor();
    // Kept so that the descriptor can be put back once the faulty paint is done.
    const RCPtr<LVisualPartDescriptor> saved = descriptor->textForegroundPart;
    descriptor->textForegroundPart =
        skin.window->GetRootControl()->GetLook(0)->GetDescriptor()->clientPart->part;
    // The look is given the changed descriptor again, then its text and font, so that the caption
    // is set up with the image as its foreground.
    look->SetDescriptor(descriptor, false);
    look->SetText(exit.GetText());
    look->SetFont(exit.GetFont());
    StandardErrorCapture errors;
    // Makes the faulty paint cover the whole window, so the update button is painted in the same
    // pass as the failing caption.
    skin.window->SetFullInvalidate(true);
    skin.Paint();
    descriptor->textForegroundPart = saved;
    const std::optional<std::string> said = errors.NextPiece(std::chrono::milliseconds(500));
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("Line 293"), std::string::npos) << *said;
    EXPECT_FALSE(errors.NextPiece(std::chrono::milliseconds(100)));
    // The update button's face is painted as always.
    uint32_t pixel = 0;
    skin.Picture()->GetPixel(25, 275, pixel);
    EXPECT_EQ(pixel, face);
}

} // namespace
} // namespace OV
