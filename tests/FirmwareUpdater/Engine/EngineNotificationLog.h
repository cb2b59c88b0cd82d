/*
 * Turns notifications into short strings that a test can compare as whole lists. While Take or
 * TakeUntil drains the centre, Receive stores the text that Describe makes of each subscribed
 * notification, and the drain then hands the entries over and leaves the log empty. What another
 * thread posts therefore shows up at a later drain, which is why TakeUntil polls.
 */
#pragma once

#include "FirmwareUpdater/Engine/FirmwareUpdateCompletedNotificationData.h"
#include "FirmwareUpdater/Engine/FirmwareUpdateProgressNotificationData.h"
#include "FirmwareUpdater/Engine/StateChangeNotificationData.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationNames.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace OV::Testing {

using Entries = std::vector<std::string>;

// What the update engine posts to the "application" centre, as short texts in arrival order:
// "DEV 5<-3", "FILE 3<-0", "PROGRESS <reserved> <fraction> <seconds> <estimate> <reserved flag>",
// "DONE true", "LIST". Used on the thread that drains the centre.
class LEngineNotificationLog : public LNotificationClient {
public:
    // The private constructor makes this the only way to get a log, so every log is held by a
    // reference and already subscribed when a test sees it.
    static RCPtr<LEngineNotificationLog> Create() {
        RCPtr<LEngineNotificationLog> log(new LEngineNotificationLog);
        const RCPtr<LNotificationCenter> center = GetApplicationNotificationCenter();
        for (NotificationID id :
             {NotificationID(NID_DEVICE_STATE_CHANGE), NotificationID(NID_FIRMWARE_FILE_STATE_CHANGE),
              NotificationID(NID_FIRMWARE_UPDATE_PROGRESS), NotificationID(NID_FIRMWARE_UPDATE_COMPLETED),
              NotificationID(NID_FOUND_DEVICE_LIST_CHANGE)})
            log->Subscribe(center, id, 0);
        return log;
    }

    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& notification) override {
        m_entries.push_back(Describe(*notification));
    }

    // Drains the centre and answers what arrived since the last call.
    Entries Take() {
        LNotificationCenterManager::GetInstance()->ProcessAll(false);
        Entries taken;
        // The swap empties m_entries in the same step, so no entry is answered twice.
        taken.swap(m_entries);
        return taken;
    }

    // Drains until the entry arrives (or the deadline passes) and answers everything that arrived.
    Entries TakeUntil(const std::string& entry,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        Entries taken;
        for (;;) {
            for (std::string& arrived : Take())
                taken.push_back(std::move(arrived));
            // The search covers everything gathered so far, so the entry need not be the last. A
            // drain and a search come before the clock is checked, so even a zero deadline drains
            // once. After a timeout the caller gets what did arrive, without the wanted entry.
            if (std::find(taken.begin(), taken.end(), entry) != taken.end() ||
                std::chrono::steady_clock::now() > end)
                return taken;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    LEngineNotificationLog() = default;

    // The type of the data chooses the text, and the new state stands before the old: new state 5
    // and old state 3 under NID_DEVICE_STATE_CHANGE give "DEV 5<-3".
    static std::string Describe(const LNotification& notification) {
        const NotificationID id = notification.GetID();
        const LRefCountedObject* data = notification.GetData().Get();
        std::ostringstream text;
        // Makes flags read "true" or "false" instead of 1 or 0.
        text << std::boolalpha;
        if (const auto* change = dynamic_cast<const LStateChangeNotificationData*>(data)) {
            text << (id == NotificationID(NID_DEVICE_STATE_CHANGE) ? "DEV " : "FILE ")
                 << change->GetNewState() << "<-" << change->GetOldState();
        } else if (const auto* progress =
                       dynamic_cast<const LFirmwareUpdateProgressNotificationData*>(data)) {
            text << "PROGRESS " << progress->GetReserved() << ' ' << progress->GetFraction() << ' '
                 << progress->GetSecondsRemaining() << ' ' << progress->GetEstimate() << ' '
                 << progress->GetReservedFlag();
        } else if (const auto* done = dynamic_cast<const LFirmwareUpdateCompletedNotificationData*>(data)) {
            text << "DONE " << done->GetSuccess();
        } else if (id == NotificationID(NID_FOUND_DEVICE_LIST_CHANGE) && !data) {
            text << "LIST";
        } else {
            // A notification with data of an unknown type, or without the data it needs, still
            // leaves an entry, so it fails a comparison instead of going unnoticed.
            text << "UNEXPECTED " << GetNotificationName(id).ToUTF8().GetBuffer();
        }
        return text.str();
    }

    Entries m_entries;
};

} // namespace OV::Testing

OV_CLASS_TYPE_NAME(OV::Testing::LEngineNotificationLog);
