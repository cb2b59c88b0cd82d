#pragma once

namespace Platform::Window {

// A signal that any thread raises and the window system's one thread waits for among its descriptors: an
// eventfd, readable while raised.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread; raising it again before it is taken changes nothing.
    void Raise();
    // Lowers it; answers whether it was raised. Never waits.
    bool Take();
    // What a poll waits on: readable while the signal is raised.
    int GetDescriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace Platform::Window
