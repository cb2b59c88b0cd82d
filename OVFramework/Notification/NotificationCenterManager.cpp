/*
 * Keeps one manager behind a lock of its own and, inside it, a list of named centres that is only
 * appended to and is searched from the front. ProcessAll and HasQueued take the list lock briefly
 * for the count and again in CenterAt for each index. They then work on the counted reference with
 * that lock free, so a client being notified may call GetCenter.
 */
#include "OVFramework/Notification/NotificationCenterManager.h"

#include "OVFramework/ObjectBase/MutexLock.h"

namespace OV {

namespace {

struct ManagerInstance {
    // Never destroyed: a thread given up at exit may still ask for the manager.
    Mutex& lock = *new Mutex();
    RCPtr<LNotificationCenterManager> manager;
};

// The application lets go of the manager when it ends; emptied at exit if it has not by then.
ManagerInstance& Instance() {
    static ManagerInstance instance;
    return instance;
}

} // namespace

RCPtr<LNotificationCenterManager> LNotificationCenterManager::GetInstance() {
    ManagerInstance& instance = Instance();
    MutexLock guard(&instance.lock);
    if (!instance.manager)
        instance.manager = RCPtr<LNotificationCenterManager>(new LNotificationCenterManager());
    return instance.manager;
}

void LNotificationCenterManager::ReleaseInstance() {
    // Declared before the guard, so it is destroyed after the lock is given back: if this was the
    // last reference, the manager goes without the instance lock held.
    RCPtr<LNotificationCenterManager> released;
    ManagerInstance& instance = Instance();
    MutexLock guard(&instance.lock);
    released = std::move(instance.manager);
}

RCPtr<LNotificationCenter> LNotificationCenterManager::GetCenter(const WString& name) {
    if (name.IsEmpty())
        return nullptr;
    // Held from the search to the Add, so two threads asking for the same new name get one centre.
    // FindCenter locks again on this thread, which needs a mutex that can be re-entered.
    MutexLock guard(&m_lock);
    if (RCPtr<LNotificationCenter> found = FindCenter(name))
        return found;
    const RCPtr<LNotificationCenter> center = LNotificationCenter::Create(name);
    m_centers.Add(center);
    return center;
}

RCPtr<LNotificationCenter> LNotificationCenterManager::FindCenter(const WString& name) const {
    MutexLock guard(&m_lock);
    for (uint32_t index = 0; index < m_centers.GetCount(); ++index) {
        const RCPtr<LNotificationCenter>& center = *m_centers.GetItem(index);
        if (center->GetName() == name)
            return center;
    }
    return nullptr;
}

bool LNotificationCenterManager::ProcessAll(bool idle) {
    uint32_t index = 0;
    {
        MutexLock guard(&m_lock);
        index = m_centers.GetCount();
    }
    // Centres made meanwhile are appended behind the walk.
    bool remaining = false;
    while (index-- > 0) {
        // Process stands before the ||, so a centre is processed even when an earlier one has
        // already left notifications.
        if (const RCPtr<LNotificationCenter> center = CenterAt(index))
            remaining = center->Process(idle) || remaining;
    }
    return remaining;
}

bool LNotificationCenterManager::HasQueued() const {
    uint32_t count = 0;
    {
        MutexLock guard(&m_lock);
        count = m_centers.GetCount();
    }
    for (uint32_t index = 0; index < count; ++index) {
        const RCPtr<LNotificationCenter> center = CenterAt(index);
        if (center && center->GetQueuedCount() > 0)
            return true;
    }
    return false;
}

RCPtr<LNotificationCenter> LNotificationCenterManager::CenterAt(uint32_t index) const {
    MutexLock guard(&m_lock);
    // The caller read the count under an earlier hold of the lock, so the index is checked again
    // here.
    return index < m_centers.GetCount() ? *m_centers.GetItem(index) : nullptr;
}

RCPtr<LNotificationCenter> GetApplicationNotificationCenter() {
    return LNotificationCenterManager::GetInstance()->GetCenter(u"application");
}

} // namespace OV
