#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Controls/ScrollBar.h"
#include "OVFramework/Notification/Notification.h"
#include "fuzz/TestControl.h"
#include "tests/Support/ControlHarness.h"

#include <stdexcept>
#include <string>

namespace OV::ScrollSkin {

// A scroll bar of the thickness 12: "dec", the two-look "channel" with its "thumb", and "inc", laid out one
// after the other along the bar, so that the step buttons' places tell the orientation even before the bar
// has a size.
inline std::string Bar(const std::string& name, bool vertical, const std::string& placement) {
    const std::string along = vertical ? "Y" : "X";
    const std::string across = vertical ? "X" : "Y";
    const std::string fill =
        across + "SizeToControl=\"Client\" " + across + "SizeRel=\"1\" " + across + "SizeAbs=\"0\"";
    const std::string step = along + "SizeAbs=\"12\" " + fill;
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.ScrollBar\" " + placement + ">" +
           "<Skin Name=\"" + name + "\" LookList=\"Track\"/>" +
           "<SubControl Name=\"dec\" Class=\"Framework.Button\" " + step +
           "><Skin Name=\"dec\" LookList=\"Step\"/></SubControl>" +
           "<SubControl Name=\"channel\" Class=\"Framework.ScrollChannel\" " + along +
           "PositionToControl=\"dec\" " + along + "PositionRel=\"1\" " + along + "SizeToControl=\"Client\" " +
           along + "SizeRel=\"1\" " + along + "SizeAbs=\"-12\" " + fill +
           "><Skin Name=\"channel\" LookList=\"Channel\"/>" +
           "<SubControl Name=\"thumb\" Class=\"Framework.Button\" " + step +
           "><Skin Name=\"thumb\" LookList=\"Thumb\"/></SubControl>" + "</SubControl>" +
           "<SubControl Name=\"inc\" Class=\"Framework.Button\" " + along + "PositionToControl=\"channel\" " +
           along + "PositionRel=\"1\" " + step + "><Skin Name=\"inc\" LookList=\"Step\"/></SubControl>" +
           "</SubControl>";
}

// A panel with the 12 x 12 "corner" in its bottom right corner and the bars beside it, docked, their
// thickness following the corner's.
inline std::string ScrollingPanel(const std::string& name, const std::string& placement,
                                  const std::string& content) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.Panel\" " + placement + ">" +
           "<Skin Name=\"" + name + "\" LookList=\"Page\"/>" +
           "<SubControl Name=\"corner\" Class=\"Test.Plain\" XIsDocked=\"True\" YIsDocked=\"True\" "
           "XPositionRel=\"1\" "
           "XPlacementAnchor=\"1\" YPositionRel=\"1\" YPlacementAnchor=\"1\" XSizeAbs=\"12\" YSizeAbs=\"12\">"
           "<Skin Name=\"corner\" LookList=\"Corner\"/></SubControl>" +
           Bar("vBar", true,
               "XIsDocked=\"True\" YIsDocked=\"True\" XPositionToControl=\"corner\" "
               "XSizeToControl=\"corner\" "
               "XSizeRel=\"1\" XSizeAbs=\"0\" YSizeToControl=\"corner\" YSizeAbs=\"0\"") +
           Bar("hBar", false,
               "XIsDocked=\"True\" YIsDocked=\"True\" XSizeToControl=\"corner\" XSizeAbs=\"0\" "
               "YPositionToControl=\"corner\" YSizeToControl=\"corner\" YSizeRel=\"1\" YSizeAbs=\"0\"") +
           content + "</SubControl>";
}

inline std::string Tile(const std::string& name, int x, int y, int width, int height,
                        const std::string& look) {
    return "<SubControl Name=\"" + name + "\" Class=\"Test.Plain\" XPositionAbs=\"" + std::to_string(x) +
           "\" YPositionAbs=\"" + std::to_string(y) + "\" XSizeAbs=\"" + std::to_string(width) +
           "\" YSizeAbs=\"" + std::to_string(height) + "\"><Skin Name=\"" + name + "\" LookList=\"" + look +
           "\"/></SubControl>";
}

// One create parameter of a control's skin entry.
inline std::string Param(const std::string& id, const std::string& value) {
    return "<CreateParam ID=\"" + id + "\">" + value + "</CreateParam>";
}

inline std::string Colour(const std::string& name, const std::string& argb) {
    return "<Colorizer Name=\"" + name + "\" ColorType=\"SolidFill\" Color=\"" + argb + "\"/>";
}

inline std::string Fill(const std::string& name) {
    return "<Part Name=\"" + name + "\" Width=\"64\" Height=\"64\" ResizeType=\"Tile\" ColorizerName=\"" +
           name + "\" ColorizerAlphaMod=\"1\"/>";
}

inline std::string Look(const std::string& name) {
    return "<Look Name=\"" + name + "\"><ClientPart Name=\"" + name +
           "\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/></Look>";
}

// The colours of the fixture's skins, each a one-look list, and the channel's two looks. Track grey, paging
// highlight blue, thumb dark, step buttons orange, corner mid grey.
inline std::string Looks() {
    const char* colours[][2] = {{"Page", "0xFFFFFFFF"},  {"Track", "0xFFD0D0D0"}, {"Highlight", "0xFF3070D0"},
                                {"Thumb", "0xFF303030"}, {"Step", "0xFFE08020"},  {"Corner", "0xFF909090"},
                                {"Red", "0xFFD03030"},   {"Green", "0xFF30A040"}, {"Yellow", "0xFFE0D040"},
                                {"Violet", "0xFF8040B0"}};
    std::string colorizers, parts, looks, lists;
    for (const auto& [name, argb] : colours) {
        colorizers += Colour(name, argb);
        parts += Fill(name);
        looks += Look(name);
        lists += std::string("<LookList Name=\"") + name + "\" NumLooks=\"1\"><Look Name=\"" + name +
                 "\" Index=\"0\"/></LookList>";
    }
    lists += "<LookList Name=\"Channel\" NumLooks=\"2\"><Look Name=\"Track\" Index=\"0\"/>"
             "<Look Name=\"Highlight\" Index=\"1\"/></LookList>";
    return "<Colorizers>" + colorizers + "</Colorizers><Parts>" + parts + "</Parts><Looks>" + looks +
           "</Looks><LookLists>" + lists + "</LookLists>";
}

// A document of the application "Sprayline" with the string tables given, the fixture's looks and the skin
// "plain" of the top-level controls given.
inline std::string Skin(const std::string& controls, const std::string& stringTables = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Application Name=\"Sprayline\"/>" +
           stringTables + Looks() + "<Skins><Skin Name=\"plain\">" + controls + "</Skin></Skins></Root>";
}

// The window: "view", a 200 x 150 panel over the content given; "fits", a panel whose content fits; and two
// bars of their own, "lone" (vertical, 150 long) and "flat" (horizontal, 150 long).
inline std::string Document(const std::string& viewContent) {
    return Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Page\"/>" +
        ScrollingPanel("view", "XPositionAbs=\"10\" YPositionAbs=\"10\" XSizeAbs=\"200\" YSizeAbs=\"150\"",
                       viewContent) +
        ScrollingPanel("fits", "XPositionAbs=\"220\" YPositionAbs=\"10\" XSizeAbs=\"100\" YSizeAbs=\"80\"",
                       Tile("small", 10, 10, 60, 40, "Green")) +
        Bar("lone", true, "XPositionAbs=\"340\" YPositionAbs=\"10\" XSizeAbs=\"12\" YSizeAbs=\"150\"") +
        Bar("flat", false, "XPositionAbs=\"220\" YPositionAbs=\"200\" XSizeAbs=\"150\" YSizeAbs=\"12\"") +
        "</SubControl>");
}

inline std::string Quarters() {
    return Tile("topLeft", 0, 0, 200, 150, "Red") + Tile("topRight", 200, 0, 200, 150, "Green") +
           Tile("bottomLeft", 0, 150, 200, 150, "Yellow") + Tile("bottomRight", 200, 150, 200, 150, "Violet");
}

inline const std::string kDocument = Document(Quarters());

// The fixture's window, painted through the GDI+ back end, with the classes under test; the corner and the
// content are plain controls. Every control shows its first look.
// The plain controls and the classes a scrolling control is made of.
inline void RegisterScrollClasses(TestSupport::ControlHarness& harness) {
    harness.Register(u"Test.Plain", &TestControl::Create);
    harness.Register(u"Framework.Panel", &LPanel::Create);
    harness.Register(u"Framework.ScrollChannel", &LPanel::Create);
    harness.Register(u"Framework.ScrollBar", &LScrollbar::Create);
    // The button is not in the table yet: the tests register it themselves.
    harness.Register(u"Framework.Button", &LButton::Create);
}

struct ScrollWindow {
    explicit ScrollWindow(const std::string& document = kDocument)
        : harness(document, TestSupport::ControlHarness::kGDIPainting) {
        RegisterScrollClasses(harness);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
    }

    LControl& Find(LControl& within, const char16_t* name) const {
        LControl* found = TestSupport::ControlHarness::Find(within, name);
        if (!found)
            throw std::runtime_error("no such part");
        return *found;
    }

    TestSupport::ControlHarness harness;
};

// A key that a sibling did not want, offered by the parent to its children as the control base does: 0 when
// one took it, else 1.
inline int32_t OfferSiblingKey(LControl& parent, uint32_t keyWord) {
    return parent.OnSiblingKey(LKeyParam::Create(keyWord, 0, 0, 1));
}

// A notification without data from the part, as a step button sends its repeats.
inline void SendFrom(LControl& part, const char16_t* id) {
    RCPtr<LNotification> notification;
    LNotification::Create(notification, id);
    part.Notify(notification);
}

} // namespace OV::ScrollSkin
