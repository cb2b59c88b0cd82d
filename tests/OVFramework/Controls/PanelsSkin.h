#pragma once

#include "OVFramework/Controls/FileDropper.h"
#include "OVFramework/Controls/LevelMeter.h"
#include "OVFramework/Controls/Splitter.h"
#include "fuzz/TestControl.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"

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

inline std::string Control(const std::string& name, const std::string& className, const std::string& rules,
                           const std::string& lookList, const std::string& children = {}) {
    return "<SubControl Name=\"" + name + "\" Class=\"" + className + "\" " + rules + "><Skin Name=\"" +
           name + "\" LookList=\"" + lookList + "\"/>" + children + "</SubControl>";
}

inline std::string Box(int x, int y, int width, int height) {
    return "XPositionAbs=\"" + std::to_string(x) + "\" YPositionAbs=\"" + std::to_string(y) +
           "\" XSizeAbs=\"" + std::to_string(width) + "\" YSizeAbs=\"" + std::to_string(height) + "\"";
}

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
    return Control("left", "Framework.Panel",
                   Box(10, 10, 120, 100) + Limit("XMinSizeAbs", limits.leftMinimum), "Yellow") +
           Control("split", "Framework.SplitterV",
                   "XPositionToControl=\"left\" XPositionRel=\"1\" YPositionAbs=\"10\" XSizeAbs=\"6\" "
                   "YSizeAbs=\"100\"",
                   "Splitter") +
           Control("right", "Framework.Panel",
                   "XPositionToControl=\"split\" XPositionRel=\"1\" YPositionAbs=\"10\" "
                   "XSizeToControl=\"Client\" "
                   "XSizeRel=\"1\" XSizeAbs=\"-10\" YSizeAbs=\"100\"" +
                       Limit("XMinSizeAbs", limits.rightMinimum) + Limit("XMaxSizeAbs", limits.rightMaximum),
                   "Violet") +
           Control("top", "Framework.Panel", Box(10, 130, 150, 60), "Green") +
           Control("hsplit", "Framework.SplitterH",
                   "XPositionAbs=\"10\" YPositionToControl=\"top\" YPositionRel=\"1\" XSizeAbs=\"150\" "
                   "YSizeAbs=\"6\"",
                   "Splitter") +
           Control("bottom", "Framework.Panel",
                   "XPositionAbs=\"10\" YPositionToControl=\"hsplit\" YPositionRel=\"1\" XSizeAbs=\"150\" "
                   "YSizeToControl=\"Client\" YSizeRel=\"1\" YSizeAbs=\"-11\"",
                   "Red") +
           Control("side", "Framework.Panel",
                   "XPositionAbs=\"170\" YPositionAbs=\"130\" XSizeAbs=\"30\" YSizeToControl=\"hsplit\" "
                   "YSizeRel=\"0\" YSizeAbs=\"0\"" +
                       Limit("YMinSizeAbs", limits.sideMinimum) + Limit("YMaxSizeAbs", limits.sideMaximum),
                   "Highlight");
}

// The clip light, 12 x 12, dark while off and red while on, above the bar.
inline std::string ClipButton(const std::string& rules) {
    return Control("clipButton", "Framework.Button", rules + " XSizeAbs=\"12\" YSizeAbs=\"12\" Z_Order=\"1\"",
                   "Clip");
}

inline std::string Marker(const std::string& name, const std::string& rules) {
    return Control(name, "Test.Plain", rules, "Yellow");
}

// "wide": 160 x 16, a green bar from the left over dark, markers 2 wide from x 4 (rest) to x 150;
// "tall": 16 x 120, dark cover from the top over green, markers 2 high from y 116 (rest) to y 2;
// "bare": no "peakHi" and no clip light.
inline std::string Meters() {
    return Control("wide", "Framework.LevelMeter", Box(220, 130, 160, 16), "Thumb",
                   Control("activeOverlay", "Test.Plain",
                           "XSizeAbs=\"0\" YSizeToControl=\"Client\" YSizeRel=\"1\"", "Green") +
                       Marker("peakLo", Box(4, 0, 2, 16)) + Marker("peakHi", Box(150, 0, 2, 16)) +
                       ClipButton("XPositionAbs=\"146\" YPositionAbs=\"2\"")) +
           Control("tall", "Framework.LevelMeter", Box(220, 160, 16, 120), "Green",
                   Control("activeOverlay", "Test.Plain",
                           "XSizeToControl=\"Client\" XSizeRel=\"1\" YSizeAbs=\"0\"", "Thumb") +
                       Marker("peakLo", Box(0, 116, 16, 2)) + Marker("peakHi", Box(0, 2, 16, 2)) +
                       ClipButton("XPositionAbs=\"2\" YPositionAbs=\"-14\" YPositionRel=\"1\"")) +
           Control("bare", "Framework.LevelMeter", Box(250, 160, 100, 10), "Thumb",
                   Control("activeOverlay", "Test.Plain",
                           "XSizeAbs=\"0\" YSizeToControl=\"Client\" YSizeRel=\"1\"", "Green") +
                       Marker("peakLo", Box(0, 0, 2, 10)));
}

// A token, 20 x 20, and a bin that takes it.
inline std::string Dropping() {
    return Control("token", "Framework.FileDropper", Box(300, 220, 20, 20), "Violet") +
           Control("bin", "Test.DropBin", Box(250, 250, 60, 50), "Red");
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
