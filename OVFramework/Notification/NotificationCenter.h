#pragma once

#include "OVFramework/Notification/NotificationQueue.h"

namespace OV {

// A named distributor with its own queue, whose distributor is the centre itself. That link counts as one
// more internal reference of the centre; releasing the centre's last outside reference sends its clients
// away and shuts the queue down.
class LNotificationCenter : public LNotificationDistributor, public LNotificationQueue {
public:
    static RCPtr<LNotificationCenter> Create(const WString& name);

    const WString& GetName() const { return m_name; }

    OVRESULT ReleaseInternalReferences() override;

private:
    explicit LNotificationCenter(const WString& name) : m_name(name) {}

    WString m_name;
    std::atomic<bool> m_linkedToItself{false};
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotificationCenter);
