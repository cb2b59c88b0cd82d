/*
 * Runs the close of a dialog as a sequence that stops when a listener cancels or no window takes
 * the request.
 */
#include "OVFramework/Controls/Dialog.h"

#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/DebugReport.h"

namespace OV {

void LDialog::Close(int32_t result) {
    // A listener may let go of the dialog's last other holder.
    const RCPtr<LDialog> self(this);
    // Stored before the notification, so that listeners can already read the result while they
    // decide.
    m_result = result;
    const RCPtr<LCancelArgs> args(new LCancelArgs);
    SendNotification(NID_DIALOG_CLOSING, args);
    if (args->cancel)
        return;
    const RCPtr<LRootWindow> window = GetRootWindowRef();
    if (!window || Failed(window->RequestClose(result))) {
        WriteDebugLine("OV::LDialog::Close: no window takes the close of " +
                       std::string(GetName().ToUTF8().GetBuffer()));
        return;
    }
    SendNotification(NID_DIALOG_CLOSED);
    OnClosed();
}

} // namespace OV
