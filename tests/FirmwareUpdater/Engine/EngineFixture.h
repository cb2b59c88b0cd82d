#pragma once

#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "tests/FirmwareUpdater/Engine/EngineNotificationLog.h"
#include "tests/Support/ScriptedEngine.h"

#include <gtest/gtest.h>

namespace OV::Testing {

// A file that exists for as long as the tests run.
inline WString ExistingFile() {
    return WString(u"/proc/self/exe");
}

inline FirmwareVersion Version(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const char16_t* text) {
    return FirmwareVersion{{a, b, c, d}, WString(text)};
}

// A scripted engine whose notifications the test drains from the "application" centre.
class EngineTest : public testing::Test {
protected:
    ~EngineTest() override {
        engine = nullptr;
        log = nullptr;
        LNotificationCenterManager::ReleaseInstance();
    }

    // One keyboard at 1.0.0.5 in normal mode, selected; the image file found; then the state forced to
    // `state`. Nothing posted so far is left in the log.
    void PrepareSelectedKeyboard(int32_t state) {
        engine->connected = {ScriptedEngine::Device(false, LUpdateEngineInterface::NoReason, S_OK,
                                                    Version(1, 0, 0, 5, u"1.0.0.5"))};
        Array<LUpdateEngineInterface::DeviceDefinition> definitions;
        definitions.Add({u"KD25", u"KDSeries Updater", u"KD25", u"KDSeries Updater"});
        ASSERT_EQ(engine->SetDeviceDefinitions(definitions), S_OK);
        ASSERT_EQ(engine->ScanForDevices(), S_OK);
        ASSERT_EQ(engine->SetFirmwareFileFixedVersion(ExistingFile()), S_OK);
        engine->SetDeviceState(static_cast<LUpdateEngineInterface::DeviceState>(state));
        log->Take();
    }

    RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    RCPtr<LEngineNotificationLog> log = LEngineNotificationLog::Create();
    RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
};

} // namespace OV::Testing
