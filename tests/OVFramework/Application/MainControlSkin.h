#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"
#include "fuzz/TestControl.h"
#include "tests/Support/TextSkin.h"

#include <string>
#include <vector>

namespace OV::Testing {

// A skin whose main control, a test control of class "X" 400 x 311 at the origin, holds the children given
// (skin text), further top-level controls after it. The skin has the looks of a text box "Box"
// (TextSkin::Box), white under dark text.
inline RCPtr<LControlFactory> FactoryWithChildren(const std::string& children,
                                                  const std::string& furtherControls = {}) {
    using namespace TextSkin;
    std::string boxLooks = "<LookList Name=\"Box\" NumLooks=\"12\">";
    for (int index = 0; index < 12; ++index)
        boxLooks += "<Look Name=\"Box\" Index=\"" + std::to_string(index) + "\"/>";
    boxLooks += "</LookList>";
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root><Colorizers>" + Colour("White", "0xFFFFFFFF") +
        Colour("Ink", "0xFF1E2329") + "</Colorizers><Parts>" + Fill("White") + Fill("Ink") +
        "</Parts><Looks>" + TextLook("Box", "White", "Ink") + TextLook("Page", "White", "Ink") +
        "</Looks><LookLists>" + boxLooks +
        "<LookList Name=\"Page\" NumLooks=\"1\"><Look Name=\"Page\" Index=\"0\"/></LookList>"
        "</LookLists><Skins><Skin Name=\"A\">"
        "<SubControl Name=\"mainControl\" Class=\"X\" XPositionToControl=\"Screen\" XPositionAbs=\"0\" "
        "YPositionToControl=\"Screen\" YPositionAbs=\"0\" XSizeToControl=\"Self\" XSizeAbs=\"400\" "
        "YSizeToControl=\"Self\" YSizeAbs=\"311\"><Skin Name=\"mainControl\" LookList=\"Page\"/>" +
        children + "</SubControl>" + furtherControls + "</Skin></Skins></Root>\n";
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    factory->LoadSkinDocument(XMLDocument{u"skins.xml", std::vector<char>(text.begin(), text.end())});
    factory->RegisterControlCreateFunction(u"X", &TestControl::Create);
    return factory;
}

} // namespace OV::Testing
