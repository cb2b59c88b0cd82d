/*
 * Routes the application's edit requests to the focused control and keeps one content object in
 * step with the system clipboard. Notifications come in through Receive, the handler turns them
 * into PerformEdit calls with an operation code, and the focused control's edit target does the
 * work. GetContent and SetContent share the held object and the system clipboard's sequence
 * number: while that number is the one last recorded, the held object answers without opening the
 * system clipboard. Initialize has to succeed before notifications have an effect; the content
 * calls do not depend on it.
 */
#include "OVFramework/ControlBase/Clipboard.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/Clipboard.h"

#include <stdexcept>
#include <string_view>

namespace OV {

namespace {

// The system clipboard is opened for the main window: the first root window's OS window, or none.
Platform::Window::WindowId MainWindow() {
    LRootWindow* first = GetApplicationServices().GetRootWindow(0);
    IWindowOSServices* services = first ? first->GetServices() : nullptr;
    return services ? services->GetHWND() : 0;
}

// Clears the writing flag however SetContent ends.
class WritingScope {
public:
    explicit WritingScope(bool& writing) : m_writing(writing) { m_writing = true; }
    ~WritingScope() { m_writing = false; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    bool& m_writing;
};

} // namespace

RCPtr<LClipboard> LClipboard::Create() {
    return RCPtr<LClipboard>(new LClipboard());
}

LClipboard::~LClipboard() {
    Platform::Window::GetSystemClipboard().HandOver();
}

OVRESULT LClipboard::Initialize() {
    return Initialize(GetApplicationNotificationCenter());
}

OVRESULT LClipboard::Initialize(const RCPtr<LNotificationDistributor>& center) {
    using Handler = LNotificationHandler<LClipboard>;
    struct Request {
        const char16_t* name;
        Handler::Operation operation;
        int line;
    };
    static const Request kRequests[] = {
        {NID_EDIT_CUT_REQ, &LClipboard::OnEditRequest<kCut>, 41},
        {NID_EDIT_COPY_REQ, &LClipboard::OnEditRequest<kCopy>, 42},
        {NID_EDIT_PASTE_REQ, &LClipboard::OnEditRequest<kPaste>, 43},
        {NID_EDIT_DELETE_REQ, &LClipboard::OnEditRequest<kDelete>, 44},
    };
    try {
        m_handler = Handler::Create(this);
        // The first refused registration leaves the loop, so m_initialized stays false and Receive
        // drops whatever the earlier registrations deliver.
        for (const Request& request : kRequests)
            ThrowIfFailed(m_handler->RegisterHandler(request.operation, center, request.name),
                          {"OV::LClipboard::Initialize", "System\\ClipBoard", request.line});
    } catch (const std::runtime_error&) {
        return E_FAIL;
    }
    m_initialized = true;
    return S_OK;
}

RCPtr<LControl> LClipboard::FindEditTarget() {
    LRootWindow* window = GetApplicationServices().GetActiveRootWindow();
    if (!window || !window->GetFocusControl())
        return nullptr;
    RCPtr<LControl> target = window->GetFocusControl()->GetEditTarget();
    // GetEditTarget is virtual, so an override's answer is checked once more before it is used.
    return target && target->CanPerformEdit() ? target : nullptr;
}

OVRESULT LClipboard::PerformEdit(int32_t operation) {
    const RCPtr<LControl> target = FindEditTarget();
    if (!target || !target->CanPerformEditOperation(operation))
        return 1;
    return target->PerformEdit(operation);
}

bool LClipboard::CanPerformEdit(int32_t operation) {
    const RCPtr<LControl> target = FindEditTarget();
    return target && target->CanPerformEditOperation(operation);
}

RCPtr<LRefCountedObject> LClipboard::GetContent() {
    Platform::Window::Clipboard& system = Platform::Window::GetSystemClipboard();
    // With 7 recorded and 7 reported, nothing was written since and the held object is current.
    // With 9 reported it is still current if the marker is there, since an object other than text
    // exists inside the program alone.
    if (system.GetSequenceNumber() == m_sequenceNumber || system.IsMarkerAvailable())
        return m_content;
    if (!system.IsTextAvailable()) {
        // The recorded number stays as it was, so the next call examines the system clipboard
        // again.
        m_content = nullptr;
        return nullptr;
    }
    // If opening fails, the older content is returned and the number stays unrecorded, which makes
    // the next call try again.
    if (system.Open(MainWindow())) {
        const std::optional<std::u16string> text = system.ReadText();
        // The string is built from c_str(), so text with a zero character inside ends there.
        m_content = text ? RCPtr<LRefCountedObject>(LStringContent::Create(WString(text->c_str()))) : nullptr;
        system.Close();
        m_sequenceNumber = system.GetSequenceNumber();
    }
    return m_content;
}

OVRESULT LClipboard::SetContent(const RCPtr<LRefCountedObject>& content) {
    // Emptying the system clipboard tells its previous owner, which may be this service again.
    if (m_writing)
        return 1;
    const WritingScope writing(m_writing);
    // Stored before the system clipboard is opened, so a failure below does not lose it. Null ends
    // here with the recorded number untouched: GetContent then answers null while that number
    // still matches.
    m_content = content;
    if (!content)
        return S_OK;
    Platform::Window::Clipboard& system = Platform::Window::GetSystemClipboard();
    if (!system.Open(MainWindow()))
        return E_FAIL;
    OVRESULT result = E_FAIL;
    if (system.Empty()) {
        const RCPtr<LStringContent> text = DynamicRCPtrCast<LStringContent>(content);
        const bool placed = text ? system.PlaceText(std::u16string_view(
                                       text->GetBuffer(), static_cast<size_t>(text->GetLength())))
                                 : system.PlaceMarker();
        result = placed ? S_OK : E_FAIL;
    }
    system.Close();
    // The program's own write changes the number too. Without recording it here, the next
    // GetContent would read the text back into a new object instead of returning the held one.
    m_sequenceNumber = system.GetSequenceNumber();
    return result;
}

void LClipboard::Receive(const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) {
    if (m_initialized && m_handler)
        m_handler->HandleNotification(sender, notification);
}

int32_t LClipboard::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    if (m_handler)
        m_handler->UnregisterHandler(sender, id);
    return LNotificationClient::Unsubscribe(sender, id);
}

} // namespace OV
