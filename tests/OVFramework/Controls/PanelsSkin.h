#pragma once

#include "OVFramework/Controls/FileDropper.h"
#include "OVFramework/Controls/LevelMeter.h"
#include "OVFramework/Controls/Splitter.h"
#include "fuzz/TestControl.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/OVFramework/Controls/TabStatusSkin.h"
#include "tests/OVFramework/Controls/ValueSkin.h"

#include <string>
#include <vector>

namespace OV::PanelsSkin {

using TestSupport::ControlHarness;

// A drop target that takes file droppers and notes what they do over it, with the text of a dropped one.
class DropBin : public TestControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<DropBin>(out, parent, descriptor);
    }
    using TestControl::TestControl;

    bool AcceptsDrop(const RCPtr<LControl>& dragged) override {
        return dynamic_cast<LFileDropper*>(dragged.Get()) != nullptr;
    }
    void OnDragEnter(const RCPtr<LControl>&) override { events.push_back("enter"); }
    void OnDragOver(const RCPtr<LControl>&, const PointT<double>&) override { events.push_back("over"); }
    void OnDragLeave(const RCPtr<LControl>&) override { events.push_back("leave"); }
    OVRESULT OnDrop(const RCPtr<LControl>& dragged) override {
        events.push_back(std::string("drop ") +
                         dynamic_cast<LFileDropper&>(*dragged).GetDropText().ToUTF8().GetBuffer());
        return S_OK;
    }

    std::vector<std::string> events;

protected:
    ~DropBin() override = default;
};

// The limits of the panels beside the bars; 0 leaves a limit out.
struct Limits {
    int leftMinimum = 60;
    int rightMinimum = 0;
    int rightMaximum = 0;
    int sideMinimum = 0;
    int sideMaximum = 0;
};

inline std::string Limit(const char* attribute, int value) {
    return value ? std::string(" ") + attribute + "=\"" + std::to_string(value) + "\"" : std::string();
}

// Two groups. Across: "left" (x 10, 120 wide), the vertical bar "split" (6 wide) named after it, and
// "right" from the bar to 10 before the window's right edge. Down: "top" (y 130, 60 high), the horizontal bar
// "hsplit" (6 high), "bottom" from the bar to 11 above the window's bottom edge, and beside them "side",
// which ends where the bar begins.
inline std::string Splitters(const Limits& limits) {
    return TabStatusSkin::Control("left", "Framework.Panel", "Yellow",
                                  ValueSkin::Place(10, 10, 120, 100) +
                                      Limit("XMinSizeAbs", limits.leftMinimum)) +
           TabStatusSkin::Control(
               "split", "Framework.SplitterV", "Splitter",
               "XPositionToControl=\"left\" XPositionRel=\"1\" YPositionAbs=\"10\" XSizeAbs=\"6\" "
               "YSizeAbs=\"100\"") +
           TabStatusSkin::Control("right", "Framework.Panel", "Violet",
                                  "XPositionToControl=\"split\" XPositionRel=\"1\" YPositionAbs=\"10\" "
                                  "XSizeToControl=\"Client\" "
                                  "XSizeRel=\"1\" XSizeAbs=\"-10\" YSizeAbs=\"100\"" +
                                      Limit("XMinSizeAbs", limits.rightMinimum) +
                                      Limit("XMaxSizeAbs", limits.rightMaximum)) +
           TabStatusSkin::Control("top", "Framework.Panel", "Green", ValueSkin::Place(10, 130, 150, 60)) +
           TabStatusSkin::Control(
               "hsplit", "Framework.SplitterH", "Splitter",
               "XPositionAbs=\"10\" YPositionToControl=\"top\" YPositionRel=\"1\" XSizeAbs=\"150\" "
               "YSizeAbs=\"6\"") +
           TabStatusSkin::Control(
               "bottom", "Framework.Panel", "Red",
               "XPositionAbs=\"10\" YPositionToControl=\"hsplit\" YPositionRel=\"1\" XSizeAbs=\"150\" "
               "YSizeToControl=\"Client\" YSizeRel=\"1\" YSizeAbs=\"-11\"") +
           TabStatusSkin::Control(
               "side", "Framework.Panel", "Highlight",
               "XPositionAbs=\"170\" YPositionAbs=\"130\" XSizeAbs=\"30\" YSizeToControl=\"hsplit\" "
               "YSizeRel=\"0\" YSizeAbs=\"0\"" +
                   Limit("YMinSizeAbs", limits.sideMinimum) + Limit("YMaxSizeAbs", limits.sideMaximum));
}

// The clip light, 12 x 12, dark while off and red while on, above the bar.
inline std::string ClipButton(const std::string& rules) {
    return TabStatusSkin::Control("clipButton", "Framework.Button", "Clip",
                                  rules + " XSizeAbs=\"12\" YSizeAbs=\"12\" Z_Order=\"1\"");
}

inline std::string Marker(const std::string& name, const std::string& rules) {
    return TabStatusSkin::Control(name, "Test.Plain", "Yellow", rules);
}

// "wide": 160 x 16, a green bar from the left over dark, markers 2 wide from x 4 (rest) to x 150;
// "tall": 16 x 120, dark cover from the top over green, markers 2 high from y 116 (rest) to y 2;
// "bare": no "peakHi" and no clip light.
inline std::string Meters() {
    return TabStatusSkin::Control(
               "wide", "Framework.LevelMeter", "Thumb", ValueSkin::Place(220, 130, 160, 16),
               TabStatusSkin::Control("activeOverlay", "Test.Plain", "Green",
                                      "XSizeAbs=\"0\" YSizeToControl=\"Client\" YSizeRel=\"1\"") +
                   Marker("peakLo", ValueSkin::Place(4, 0, 2, 16)) +
                   Marker("peakHi", ValueSkin::Place(150, 0, 2, 16)) +
                   ClipButton("XPositionAbs=\"146\" YPositionAbs=\"2\"")) +
           TabStatusSkin::Control(
               "tall", "Framework.LevelMeter", "Green", ValueSkin::Place(220, 160, 16, 120),
               TabStatusSkin::Control("activeOverlay", "Test.Plain", "Thumb",
                                      "XSizeToControl=\"Client\" XSizeRel=\"1\" YSizeAbs=\"0\"") +
                   Marker("peakLo", ValueSkin::Place(0, 116, 16, 2)) +
                   Marker("peakHi", ValueSkin::Place(0, 2, 16, 2)) +
                   ClipButton("XPositionAbs=\"2\" YPositionAbs=\"-14\" YPositionRel=\"1\"")) +
           TabStatusSkin::Control(
               "bare", "Framework.LevelMeter", "Thumb", ValueSkin::Place(250, 160, 100, 10),
               TabStatusSkin::Control("activeOverlay", "Test.Plain", "Green",
                                      "XSizeAbs=\"0\" YSizeToControl=\"Client\" YSizeRel=\"1\"") +
                   Marker("peakLo", ValueSkin::Place(0, 0, 2, 10)));
}

// A token, 20 x 20, and a bin that takes it.
inline std::string Dropping() {
    return TabStatusSkin::Control("token", "Framework.FileDropper", "Violet",
                                  ValueSkin::Place(300, 220, 20, 20)) +
           TabStatusSkin::Control("bin", "Test.DropBin", "Red", ValueSkin::Place(250, 250, 60, 50));
}

// A window of the content given, on the fixture's looks with the bars' seven looks (normal, hover, dragged,
// the same focused, disabled) and the light's fourteen (off, then on).
inline std::string Window(const std::string& content) {
    std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Page\"/>" +
        content + "</SubControl>");
    const char* splitterLooks[] = {"Thumb", "Highlight", "Step", "Corner", "Track", "Violet", "Page"};
    std::string lists = "<LookList Name=\"Splitter\" NumLooks=\"7\">";
    for (int index = 0; index < 7; ++index)
        lists += "<Look Name=\"" + std::string(splitterLooks[index]) + "\" Index=\"" + std::to_string(index) +
                 "\"/>";
    lists += "</LookList><LookList Name=\"Clip\" NumLooks=\"14\">";
    for (int index = 0; index < 14; ++index)
        lists += "<Look Name=\"" + std::string(index < 7 ? "Corner" : "Red") + "\" Index=\"" +
                 std::to_string(index) + "\"/>";
    document.insert(document.find("</LookLists>"), lists + "</LookList>");
    return document;
}

// The window with the bars, the meters and the token.
inline std::string Document(const Limits& limits = {}) {
    return Window(Splitters(limits) + Meters() + Dropping());
}

// The fixture's window, painted through the GDI+ back end, with the classes under test.
struct PanelsWindow {
    explicit PanelsWindow(const Limits& limits = {}) : PanelsWindow(Document(limits)) {}
    explicit PanelsWindow(const std::string& document) : harness(document, ControlHarness::kGDIPainting) {
        ScrollSkin::RegisterScrollClasses(harness);
        harness.Register(u"Framework.SplitterH", &LSplitterH::Create);
        harness.Register(u"Framework.SplitterV", &LSplitterV::Create);
        harness.Register(u"Framework.LevelMeter", &LLevelMeter::Create);
        harness.Register(u"Framework.FileDropper", &LFileDropper::Create);
        harness.Register(u"Test.DropBin", &DropBin::Create);
        ControlHarness::SelectFirstLooks(harness.Show(u"window"));
    }

    template <class T = LControl>
    T& Get(const char16_t* name) const {
        return dynamic_cast<T&>(harness.Find(name));
    }

    TestSupport::ControlHarness harness;
};

} // namespace OV::PanelsSkin
