#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/TextBox.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "tests/OVFramework/Application/MainControlSkin.h"
#include "tests/OVFramework/Application/XInputTest.h"
#include "tests/Support/TextSkin.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace OV::Testing {
namespace {

using namespace TextSkin;

// The main control passes the focus to its one text box.
RCPtr<LControlFactory> FactoryWithTextBox() {
    return FactoryWithChildren(TextSkin::Box("box", 10, "Box", 200));
}

LTextBox* FocusedBox(OSWindow& window) {
    return dynamic_cast<LTextBox*>(window.GetRootWindow()->GetFocusControl().Get());
}

struct TextBoxClipboardX11Test : XInputTest {
    // Types the symbol, with Shift where the keyboard has it on the second level.
    void TypeSymbol(KeySym symbol) {
        const ::KeyCode code = XKeysymToKeycode(look, symbol);
        if (XkbKeycodeToKeysym(look, code, 0, 0) == symbol)
            Type({symbol});
        else
            Type({XK_Shift_L, symbol});
    }

    // What `xclip -selection clipboard -o` prints on the test's server, or "<failed>"; it gives up after
    // 20 seconds.
    std::string ReadClipboard() const {
        const std::string command =
            std::string("timeout 20 xclip -display '") + XDisplayString(look) + "' -selection clipboard -o";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return "<failed>";
        std::string text;
        std::array<char, 256> buffer;
        for (size_t count; (count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            text.append(buffer.data(), count);
        return pclose(pipe) == 0 ? text : "<failed>";
    }
};

// Keys typed into the focused box become its text; Shift+Home selects it and the bound Ctrl+C puts it on the
// system's clipboard, where another program reads it while the application runs.
TEST_F(TextBoxClipboardX11Test, TypedTextSelectedAndCopiedIsReadByXclip) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xclip";
    // A letter beyond ASCII, on a key code the keyboard leaves free where it has none.
    ::KeyCode spare = 0;
    if (XKeysymToKeycode(look, XK_odiaeresis) == 0 && (spare = SpareKeycode()) != 0) {
        KeySym odiaeresis = XK_odiaeresis;
        XChangeKeyboardMapping(look, spare, 1, &odiaeresis, 1);
        XSync(look, False);
    }
    const bool umlaut = XKeysymToKeycode(look, XK_odiaeresis) != 0;
    const std::u16string expected = umlaut ? u"Hello w\u00F6rld" : u"Hello world";
    const std::vector<KeySym> symbols = {XK_H, XK_e,     XK_l, XK_l,
                                         XK_o, XK_space, XK_w, umlaut ? KeySym{XK_odiaeresis} : KeySym{XK_o},
                                         XK_r, XK_l,     XK_d};
    const Atom clipboard = XInternAtom(look, "CLIPBOARD", False);
    XSetSelectionOwner(look, clipboard, 0, CurrentTime);
    XSync(look, False);

    ScriptedProcess process(FactoryWithTextBox(),
                            LStringTable::Create({{u"GHK.NID_EDIT_COPY_REQ", u"CTRL+C"}}));
    LTextBox* box = nullptr;
    std::u16string typed;
    std::future<std::string> read;
    const std::vector<Step> steps = {
        {[&](OSWindow& window) {
             box = FocusedBox(window);
             for (const KeySym symbol : symbols)
                 TypeSymbol(symbol);
         },
         [&] {
             typed = box->GetText().GetView();
             return typed == expected;
         }},
        {[&](OSWindow&) {
             Type({XK_Shift_L, XK_Home});
         },
         [&] {
             return box->GetSelectionLength() == static_cast<int32_t>(expected.size());
         }},
        {[&](OSWindow&) {
             Type({XK_Control_L, XK_c});
         },
         [&] { return XGetSelectionOwner(look, clipboard) != 0; }, true},
        // The loop runs on while xclip asks: the application owns the clipboard and answers.
        {[&](OSWindow&) { read = std::async(std::launch::async, [this] { return ReadClipboard(); }); },
         [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, true},
    };
    const bool ran = RunSteps(
        process, [](OSWindow& window) { return FocusedBox(window) != nullptr; }, steps);
    if (spare != 0) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(look, spare, 1, &none, 1);
        XSync(look, False);
    }
    ASSERT_TRUE(ran) << WString(typed.c_str()).ToUTF8().GetBuffer();
    EXPECT_EQ(read.get(), umlaut ? "Hello w\xC3\xB6rld" : "Hello world");
}

} // namespace
} // namespace OV::Testing
