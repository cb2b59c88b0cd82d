#pragma once

#include <string>
#include <sys/types.h>

namespace TestSupport {

// The program of that name on the PATH (/usr/bin:/bin without one); empty when there is none.
std::string FindOnPath(const std::string& program);

// An X server of the tests' own: Xvfb on a free display, no TCP, one 1024 x 768 screen of 24 bits. It ends
// with the object, or with the test program should that die first.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server; false with the reason when there is no Xvfb or it did not come up in time.
    bool Start(std::string& reason);
    // Ends the server now, as a crashed or closed one would end.
    void Stop();
    // ":<number>", once started.
    const std::string& GetDisplayName() const { return m_displayName; }
    // The server's process, for measuring it; -1 while none runs.
    pid_t GetPid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_displayName;
};

// The test program's one server, started at the first call; null with the reason when it cannot be started
// (a test then skips and says so).
XServer* SharedXServer(std::string& reason);

} // namespace TestSupport
