/*
 * Implements the application object's platform services by forwarding framework calls to
 * Platform::Shell and converting between UTF-16 framework strings and UTF-8 platform strings. The
 * company and product names come from the program's version data and decide the data folders, and
 * the user's folder in turn holds the profile file. The font source is a stored callable, so the
 * system font is read when asked for. Message boxes take one of two routes, depending on whether a
 * message loop and a live display exist.
 */
#include "OVFramework/Application/ApplicationBase.h"

#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/System/Version.h"
#include "OVFramework/Threads/MillisecondClock.h"
#include "OVFramework/Window/WindowDialogHost.h"
#include "Platform/Shell/Desktop.h"
#include "Platform/Shell/Folders.h"
#include "Platform/Shell/KeyState.h"
#include "Platform/Shell/LanguageId.h"
#include "Platform/Shell/MessageBox.h"
#include "Platform/Shell/Profile.h"
#include "Platform/Shell/SystemTime.h"

#include <cstdlib>
#include <utility>

namespace OV {

namespace {

std::string Utf8(const WString& text) {
    return text.ToUTF8().GetBuffer();
}

WString FromUtf8(const std::string& text) {
    WString converted;
    // A failed conversion gives an empty string, which GetFolder's callers see as an unknown
    // folder.
    if (Failed(ConvertUTF8ToUTF16(converted, text.c_str(), static_cast<int32_t>(text.size()))))
        return {};
    return converted;
}

// The text as UTF-8 for the desktop, a lone surrogate shown as U+FFFD.
std::string DisplayText(const WString& text) {
    std::u16string units(text.GetBuffer());
    for (size_t index = 0; index < units.size(); ++index) {
        const char16_t unit = units[index];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // A valid pair is skipped whole, so its low half is not taken for a lone one: D83D DE00
        // stays, while D83D 0041 becomes FFFD 0041.
        if (high && index + 1 < units.size() && units[index + 1] >= 0xDC00 && units[index + 1] <= 0xDFFF)
            ++index;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            units[index] = 0xFFFD;
    }
    return Utf8(WString(units.c_str()));
}

// The system cursors by name; any other name is the arrow.
uintptr_t SystemCursorFor(const char16_t* name) {
    using namespace Platform::Shell;
    // The unqualified names in the first column are the framework's strings, and the qualified
    // ones are the desktop's handles. kCursorNoDrop pairs with kCursorNo, the one handle reached
    // through the using directive.
    static const struct {
        const char16_t* name;
        CursorHandle cursor;
    } kCursors[] = {
        {kCursorArrow, Platform::Shell::kCursorArrow},
        {kCursorIBeam, Platform::Shell::kCursorIBeam},
        {kCursorWait, Platform::Shell::kCursorWait},
        {kCursorCross, Platform::Shell::kCursorCross},
        {kCursorUpArrow, Platform::Shell::kCursorUpArrow},
        {kCursorSizeAll, Platform::Shell::kCursorSizeAll},
        {kCursorSizeNWSE, Platform::Shell::kCursorSizeNWSE},
        {kCursorSizeNESW, Platform::Shell::kCursorSizeNESW},
        {kCursorSizeWE, Platform::Shell::kCursorSizeWE},
        {kCursorSizeNS, Platform::Shell::kCursorSizeNS},
        {kCursorNoDrop, kCursorNo},
        {kCursorHand, Platform::Shell::kCursorHand},
        {kCursorAppStarting, Platform::Shell::kCursorAppStarting},
        {kCursorHelp, Platform::Shell::kCursorHelp},
    };
    if (name) {
        const std::u16string_view wanted(name);
        for (const auto& row : kCursors) {
            // The pointer comparison is a shortcut; comparing the text lets an equal name stored
            // at another address match too.
            if (row.name == name || wanted == row.name)
                return row.cursor;
        }
    }
    return Platform::Shell::kCursorArrow;
}

} // namespace

// Returns a callable instead of a font, so each GetDefaultFont call asks the system again, and a
// constructor argument can replace the source.
LApplicationBase::FontSource LApplicationBase::SystemFontSource() {
    return [] {
        return std::optional(Platform::Graphics::GetSystemFont());
    };
}

LApplicationBase::LApplicationBase(const RCPtr<LControlFactory>& factory,
                                   const RCPtr<LStringTable>& frameworkStrings, const UTF8String& commandLine,
                                   FontSource fontSource)
    : LFrameworkApp(factory, frameworkStrings, commandLine), m_clock(GetMillisecondClock()),
      m_settings(LIniFileManager::Create()), m_fontSource(std::move(fontSource)),
      m_languageId(Platform::Shell::UserDefaultLanguageId()) {
    // Without the settings library every settings call fails quietly.
    m_settings->Load(WString());
}

OVRESULT LApplicationBase::RunApplicationStartup() {
    if (Failed(LFrameworkApp::RunApplicationStartup()))
        return E_FAIL;
    // Subscribed only after the base start-up succeeded, so a failed start adds no subscription
    // here. Receive handles the request.
    Subscribe(LNotificationCenterManager::GetInstance()->GetCenter(u"application"), u"NID_APP_EXIT_REQ", 0);
    return S_OK;
}

WString LApplicationBase::GetFolder(int32_t id) {
    switch (id) {
    case 0:
        return GetApplicationFolder();
    case 1:
        return u"::";
    case 2:
    case 3: {
        // Ids 2 and 3 differ only in this base; below it both get a company folder with a product
        // folder inside.
        const std::string base =
            id == 2 ? Platform::Shell::MachineDataFolder() : Platform::Shell::UserConfigFolder();
        return FromUtf8(
            Platform::Shell::CreateSubfolders(base, {Utf8(GetCompanyName()), Utf8(GetProductName())}));
    }
    case 4:
        return FromUtf8(Platform::Shell::HomeFolder());
    default:
        static constexpr ErrorSite kSite{"OV::MFCFrameworkApp<LApplication>::GetFolder",
                                         "Application\\ApplicationBaseWin", 0};
        // No return follows, so Raise must not come back to this point.
        Raise(ErrorKind::OutOfRange, {"Unknown Path ID."}, kSite);
    }
}

// Together with GetProductName this sets the data folder's path, so changing either name in the
// version data makes the program look in a different folder for its profile.
WString LApplicationBase::GetCompanyName() const {
    return Version(Platform::Shell::kProgramModule).GetCompanyName();
}

WString LApplicationBase::GetProductName() const {
    return Version(Platform::Shell::kProgramModule).GetProductName();
}

WString LApplicationBase::GetProductVersion() const {
    return Version(Platform::Shell::kProgramModule).GetProductVersion();
}

OVRESULT LApplicationBase::GetSystemTime(int32_t (&parts)[8]) const {
    const Platform::Shell::SystemTime now = Platform::Shell::GetSystemTime();
    // The day of the week stands between month and day, as in the Windows SYSTEMTIME structure.
    const int32_t values[8] = {now.year, now.month,  now.dayOfWeek, now.day,
                               now.hour, now.minute, now.second,    now.milliseconds};
    std::copy(std::begin(values), std::end(values), parts);
    return S_OK;
}

int32_t LApplicationBase::ShowCursor(bool show) {
    return Platform::Shell::GetDesktop().ShowCursor(show);
}

OVRESULT LApplicationBase::SetCursorPos(int32_t x, int32_t y) {
    // The result tells whether the pointer was moved, so a failed warp reaches the caller as
    // E_FAIL.
    return Platform::Shell::GetDesktop().WarpPointer(x, y) ? S_OK : E_FAIL;
}

uintptr_t LApplicationBase::LoadIcon() const {
    return Platform::Shell::kProgramIcon;
}

std::string LApplicationBase::ProfilePath() {
    const std::string folder = Utf8(GetFolder(3));
    // An empty folder must stay empty: appending to it would give "/Profile.ini", a file in the
    // root directory. GetFolder(3) makes a missing folder, so even reading an entry may create it.
    return folder.empty() ? folder : folder + "/Profile.ini";
}

std::optional<std::vector<uint8_t>> LApplicationBase::GetProfileBinary(const std::string& section,
                                                                       const std::string& entry) {
    const std::string path = ProfilePath();
    return path.empty() ? std::nullopt : Platform::Shell::GetProfileBinary(path, section, entry);
}

bool LApplicationBase::WriteProfileBinary(const std::string& section, const std::string& entry,
                                          const std::vector<uint8_t>& bytes) {
    const std::string path = ProfilePath();
    // The path test comes first, so nothing is written when there is no settings folder.
    return !path.empty() && Platform::Shell::WriteProfileBinary(path, section, entry, bytes);
}

OVRESULT LApplicationBase::GetDefaultFont(WString& name, float& size, int32_t& style) {
    // The outputs are reset before the source is asked, so a failure leaves an empty name and
    // zeros, not the caller's old values.
    name = WString();
    size = 0;
    style = 0;
    const std::optional<Platform::Graphics::SystemFont> font = m_fontSource();
    if (!font)
        return E_FAIL;
    name = FromUtf8(font->face);
    // Converts pixels at 96 per inch to points at 72 per inch. The height may be negative, hence
    // the absolute value: -16 gives 12 points.
    size = static_cast<float>(std::abs(font->height)) * 72.0f / 96.0f;
    // Only weights from 700 up count as bold, so a semi-bold 600 is reported as regular.
    style = (font->weight >= 700 ? LFont::kBold : 0) | (font->italic ? LFont::kItalic : 0) |
            (font->underline ? LFont::kUnderline : 0) | (font->strikeout ? LFont::kStrikeout : 0);
    return S_OK;
}

uint32_t LApplicationBase::GetTickCount() {
    return GetMillisecondClock();
}

double LApplicationBase::GetElapsedSeconds() {
    // Goes through m_clock, which was given its first reading in the constructor, whereas
    // GetTickCount returns the raw milliseconds.
    return m_clock.Advance(GetMillisecondClock());
}

uintptr_t LApplicationBase::LoadCursor(const char16_t* name) {
    return SystemCursorFor(name);
}

void LApplicationBase::GetWorkArea(RectT<int32_t>& area) {
    const Platform::Shell::DesktopRect work = Platform::Shell::GetDesktop().GetWorkArea();
    // The rectangle is filled with origin and size, not with right and bottom edges.
    area = {work.x, work.y, work.width, work.height};
}

OVRESULT LApplicationBase::GetKeyState(int32_t virtualKey, bool& down, bool& toggled) {
    const Platform::Shell::KeyState state = Platform::Shell::GetKeyState(virtualKey);
    down = state.down;
    toggled = state.toggled;
    return S_OK;
}

int32_t LApplicationBase::ShowMessageBox(const WString& text, const WString& caption, uint32_t flags) {
    // Where the program has a message loop, the box is waited for there, as the desktop's dialogs all are.
    if (!m_messageLoop || IsDisplayGone())
        return ShowDesktopMessageBox(text, caption, flags);
    // The host refers to the loop, which the test above showed to be present, and lives until the
    // box has returned its answer.
    WindowDialogHost host(*m_messageLoop);
    return Platform::Shell::ShowMessageBox(DisplayText(text), DisplayText(caption), flags, host);
}

// Static and free of member access, so it works without an application object. Both strings pass
// through DisplayText, so a lone surrogate cannot spoil the UTF-8 conversion.
int32_t LApplicationBase::ShowDesktopMessageBox(const WString& text, const WString& caption, uint32_t flags) {
    return Platform::Shell::ShowMessageBox(DisplayText(text), DisplayText(caption), flags);
}

} // namespace OV
