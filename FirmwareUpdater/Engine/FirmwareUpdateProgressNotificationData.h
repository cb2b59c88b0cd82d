#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

// The data of "NID_FIRMWARE_UPDATE_PROGRESS". Receivers ignore both reserved fields; the seconds remaining
// count only when the receiver is not asked to estimate the remaining time itself.
class LFirmwareUpdateProgressNotificationData : public virtual LRefCountedObject {
public:
    static RCPtr<LFirmwareUpdateProgressNotificationData>
    Create(int32_t reserved, double fraction, int32_t secondsRemaining, bool estimate, bool reservedFlag) {
        return RCPtr<LFirmwareUpdateProgressNotificationData>(new LFirmwareUpdateProgressNotificationData(
            reserved, fraction, secondsRemaining, estimate, reservedFlag));
    }

    int32_t GetReserved() const { return m_reserved; }
    // 0.0 to 1.0.
    double GetFraction() const { return m_fraction; }
    // -1 when unknown.
    int32_t GetSecondsRemaining() const { return m_secondsRemaining; }
    bool GetEstimate() const { return m_estimate; }
    bool GetReservedFlag() const { return m_reservedFlag; }

private:
    LFirmwareUpdateProgressNotificationData(int32_t reserved, double fraction, int32_t secondsRemaining,
                                            bool estimate, bool reservedFlag)
        : m_reserved(reserved), m_fraction(fraction), m_secondsRemaining(secondsRemaining),
          m_estimate(estimate), m_reservedFlag(reservedFlag) {}

    int32_t m_reserved;
    double m_fraction;
    int32_t m_secondsRemaining;
    bool m_estimate;
    bool m_reservedFlag;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFirmwareUpdateProgressNotificationData);
