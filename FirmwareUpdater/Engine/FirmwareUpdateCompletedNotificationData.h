/*
 * Carries one success flag from the sender of the notification to its receivers, set once at
 * creation and only read afterwards.
 */
#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

namespace OV {

// The data of "NID_FIRMWARE_UPDATE_COMPLETED": whether the whole image was sent.
class LFirmwareUpdateCompletedNotificationData : public virtual LRefCountedObject {
public:
    static RCPtr<LFirmwareUpdateCompletedNotificationData> Create(bool success) {
        return RCPtr<LFirmwareUpdateCompletedNotificationData>(
            new LFirmwareUpdateCompletedNotificationData(success));
    }

    bool GetSuccess() const { return m_success; }

private:
    // Private, so that outside code gets an object only through Create, already held by a counted
    // pointer.
    explicit LFirmwareUpdateCompletedNotificationData(bool success) : m_success(success) {}

    bool m_success;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFirmwareUpdateCompletedNotificationData);
