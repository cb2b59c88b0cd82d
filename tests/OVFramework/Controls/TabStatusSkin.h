/*
 * Builds as strings the skin document for the tab control and status bar fixtures, and registers
 * the control classes that the document names. Control() is the building block: Page(), Tabs() and
 * StatusBar() wrap it, and Document() nests them into root controls, repeats these for two skins
 * and joins in the looks from TabLooks(). Everything is plain concatenation without escaping, so
 * names and texts must already be valid markup. A class name added to the document also needs an
 * entry in RegisterClasses().
 */
#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Controls/StatusBar.h"
#include "OVFramework/Controls/TabControl.h"
#include "fuzz/TestControl.h"
#include "tests/OVFramework/Controls/ListSkin.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/ControlHarness.h"

#include <string>

namespace OV::TabStatusSkin {

// The tab buttons' fourteen looks, off (grey) then on (blue), and the status line's, all with dark text 6
// pixels in.
inline ListSkin::Sections TabLooks() {
    // The last section opens the "Tab" look list and leaves it open: the entries are appended
    // further down, and the closing tag comes after them.
    ListSkin::Sections out{ScrollSkin::Colour("TabOff", "0xFFD8D8D8") +
                               ScrollSkin::Colour("TabOn", "0xFF7FB0F0") +
                               ScrollSkin::Colour("Ink", "0xFF1E2329"),
                           ScrollSkin::Fill("TabOff") + ScrollSkin::Fill("TabOn") + ScrollSkin::Fill("Ink"),
                           {},
                           "<LookList Name=\"Tab\" NumLooks=\"14\">"};
    const std::string text =
        "<TextProperties TextLeftRel=\"0\" TextLeftAbs=\"6\" TextRightRel=\"1\" "
        "TextRightAbs=\"-6\" TextTopRel=\"0\" TextTopAbs=\"0\" TextBottomRel=\"1\" "
        "TextBottomAbs=\"0\" TextHAlign=\"0\" TextVAlign=\"1\" TextForegroundPart=\"Ink\"/>";
    for (const char* name : {"TabOff", "TabOn"})
        out.looks += std::string("<Look Name=\"") + name + "\"><ClientPart Name=\"" + name +
                     "\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/>" + text +
                     "</Look>";
    // This look has text properties but no ClientPart, unlike the two tab looks.
    out.looks += "<Look Name=\"Status\">" + text + "</Look>";
    // Indices 0 to 6 get "TabOff" and 7 to 13 "TabOn". The bound must agree with the NumLooks of
    // 14 declared above.
    for (int index = 0; index < 14; ++index)
        out.lists += std::string("<Look Name=\"") + (index < 7 ? "TabOff" : "TabOn") + "\" Index=\"" +
                     std::to_string(index) + "\"/>";
    out.lists +=
        "</LookList><LookList Name=\"Status\" NumLooks=\"1\"><Look Name=\"Status\" Index=\"0\"/></LookList>";
    return out;
}

inline std::string Text(const std::string& table, const std::string& text) {
    return "<StringTable ID=\"" + table + "\"><String ID=\"LABEL\"><Locale LCID=\"9\">" + text +
           "</Locale></String></StringTable>";
}

// The placement goes into the opening tag as ready-made attributes, and the content follows the
// Skin element as nested children. The skin entry takes the control's own name.
inline std::string Control(const std::string& name, const std::string& className, const std::string& looks,
                           const std::string& placement, const std::string& content = {}) {
    return "<SubControl Name=\"" + name + "\" Class=\"" + className + "\" " + placement + "><Skin Name=\"" +
           name + "\" LookList=\"" + looks + "\"/>" + content + "</SubControl>";
}

// A relative size of 1 with nothing added makes the page as large as its holder's client area. The
// colour is passed on as the name of a look list.
inline std::string Page(const std::string& name, const std::string& colour) {
    return Control(name, "Test.Plain", colour,
                   "XSizeToControl=\"Client\" XSizeRel=\"1\" XSizeAbs=\"0\" "
                   "YSizeToControl=\"Client\" YSizeRel=\"1\" YSizeAbs=\"0\"");
}

// Tabs in tab order "one", "two", "Three" (insertion order "two", "one", "Three"); pages "one", "two" and
// "three", of which "Three" shows none.
inline std::string Tabs(const std::string& name, bool buttons, bool pages) {
    const std::string tab = "Framework.Button";
    // Buttons 80 wide stand 84 apart, leaving gaps of 4. The page holder starts at 26, below the
    // 24 high button row, and its height of 114 ends at 140, the control's own height.
    return Control(
        name, "Framework.TabControl", "Page",
        "XPositionAbs=\"10\" YPositionAbs=\"10\" XSizeAbs=\"280\" YSizeAbs=\"140\"",
        (buttons ? Control("buttonHolder", "Framework.Panel", "Page", "XSizeAbs=\"280\" YSizeAbs=\"24\"",
                           Control("two", tab, "Tab",
                                   "TabStop=\"2\" XPositionAbs=\"84\" XSizeAbs=\"80\" YSizeAbs=\"24\"") +
                               Control("one", tab, "Tab", "TabStop=\"1\" XSizeAbs=\"80\" YSizeAbs=\"24\"") +
                               Control("Three", tab, "Tab",
                                       "TabStop=\"3\" XPositionAbs=\"168\" XSizeAbs=\"80\" YSizeAbs=\"24\""))
                 : std::string()) +
            (pages ? Control("pageHolder", "Framework.Panel", "Page",
                             "YPositionAbs=\"26\" XSizeAbs=\"280\" YSizeAbs=\"114\"",
                             Page("one", "Red") + Page("two", "Green") + Page("three", "Yellow"))
                   : std::string()));
}

// At 170 in a root 200 high, a height of 24 ends at 194 and one of 30 exactly at the bottom edge.
// TabStop 4 follows the tabs' 1 to 3.
inline std::string StatusBar(const std::string& name, bool label, int height = 24) {
    return Control(name, "Framework.StatusBar", "Track",
                   "TabStop=\"4\" YPositionAbs=\"170\" XSizeAbs=\"300\" YSizeAbs=\"" +
                       std::to_string(height) + "\"",
                   label ? Control("label1", "Framework.Label", "Status",
                                   "XSizeToControl=\"Client\" XSizeRel=\"1\" XSizeAbs=\"0\" "
                                   "YSizeToControl=\"Client\" YSizeRel=\"1\" YSizeAbs=\"0\"")
                         : std::string());
}

// "window": the tab control "tabs" over the status bar "status", whose label reads "Ready". "noPages" and
// "noButtons" lack a holder; "mute" is a status bar without its label. The first skin's status bar is 24
// high, the second's ("tall") 30.
inline std::string Document() {
    const std::string top = "XPositionToControl=\"Screen\" YPositionToControl=\"Screen\" XSizeAbs=\"300\" "
                            "YSizeAbs=\"200\"";
    // Writes the same four roots for both skins, so that the status bar's height is their one
    // difference.
    const auto controls = [&](int statusHeight) {
        return Control("window", "Test.Plain", "Page", top,
                       Tabs("tabs", true, true) + StatusBar("status", true, statusHeight)) +
               Control("noPages", "Test.Plain", "Page", top, Tabs("tabs", true, false)) +
               Control("noButtons", "Test.Plain", "Page", top, Tabs("tabs", false, true)) +
               Control("mute", "Test.Plain", "Page", top, StatusBar("status", false, statusHeight));
    };
    // A table's ID joins the class of the parent and the name of the child: the tab buttons sit in
    // a Framework.Panel, the label in a Framework.StatusBar.
    const std::string strings = Text("Framework.StatusBar|label1", "Ready") +
                                Text("Framework.Panel|one", "One") + Text("Framework.Panel|two", "Two") +
                                Text("Framework.Panel|Three", "Three");
    // The argument lands inside an open Skin element, so the text between the two sets of controls
    // closes the first skin and opens "tall".
    std::string document =
        ScrollSkin::Skin(controls(24) + "</Skin><Skin Name=\"tall\">" + controls(30), strings);
    // The tab and status looks join the fixture's own.
    ListSkin::JoinSections(document, TabLooks());
    return document;
}

inline void RegisterClasses(TestSupport::ControlHarness& harness) {
    harness.Register(u"Test.Plain", &TestControl::Create);
    harness.Register(u"Framework.Panel", &LPanel::Create);
    harness.Register(u"Framework.Button", &LButton::Create);
    harness.Register(u"Framework.Label", &LLabel::Create);
    harness.Register(u"Framework.TabControl", &LTabControl::Create);
    harness.Register(u"Framework.StatusBar", &LStatusBar::Create);
}

} // namespace OV::TabStatusSkin
