#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/Knob.h"
#include "OVFramework/Controls/Slider.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "fuzz/TestControl.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/Recorder.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace OV::ValueSkin {

// The knob's 32 frames: a dark 40 x 40 face with a 6 x 6 yellow marker on a circle of radius 14, from
// lower left (frame 0) clockwise over the top to lower right (frame 31). The gap at 32, then the focus
// overlay (33, a blue tint) and the disabled overlay (34, a grey veil).
constexpr int kFrames = 32;

inline std::string FrameLook(int frame) {
    const double degrees = 225.0 + 270.0 * frame / (kFrames - 1);
    const double radians = degrees * std::numbers::pi / 180.0;
    const int left = static_cast<int>(std::lround(20 + 14 * std::sin(radians))) - 3;
    const int top = static_cast<int>(std::lround(20 - 14 * std::cos(radians))) - 3;
    return "<Look Name=\"Frame" + std::to_string(frame) +
           "\"><ClientPart Name=\"Face\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" "
           "OffsetBottom=\"0\"/>"
           "<NonClientPart Name=\"Marker\" OffsetLeft=\"" +
           std::to_string(left) + "\" OffsetTop=\"" + std::to_string(top) +
           "\" Width=\"6\" Height=\"6\"/></Look>";
}

inline std::string Looks() {
    // Track normal, with the focus and disabled; the thumb; the knob's face, marker and overlays.
    const char* colours[][2] = {
        {"Page", "0xFFFFFFFF"},          {"Track", "0xFFD0D0D0"},     {"TrackFocus", "0xFFB0D0F0"},
        {"TrackDisabled", "0xFF909090"}, {"Thumb", "0xFF303030"},     {"Face", "0xFF404850"},
        {"Marker", "0xFFF0D020"},        {"FocusTint", "0x603070D0"}, {"DisabledVeil", "0xA0E0E0E0"}};
    std::string colorizers, parts, looks;
    for (const auto& [name, argb] : colours) {
        colorizers += ScrollSkin::Colour(name, argb);
        parts += ScrollSkin::Fill(name);
        looks += ScrollSkin::Look(name);
    }
    std::string knob = "<LookList Name=\"Knob\" NumLooks=\"35\">";
    for (int frame = 0; frame < kFrames; ++frame) {
        looks += FrameLook(frame);
        knob += "<Look Name=\"Frame" + std::to_string(frame) + "\" Index=\"" + std::to_string(frame) + "\"/>";
    }
    knob += "<Look Name=\"FocusTint\" Index=\"33\"/><Look Name=\"DisabledVeil\" Index=\"34\"/></LookList>";
    const std::string lists =
        "<LookList Name=\"Page\" NumLooks=\"1\"><Look Name=\"Page\" Index=\"0\"/></LookList>"
        "<LookList Name=\"Thumb\" NumLooks=\"1\"><Look Name=\"Thumb\" Index=\"0\"/></LookList>"
        "<LookList Name=\"Slider\" NumLooks=\"3\"><Look Name=\"Track\" Index=\"0\"/>"
        "<Look Name=\"TrackFocus\" Index=\"1\"/><Look Name=\"TrackDisabled\" Index=\"2\"/></LookList>"
        "<LookList Name=\"Frameless\" NumLooks=\"1\"/>" +
        knob;
    return "<Colorizers>" + colorizers + "</Colorizers><Parts>" + parts + "</Parts><Looks>" + looks +
           "</Looks><LookLists>" + lists + "</LookLists>";
}

inline std::string Place(int x, int y, int width, int height) {
    return "XPositionAbs=\"" + std::to_string(x) + "\" YPositionAbs=\"" + std::to_string(y) +
           "\" XSizeAbs=\"" + std::to_string(width) + "\" YSizeAbs=\"" + std::to_string(height) + "\"";
}

inline std::string Marker(const std::string& name, int x, int y, int width, int height) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.Button\" " + Place(x, y, width, height) +
           "><Skin Name=\"" + name + "\" LookList=\"Thumb\"/></SubControl>";
}

inline std::string Slider(const std::string& name, const std::string& placement, const std::string& markers) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.Slider\" " + placement + "><Skin Name=\"" +
           name + "\" LookList=\"Slider\"/>" + markers + "</SubControl>";
}

inline std::string Knob(const std::string& name, const std::string& placement, const std::string& params = {},
                        const std::string& lookList = "Knob") {
    std::string list;
    if (!params.empty())
        list = "<CreateParamList>" + params + "</CreateParamList>";
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.Knob\" " + placement + "><Skin Name=\"" +
           name + "\" LookList=\"" + lookList + "\"/>" + list + "</SubControl>";
}

using ScrollSkin::Param;

// The window, 420 x 220:
// - "vertical": 20 x 110, value 0 at the bottom (thumb 16 x 10 at y 100), 1 at the top;
// - "horizontal": 137 x 20, a 127-pixel track from x 0 to x 127 (thumb 10 x 16);
// - "diagonal": 110 x 110, from the lower left (0, 100) to the upper right (100, 0) (thumb 10 x 10);
// - "bare": no markers; "same": both markers at (5, 5);
// - "knob", "knob2", "knob3": 32 frames, 40 x 40, plain settings;
// - "radial" (225 to 135 degrees), "fine" (fine multiplier 0.1), and the knobs of settings out of their
//   range: "tiny" (full range 1), "odd" (angles 945 and -585, multiplier "inf"), "broad" (multiplier 128,
//   a start angle "nan"), "frameless" (no frame at all).
inline std::string Document() {
    const std::string controls =
        Slider("vertical", Place(10, 10, 20, 110),
               Marker("thumbStart", 2, 100, 16, 10) + Marker("thumbEnd", 2, 0, 16, 10)) +
        Slider("horizontal", Place(40, 10, 137, 20),
               Marker("thumbStart", 0, 2, 10, 16) + Marker("thumbEnd", 127, 2, 10, 16)) +
        Slider("diagonal", Place(40, 40, 110, 110),
               Marker("thumbStart", 0, 100, 10, 10) + Marker("thumbEnd", 100, 0, 10, 10)) +
        Slider("bare", Place(200, 10, 50, 20), "") +
        Slider("same", Place(200, 40, 50, 20),
               Marker("thumbStart", 5, 5, 10, 10) + Marker("thumbEnd", 5, 5, 10, 10)) +
        Knob("knob", Place(260, 10, 40, 40)) + Knob("knob2", Place(310, 10, 40, 40)) +
        Knob("knob3", Place(360, 10, 40, 40)) +
        Knob("radial", Place(260, 60, 40, 40),
             Param("RADIAL_GESTURE_START_ANGLE", "225") + Param("RADIAL_GESTURE_END_ANGLE", "135")) +
        Knob("fine", Place(310, 60, 40, 40), Param("FINE_ADJUST_MULTIPLIER", "0.1")) +
        Knob("tiny", Place(360, 60, 40, 40), Param("LINEAR_GESTURE_FULL_RANGE", "1")) +
        Knob("odd", Place(260, 110, 40, 40),
             Param("RADIAL_GESTURE_START_ANGLE", "945") + Param("RADIAL_GESTURE_END_ANGLE", "-585") +
                 Param("FINE_ADJUST_MULTIPLIER", "inf")) +
        Knob("broad", Place(310, 110, 40, 40),
             Param("FINE_ADJUST_MULTIPLIER", "128") + Param("RADIAL_GESTURE_START_ANGLE", "nan")) +
        Knob("frameless", Place(360, 110, 40, 40), {}, "Frameless");
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Application Name=\"Sprayline\"/>" + Looks() +
           "<Skins><Skin Name=\"plain\"><SubControl Name=\"window\" Class=\"Test.Plain\" "
           "XPositionToControl=\"Screen\" YPositionToControl=\"Screen\" XSizeAbs=\"420\" YSizeAbs=\"220\">"
           "<Skin Name=\"window\" LookList=\"Page\"/>" +
           controls + "</SubControl></Skin></Skins></Root>";
}

using Strings = std::vector<std::string>;

// Notes the value notifications of the control with their data: "<id>(true)" or "(false)" for the capture,
// "(key)" for a key parameter, "()" without data; every value change as "NID_VALUE_CHANGE".
inline RCPtr<LRecorder> WatchValue(LControl& control, DeliveryLog& log) {
    const RCPtr<LRecorder> recorder = LRecorder::Create("", &log);
    recorder->action = [&log](LRecorder&, const RCPtr<LNotification>& notification) {
        std::string& entry = log.back();
        entry.erase(0, 1);
        const LRefCountedObject* data = notification->GetData().Get();
        if (const auto* held = dynamic_cast<const LHolder<bool>*>(data))
            entry += held->Value() ? "(true)" : "(false)";
        else if (dynamic_cast<const LKeyParam*>(data))
            entry += "(key)";
        else if (!data)
            entry += "()";
    };
    for (const char16_t* id : {u"NID_VALUE_CHANGE_CAPTURE", u"NID_VALUE_CHANGE", u"NID_VALUE_CHANGE_KEY_DOWN",
                               u"NID_VALUE_CHANGE_KEY_UP"})
        recorder->Subscribe(RCPtr<LNotificationDistributor>(&control), id, 0);
    return recorder;
}

// The fixture's window painted through the GDI+ back end, with the value controls and what they are made of.
struct ValueWindow {
    ValueWindow() : harness(Document(), TestSupport::ControlHarness::kGDIPainting) {
        harness.Register(u"Test.Plain", &TestControl::Create);
        harness.Register(u"Framework.Button", &LButton::Create);
        harness.Register(u"Framework.Slider", &LSlider::Create);
        harness.Register(u"Framework.Knob", &LKnob::Create);
        harness.Show(u"window");
    }

    LSlider& Slider(const char16_t* name) const { return dynamic_cast<LSlider&>(harness.Find(name)); }
    LKnob& Knob(const char16_t* name) const { return dynamic_cast<LKnob&>(harness.Find(name)); }
    // The window's point at the control's own point.
    static PointT<int32_t> At(const LControl& control, int32_t x, int32_t y) {
        const PointT<int32_t> origin = control.GetPositionInRoot().GetRounded();
        return {origin.x + x, origin.y + y};
    }

    // The value notifications of the control from now on, for Taken.
    RCPtr<LRecorder> WatchValue(LControl& control) { return ValueSkin::WatchValue(control, log); }
    // What was noted since the last call.
    Strings Taken() {
        Strings taken;
        taken.swap(log);
        return taken;
    }

    TestSupport::ControlHarness harness;
    DeliveryLog log;
};

} // namespace OV::ValueSkin
