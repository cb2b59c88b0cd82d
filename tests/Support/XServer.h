#pragma once

#include <string>
#include <sys/types.h>

namespace TestSupport {

// The program of that name on the PATH (/usr/bin:/bin without one); empty when there is none.
std::string FindOnPath(const std::string& program);

// An X server of the tests' own: Xvfb on a free display, no TCP, one 1024 x 768 screen of the depth (24 bits
// unless told). It ends with the object, or with the test program should that die first.
class XServer {
public:
    explicit XServer(int depth = 24) : m_depth(depth) {}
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
    int m_depth;
    pid_t m_pid = -1;
    std::string m_displayName;
};

// The test program's one server of the screen depth, started at the first call for that depth; null with the
// reason when it cannot be started (a test then skips and says so).
XServer* SharedXServer(std::string& reason, int depth = 24);

} // namespace TestSupport
