/*
 * Builds a skin document as text and opens a window from it, so that tests can send keys to text
 * boxes and look at what they paint. The small functions each give one XML element; kTextBoxSkin
 * joins them, and the elements find each other by name: a look list names looks, a look names
 * parts, a part names its colorizer. TextWindow loads that skin into a harness, registers the
 * classes it uses and shows "window". Tests then take a box with Get or Focused and send it key
 * words through Key.
 */
#pragma once

#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/NumericUpDown.h"
#include "OVFramework/Controls/TextBox.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "Platform/Window/MemoryClipboard.h"
#include "fuzz/TestControl.h"
#include "tests/Support/ControlHarness.h"

#include <string>
#include <vector>

namespace OV::TextSkin {

using TestSupport::ControlHarness;

// The window of the text tests, which notes the keys that reach its hot keys and passes them on.
class KeyWindow : public TestControl {
public:
    // Has the form that the harness's Register takes, so that the skin's class "Test.Window" makes
    // this window.
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<KeyWindow>(out, parent, descriptor);
    }
    using TestControl::TestControl;

    OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key) override {
        // Noted before the base class handles the key, so the key is listed whatever the answer
        // is.
        hotKeys.push_back(key->key.keyWord);
        return TestControl::HandleHotKey(key);
    }

    // Key words in order of arrival, modifier bits included. Nothing here empties the list, so a
    // test that counts keys in stages clears it itself.
    std::vector<uint32_t> hotKeys;

protected:
    // Protected, so a window cannot live on the stack or be deleted directly; its reference count
    // ends it.
    ~KeyWindow() override = default;
};

// Key words of pressed virtual keys, and the modifier bits of the key word.
inline constexpr uint32_t kDown = 0x20000000;
// The virtual key code sits in bits 16 to 23: Backspace is 0x08, which gives 0x080000, and with
// kDown the word is 0x20080000.
inline constexpr uint32_t kBackspace = kDown | 0x080000;
inline constexpr uint32_t kEnter = kDown | 0x0D0000;
inline constexpr uint32_t kSpaceKey = kDown | 0x200000;
inline constexpr uint32_t kEnd = kDown | 0x230000;
inline constexpr uint32_t kHome = kDown | 0x240000;
inline constexpr uint32_t kLeft = kDown | 0x250000;
inline constexpr uint32_t kUp = kDown | 0x260000;
inline constexpr uint32_t kRight = kDown | 0x270000;
inline constexpr uint32_t kDelete = kDown | 0x2E0000;
inline constexpr uint32_t kF5 = kDown | 0x740000;
// Modifiers are or-ed into a key word, as in kCtrl | kShift | kLeft.
inline constexpr uint32_t kCtrl = KeyCode::kCtrl;
inline constexpr uint32_t kShift = KeyCode::kShift;

// `fill` and `text` are both names of parts, not colours, so the document must hold a Fill of each
// name. The text keeps 3 pixels free at the left and right and 2 at the top and bottom.
inline std::string TextLook(const std::string& name, const std::string& fill, const std::string& text) {
    return "<Look Name=\"" + name + "\"><ClientPart Name=\"" + fill +
           "\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/>"
           "<TextProperties TextLeftRel=\"0\" TextLeftAbs=\"3\" TextRightRel=\"1\" TextRightAbs=\"-3\" "
           "TextTopRel=\"0\" TextTopAbs=\"2\" TextBottomRel=\"1\" TextBottomAbs=\"-2\" TextHAlign=\"0\" "
           "TextVAlign=\"0\" TextForegroundPart=\"" +
           text + "\"/></Look>";
}

// Nothing is escaped here or in the functions below, so names and values must not hold quotes or
// other XML markup.
inline std::string Colour(const std::string& name, const std::string& argb) {
    return "<Colorizer Name=\"" + name + "\" ColorType=\"SolidFill\" Color=\"" + argb + "\"/>";
}

// The part and its colorizer share one name, so each Fill needs a Colour of the same name.
inline std::string Fill(const std::string& name) {
    return "<Part Name=\"" + name + "\" Width=\"64\" Height=\"64\" ResizeType=\"Tile\" ColorizerName=\"" +
           name + "\" ColorizerAlphaMod=\"1\"/>";
}

// The name serves both the control and its skin entry. The position counts from the parent:
// "textBox" at 0, 0 lies in the corner of "number", not of the window.
inline std::string Box(const std::string& name, int y, const std::string& lookList, int width = 120,
                       int x = 10) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.TextBox\" TabStop=\"1\" XPositionAbs=\"" +
           std::to_string(x) + "\" YPositionAbs=\"" + std::to_string(y) + "\" XSizeAbs=\"" +
           std::to_string(width) + "\" YSizeAbs=\"20\"><Skin Name=\"" + name + "\" LookList=\"" + lookList +
           "\"/></SubControl>";
}

// A 400 x 311 window: "box" with the twelve looks (white, hot, cue base, focused, disabled, grey cue,
// blue selection) and the cue "Type here"; "plain" with looks 0 to 8 only; "other", a second box with the cue
// "Search" to take the focus; "number", a numeric up-down of a 64-pixel text box and two step buttons. The
// framework's table names the four edit commands.
inline const std::string kTextBoxSkin = [] {
    // Each row makes one colorizer and one part of the same name. A look may only use names from
    // this table.
    const char* colours[][2] = {{"White", "0xFFFFFFFF"}, {"Hot", "0xFFF0F4FF"}, {"Focus", "0xFFFFFFE0"},
                                {"Grey", "0xFFD0D0D0"},  {"Ink", "0xFF1E2329"}, {"Cue", "0xFF909090"},
                                {"Blue", "0xFF3070D0"}};
    std::string colorizers, parts;
    for (const auto& [name, argb] : colours) {
        colorizers += Colour(name, argb);
        parts += Fill(name);
    }
    // The arguments are look, background part, text part. Looks and parts are named apart: the
    // look "Focused" is painted with the part "Focus", and the look "Cue" is the part "Cue" on
    // "White".
    const std::string looks = TextLook("Normal", "White", "Ink") + TextLook("Hot", "Hot", "Ink") +
                              TextLook("Focused", "Focus", "Ink") + TextLook("Disabled", "Grey", "Cue") +
                              TextLook("Cue", "White", "Cue") + TextLook("Selection", "Blue", "White");
    // The place in this array is the look's index in the list: 3 and 4 are focused, 6 is disabled,
    // 9 is the cue, 10 and 11 are the selection.
    const char* slots[] = {"Normal",   "Hot",    "Normal", "Focused", "Focused",   "Normal",
                           "Disabled", "Normal", "Normal", "Cue",     "Selection", "Selection"};
    std::string full = "<LookList Name=\"Box\" NumLooks=\"12\">";
    std::string shortList = "<LookList Name=\"Short\" NumLooks=\"9\">";
    for (int index = 0; index < 12; ++index) {
        const std::string entry =
            std::string("<Look Name=\"") + slots[index] + "\" Index=\"" + std::to_string(index) + "\"/>";
        full += entry;
        // Takes indexes 0 to 8, which makes the nine that NumLooks announces; the cue and
        // selection looks are left out. Change both numbers together.
        if (index < 9)
            shortList += entry;
    }
    full += "</LookList>";
    // All 14 entries are the same grey look, so the step buttons paint alike in each state and do
    // not disturb a comparison of pixels.
    std::string step = "<LookList Name=\"Step\" NumLooks=\"14\">";
    for (int index = 0; index < 14; ++index)
        step += "<Look Name=\"Disabled\" Index=\"" + std::to_string(index) + "\"/>";
    step += "</LookList>";
    shortList += "</LookList>";
    // A control's string table is named by the window's class and the control's name, as in
    // "Test.Window|box", so renaming either loses the cue. "number" is 80 wide: a 64-pixel box and
    // 16-pixel buttons, stacked 10 and 10 to its height of 20.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Application Name=\"Sprayline\"/>"
           "<StringTable ID=\"Framework\">"
           "<String ID=\"EDIT_CUT\"><Locale LCID=\"9\">Cut</Locale></String>"
           "<String ID=\"EDIT_COPY\"><Locale LCID=\"9\">Copy</Locale></String>"
           "<String ID=\"EDIT_PASTE\"><Locale LCID=\"9\">Paste</Locale></String>"
           "<String ID=\"EDIT_DELETE\"><Locale LCID=\"9\">Delete</Locale></String></StringTable>"
           "<StringTable ID=\"Test.Window|box\"><String ID=\"LABEL\"><Locale LCID=\"9\">Type here</Locale>"
           "</String></StringTable>"
           "<StringTable ID=\"Test.Window|other\"><String ID=\"LABEL\"><Locale LCID=\"9\">Search</Locale>"
           "</String></StringTable>"
           "<StringTable ID=\"Test.Window|plain\"><String ID=\"LABEL\"><Locale LCID=\"9\">Cue</Locale>"
           "</String></StringTable>"
           "<Colorizers>" +
           colorizers + "</Colorizers><Parts>" + parts + "</Parts><Looks>" + looks +
           TextLook("Page", "White", "Ink") + "</Looks><LookLists>" + full + shortList + step +
           "<LookList Name=\"Page\" NumLooks=\"1\"><Look Name=\"Page\" Index=\"0\"/></LookList>"
           "</LookLists><Skins><Skin Name=\"boxes\">"
           "<SubControl Name=\"window\" Class=\"Test.Window\" XPositionToControl=\"Screen\" "
           "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
           "LookList=\"Page\"/>" +
           Box("box", 10, "Box") + Box("plain", 40, "Short") + Box("other", 70, "Box") +
           "<SubControl Name=\"number\" Class=\"Framework.NumericUpDown\" TabStop=\"1\" XPositionAbs=\"10\" "
           "YPositionAbs=\"100\" XSizeAbs=\"80\" YSizeAbs=\"20\"><Skin Name=\"number\" LookList=\"Page\"/>" +
           Box("textBox", 0, "Box", 64, 0) +
           "<SubControl Name=\"buttonUp\" Class=\"Framework.Button\" XPositionAbs=\"64\" XSizeAbs=\"16\" "
           "YSizeAbs=\"10\"><Skin Name=\"buttonUp\" LookList=\"Step\"/></SubControl>"
           "<SubControl Name=\"buttonDown\" Class=\"Framework.Button\" XPositionAbs=\"64\" "
           "YPositionAbs=\"10\" "
           "XSizeAbs=\"16\" YSizeAbs=\"10\"><Skin Name=\"buttonDown\" LookList=\"Step\"/></SubControl>"
           "</SubControl>" +
           "</SubControl></Skin></Skins></Root>";
}();

// Use one at a time: the system clipboard and the notification centre belong to the whole process,
// and the destructor resets both.
struct TextWindow {
    TextWindow() {
        // The members are built before this body runs, so `clipboard` already exists here; its
        // Initialize follows once the memory clipboard is in place.
        Platform::Window::SetSystemClipboard(&system);
        harness.application.clipboard = clipboard;
        harness.application.rootWindows = {harness.window.Get()};
        harness.application.activeRootWindow = harness.window.Get();
        // The classes are registered before Show, which needs them to make the skin's controls.
        harness.Register(u"Test.Window", &KeyWindow::Create);
        harness.Register(u"Framework.TextBox", &LTextBox::Create);
        harness.Register(u"Framework.NumericUpDown", &LNumericUpDown::Create);
        harness.Register(u"Framework.Button", &LButton::Create);
        harness.Show(u"window");
        clipboard->Initialize();
    }
    ~TextWindow() {
        // The application holds plain pointers to the window, so they are cleared while the
        // harness still lives; the members go after this body.
        harness.application.clipboard = nullptr;
        harness.application.activeRootWindow = nullptr;
        harness.application.rootWindows.clear();
        Platform::Window::SetSystemClipboard(nullptr);
        LNotificationCenterManager::ReleaseInstance();
    }

    // Throws std::bad_cast for a control of another class, such as u"number".
    LTextBox& Get(const char16_t* name) { return dynamic_cast<LTextBox&>(harness.Find(name)); }

    // The box focused, holding the text, caret at the end.
    LTextBox& Focused(const WString& text, const char16_t* name = u"box") {
        LTextBox& box = Get(name);
        box.SetFocus(true);
        box.SetValueFromText(text);
        // Drops any selection left by the focus or the new text, so that a key typed next inserts
        // and does not replace.
        box.ClearSelection();
        box.SetCaretPosition(box.GetTextLength());
        return box;
    }

    // A key as the window hands it to the box: its answer.
    static int32_t Key(LTextBox& box, uint32_t keyWord) {
        return box.OnKey(LKeyParam::Create(keyWord, 0, 0, 1));
    }

    // Turns a point in the control into root coordinates. The sum is cut towards zero, not each
    // part: 10.5 and 3.5 give 14.
    PointT<int32_t> InRoot(const LControl& control, double x, double y) const {
        const PointT<double> origin = control.GetPositionInRoot();
        return {static_cast<int32_t>(origin.x + x), static_cast<int32_t>(origin.y + y)};
    }

    // Members are destroyed from the last to the first: the harness with its controls goes before
    // both clipboards.
    Platform::Window::MemoryClipboard system;
    RCPtr<LClipboard> clipboard = LClipboard::Create();
    ControlHarness harness{kTextBoxSkin, ControlHarness::kGDIPainting};
};

} // namespace OV::TextSkin
