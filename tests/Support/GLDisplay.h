#pragma once

#include "Platform/GL/Glx.h"
#include "tests/Support/XServer.h"

#include <string>

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Status, Bool) would break its headers.
#include <X11/Xlib.h>

namespace TestSupport {

// A connection to the tests' X server for GL, opened at the first call and never closed: Mesa's driver goes
// when its last display closes, and the sanitizer would then take the blocks it keeps for leaks. Null with
// the reason when there is no server or no GLX (the test skips); a server that takes no connection fails
// the test.
inline Display* SharedGLDisplay(std::string& reason) {
    XServer* server = SharedXServer(reason);
    if (!server)
        return nullptr;
    static Display* const shared = XOpenDisplay(server->GetDisplayName().c_str());
    if (!shared) {
        reason = "no connection to the tests' X server";
        ADD_FAILURE() << reason;
        return nullptr;
    }
    if (!Platform::GL::Glx(shared, {}).IsAvailable(reason))
        return nullptr;
    return shared;
}

} // namespace TestSupport
