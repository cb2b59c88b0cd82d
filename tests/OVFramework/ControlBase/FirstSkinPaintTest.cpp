#include "ControlTestBed.h"

#include "tests/Support/Golden.h"
#include "tests/Support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

const TestSupport::GoldenTolerance kTextTolerance{8, 0.005};

// The updater's window from the program's own skin, its strings and its sprite sheet, over plain test
// classes: the GDI+ back end paints it into a window kept in memory, as the OS window does.
class FirstSkinPaint : public testing::Test {
protected:
    FirstSkinPaint() { EXPECT_EQ(bed.LoadDocuments(u"::"), S_OK); }

    // The window with its main control, every control showing its first look.
    LControl& Open() {
        EXPECT_EQ(bed.window->SetRootControlByName(u"mainControl"), S_OK);
        ControlTestBed::SelectFirstLooks(*bed.window->GetRootControl());
        return *bed.window->GetRootControl();
    }
    LControl& Child(const char16_t* name) {
        return *ControlTestBed::Find(*bed.window->GetRootControl(), name);
    }
    void Show(const char16_t* name, bool visible) { Child(name).SetVisible(visible); }
    void SetTextFrom(const char16_t* name, const char16_t* key) {
        Child(name).SetText(Child(name).GetLocalizedString(key), true);
    }
    // The control's "LABEL" with the version for its "%s".
    void SetVersion(const char16_t* name, const char* version) {
        std::string text = Child(name).GetLocalizedString(u"LABEL").ToUTF8().GetBuffer();
        text.replace(text.find("%s"), 2, version);
        Child(name).SetText(WString(text.c_str()), true);
    }

    // Ready to update: r 0, d 5 (keyboard in normal mode), f 3 (image found), an update allowed.
    void ReadyToUpdate() {
        SetTextFrom(u"labelDeviceInformation", u"LABEL_DEVICE_NOT_IN_UPDATE_MODE");
        SetTextFrom(u"labelFirmwareFileInformation", u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN");
        SetTextFrom(u"labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE");
        SetTextFrom(u"labelDeviceCannotUpdateError", u"LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON");
        SetVersion(u"labelDeviceFirmwareVersion", "1.0.0.5");
        SetVersion(u"labelFileFirmwareVersion", "1.0.0.6");
        for (const char16_t* name :
             {u"labelFirmwareFileInformation", u"labelDeviceInformation", u"labelFileFirmwareVersion",
              u"labelDeviceFirmwareVersion", u"buttonUpdateFirmware", u"labelUpdateProcessInformation"})
            Show(name, true);
        for (const char16_t* name : {u"progressBar", u"labelDeviceCannotUpdateError", u"buttonReinitialize",
                                     u"buttonScanForDevice", u"buttonManualDeviceReadyForUpdateButton"})
            Show(name, false);
    }
    // Running: r 1, the transfer 40 % done.
    void Running() {
        ReadyToUpdate();
        SetTextFrom(u"labelUpdateProcessInformation", u"LABEL_UPDATE_IN_PROGRESS");
        for (const char16_t* name : {u"labelFirmwareFileInformation", u"labelDeviceInformation",
                                     u"buttonUpdateFirmware", u"buttonExit"})
            Show(name, false);
        Show(u"progressBar", true);
        LControl& overlay = Child(u"activeOverlay");
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        overlay.GetLayout()->GetAxisSpecs(0, position, size, docked);
        size.absolute = 0.4 * 356;
        overlay.SetAxisLayoutRules(0, position, size, docked);
        overlay.SetVisible(true);
        Child(u"percentCompleteLabel").SetText(u"40", true);
    }

    void Paint() { bed.Paint(); }
    std::unique_ptr<Platform::Graphics::Image> Picture() const { return bed.Picture(); }

    ControlTestBed bed{{}, ControlTestBed::kGDIPainting};
};

TEST_F(FirstSkinPaint, ReadyToUpdate) {
    Open();
    ReadyToUpdate();
    Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(), "skin_ready_to_update", kTextTolerance));
}

TEST_F(FirstSkinPaint, Running) {
    Open();
    Running();
    Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(), "skin_running", kTextTolerance));
}

TEST_F(FirstSkinPaint, RepaintingOneButtonChangesOnlyItsRectangleAndEqualsAFullRepaint) {
    Open();
    ReadyToUpdate();
    Paint();
    const std::unique_ptr<Platform::Graphics::Image> before = Picture();
    LControl& exit = Child(u"buttonExit");
    exit.SelectLook(1);
    Paint();
    const std::unique_ptr<Platform::Graphics::Image> after = Picture();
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
    EXPECT_GT(changed, 0);
    bed.window->SetFullInvalidate(true);
    Paint();
    const std::unique_ptr<Platform::Graphics::Image> full = Picture();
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
    Open();
    ReadyToUpdate();
    struct Case {
        PointT<int32_t> point;
        const char* control;
    };
    const Case cases[] = {
        {{5, 5}, "mainControl"},
        {{100, 285}, "buttonUpdateFirmware"},
        {{300, 285}, "buttonExit"},
        {{200, 285}, "mainControl"},
        // Labels have no part behind their text: the point goes through to the background.
        {{30, 140}, "mainControl"},
        {{500, 5}, ""},
    };
    for (const Case& test : cases) {
        PointT<int32_t> local;
        const RCPtr<LControl> hit = bed.window->HitTest(test.point, local, false);
        EXPECT_EQ(hit ? std::string(hit->GetName().ToUTF8().GetBuffer()) : std::string(), test.control)
            << test.point.x << ", " << test.point.y;
    }
}

TEST_F(FirstSkinPaint, ASkinWithoutItsSpriteSheetPaintsTheRestAndSaysSoOnce) {
    LBitmap::SetResourceFinder(nullptr);
    Open();
    ReadyToUpdate();
    StandardErrorCapture errors;
    Paint();
    Paint();
    const std::optional<std::string> said = errors.NextPiece(std::chrono::milliseconds(500));
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("Line 218"), std::string::npos) << *said;
    EXPECT_FALSE(errors.NextPiece(std::chrono::milliseconds(100)));
    // The buttons are there all the same.
    uint32_t pixel = 0;
    Picture()->GetPixel(300, 275, pixel);
    EXPECT_EQ(pixel, 0xFF2F6DB5u);
}

TEST_F(FirstSkinPaint, ALabelWhoseForegroundIsAnImagePaintsTheRestAndSaysSoOnce) {
    Open();
    ReadyToUpdate();
    // The exit button's caption takes the background image as its foreground.
    LControl& exit = Child(u"buttonExit");
    const RCPtr<LLook>& look = exit.GetLook(0);
    const RCPtr<LLookDescriptor> descriptor = look->GetDescriptor();
    const RCPtr<LVisualPartDescriptor> saved = descriptor->textForegroundPart;
    descriptor->textForegroundPart =
        bed.window->GetRootControl()->GetLook(0)->GetDescriptor()->clientPart->part;
    look->SetDescriptor(descriptor, false);
    look->SetText(exit.GetText());
    look->SetFont(exit.GetFont());
    StandardErrorCapture errors;
    Paint();
    descriptor->textForegroundPart = saved;
    const std::optional<std::string> said = errors.NextPiece(std::chrono::milliseconds(500));
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("Line 293"), std::string::npos) << *said;
    EXPECT_FALSE(errors.NextPiece(std::chrono::milliseconds(100)));
    uint32_t pixel = 0;
    Picture()->GetPixel(100, 275, pixel);
    EXPECT_EQ(pixel, 0xFF2F6DB5u);
}

} // namespace
} // namespace OV
