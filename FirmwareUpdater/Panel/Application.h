#pragma once

#include "FirmwareUpdater/Engine/UpdateProcessor.h"
#include "OVFramework/Application/FrameworkApp.h"

// The updater's application object: it hands the process command line to the update processor at start-up.
class LApplication : public OV::LFrameworkApp {
public:
    // commandLine is the process command line as the program got it (UTF-8).
    static OV::RCPtr<LApplication>
    Create(const OV::UTF8String& commandLine,
           LUpdateProcessor::EngineFactory createEngine = &LUpdateEngineInterface::Create);

    // Runs a whole program over the command line and answers its exit code: 1 for a normal or quiet end, 2
    // when a silent update was wanted and the whole image did not go out. Until the updater has its window, a
    // start-up that would open it says so on standard error and ends; so does a start-up that fails.
    static int RunProgram(const OV::UTF8String& commandLine,
                          LUpdateProcessor::EngineFactory createEngine = &LUpdateEngineInterface::Create);

    // The framework's start-up, then the update processor's Initialize with the command line, whose result it
    // answers. Raises when the command line is not UTF-8 or the engine cannot be initialised.
    OV::OVRESULT RunApplicationStartup() override;

    // Empty before start-up.
    const OV::RCPtr<LUpdateProcessor>& GetUpdateProcessor() const { return m_updateProcessor; }

private:
    LApplication(const OV::UTF8String& commandLine, LUpdateProcessor::EngineFactory createEngine);

    OV::UTF8String m_commandLine;
    LUpdateProcessor::EngineFactory m_createEngine;
    OV::RCPtr<LUpdateProcessor> m_updateProcessor;
};

OV_CLASS_TYPE_NAME(LApplication);
