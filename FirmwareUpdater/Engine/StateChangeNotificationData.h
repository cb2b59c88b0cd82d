/*
 * Carries a pair of states to the receivers of a change, so that they can tell what was left as
 * well as what was entered. The shared base holds the pair and its getters; the two derived types
 * add only a factory, and their type tells which kind of state changed.
 */
#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

// The data of a state change: the new state and the one it replaced.
class LStateChangeNotificationData : public virtual LRefCountedObject {
public:
    int32_t GetNewState() const { return m_newState; }
    int32_t GetOldState() const { return m_oldState; }

protected:
    // Protected: only a derived type can make one. Both arguments are plain integers, so the
    // compiler does not notice a swap; the new state comes first.
    LStateChangeNotificationData(int32_t newState, int32_t oldState)
        : m_newState(newState), m_oldState(oldState) {}

private:
    int32_t m_newState;
    int32_t m_oldState;
};

// The data of "NID_DEVICE_STATE_CHANGE".
class LDeviceStateChangeNotificationData : public LStateChangeNotificationData {
public:
    // Create(3, 2) reports a change from 2 to 3.
    static RCPtr<LDeviceStateChangeNotificationData> Create(int32_t newState, int32_t oldState) {
        return RCPtr<LDeviceStateChangeNotificationData>(
            new LDeviceStateChangeNotificationData(newState, oldState));
    }

private:
    using LStateChangeNotificationData::LStateChangeNotificationData;
};

// The data of "NID_FIRMWARE_FILE_STATE_CHANGE".
class LFirmwareFileStateChangeNotificationData : public LStateChangeNotificationData {
public:
    static RCPtr<LFirmwareFileStateChangeNotificationData> Create(int32_t newState, int32_t oldState) {
        return RCPtr<LFirmwareFileStateChangeNotificationData>(
            new LFirmwareFileStateChangeNotificationData(newState, oldState));
    }

private:
    using LStateChangeNotificationData::LStateChangeNotificationData;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LStateChangeNotificationData);
OV_CLASS_TYPE_NAME(OV::LDeviceStateChangeNotificationData);
OV_CLASS_TYPE_NAME(OV::LFirmwareFileStateChangeNotificationData);
