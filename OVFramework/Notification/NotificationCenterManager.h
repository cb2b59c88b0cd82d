#pragma once

#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/ObjectBase/Mutex.h"

namespace OV {

// Holds every notification centre, in creation order, and processes them all in idle time.
class LNotificationCenterManager : public virtual LRefCountedObject {
public:
    // The process-wide manager, made on the first call (and again on the first call after ReleaseInstance).
    // Any thread.
    static RCPtr<LNotificationCenterManager> GetInstance();
    // Lets go of the process-wide manager, which releases its centres once nobody else holds it.
    static void ReleaseInstance();

    // The centre of that name (case counts), made and appended when there is none; empty for an empty
    // name. Any thread.
    RCPtr<LNotificationCenter> GetCenter(const WString& name);
    RCPtr<LNotificationCenter> FindCenter(const WString& name) const;

    // Processes every centre's queue, the most recently created centre first; answers whether any queue
    // still holds notifications. The thread that processes the centres.
    bool ProcessAll(bool idle);
    // Whether any centre's queue holds a notification. Any thread.
    bool HasQueued() const;

private:
    LNotificationCenterManager() = default;

    RCPtr<LNotificationCenter> CenterAt(uint32_t index) const;

    // Guards the list only; never held while a centre is processed.
    mutable Mutex m_lock;
    RCPtrArray<LNotificationCenter, 1, 0> m_centers;
};

// The centre named "application": the program-wide channel. Any thread.
RCPtr<LNotificationCenter> GetApplicationNotificationCenter();

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotificationCenterManager);
