#pragma once

#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "OVFramework/Utilities/Storage/WrapperStringable.h"

#include <cstdint>

namespace OV {

class LControl;

// Text as clipboard content (and as the text of status notifications).
using LStringContent = LWrapperStringable<WString, &StringToString, LTaggableObject>;

// The application's clipboard: it turns the edit requests of the "application" centre into edit operations
// on the focused control, and holds the program's clipboard content. Text is exchanged with other programs
// through the system clipboard; any other object stays inside, with a private marker on the system
// clipboard. UI thread only.
class LClipboard : public LNotificationClient {
public:
    // Edit operation codes, shared with the controls.
    static constexpr int32_t kDelete = 0;
    static constexpr int32_t kCut = 1;
    static constexpr int32_t kCopy = 2;
    static constexpr int32_t kPaste = 3;

    static RCPtr<LClipboard> Create();

    // Registers the four edit requests on the "application" centre. A failed registration raises "Failed
    // Result" and leaves the service ignoring every notification; a runtime error on the way gives E_FAIL.
    OVRESULT Initialize();
    // The same on the given centre.
    OVRESULT Initialize(const RCPtr<LNotificationDistributor>& center);

    // The focused control's edit target carries out the operation when it allows it: its result, else 1.
    OVRESULT PerformEdit(int32_t operation);
    bool CanPerformEdit(int32_t operation);

    // The content: the program's own while the system clipboard is unchanged or holds the marker, else a new
    // string content with the system clipboard's text; null when it holds nothing usable.
    RCPtr<LRefCountedObject> GetContent();
    // Holds the content and puts it on the system clipboard (null: only dropped). 0; E_FAIL when the system
    // clipboard could not be written (the content is held all the same); 1 when called while it runs.
    OVRESULT SetContent(const RCPtr<LRefCountedObject>& content);

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    LClipboard() = default;
    // Text the program still holds is handed over to a clipboard manager, where there is one.
    ~LClipboard() override;

private:
    template <int32_t Operation>
    int OnEditRequest(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
        PerformEdit(Operation);
        return 1;
    }
    static RCPtr<LControl> FindEditTarget();

    RCPtr<LNotificationHandler<LClipboard>> m_handler;
    uint32_t m_sequenceNumber = 0;
    RCPtr<LRefCountedObject> m_content;
    bool m_initialized = false;
    bool m_writing = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LClipboard);
