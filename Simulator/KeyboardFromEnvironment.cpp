#include "Simulator/KeyboardFromEnvironment.h"

#include "Platform/Midi/SimulatedDriver.h"
#include "Platform/Midi/SystemDriver.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace Simulator {

namespace {

std::atomic<SimulatedKeyboard*> runKeyboard{nullptr};

} // namespace

RunKeyboard::RunKeyboard(Platform::Midi::DeviceHost& host, std::string_view setting)
    : m_keyboard(host, KeyboardSettings::Parse(setting)), m_signal(m_keyboard) {}

RunKeyboard::~RunKeyboard() {
    SimulatedKeyboard* mine = &m_keyboard;
    runKeyboard.compare_exchange_strong(mine, nullptr);
    // A real keyboard goes on installing a whole image after the updater has ended; so does this one, so that
    // its line tells how the update came out. Nothing more comes after the updater's end.
    m_keyboard.JudgeTransfer();
    if (m_keyboard.Record().transfer == "installing")
        m_keyboard.WaitForMode(KeyboardMode::Normal, std::chrono::seconds(10));
    std::fprintf(stderr, "%s\n", m_keyboard.Record().Line().c_str());
}

void InstallKeyboardFromEnvironment() {
    Platform::Midi::SetSimulatedDriverSetup([](Platform::Midi::SimulatedDriver& driver) {
        const char* setting = std::getenv("FLASHWELL_SIM_KEYBOARD");
        static RunKeyboard run(driver, setting && *setting ? setting : "normal");
        runKeyboard = &run.Keyboard();
    });
}

SimulatedKeyboard* KeyboardOfThisRun() {
    return runKeyboard;
}

} // namespace Simulator
