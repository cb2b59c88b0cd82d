/*
 * Answers queries about keys and root windows from the containers that the test fills.
 */
#include "tests/Support/FakeApplication.h"

namespace TestSupport {

OV::OVRESULT FakeApplication::GetKeyState(int32_t virtualKey, bool& down, bool& toggled) {
    const auto key = keys.find(virtualKey);
    down = key != keys.end() && key->second.first;
    toggled = key != keys.end() && key->second.second;
    return OV::S_OK;
}

OV::LRootWindow* FakeApplication::GetRootWindow(int32_t index) {
    // An index outside the list, a negative one included, gives null instead of a read out of
    // range.
    if (index < 0 || static_cast<size_t>(index) >= rootWindows.size())
        return nullptr;
    return rootWindows[static_cast<size_t>(index)];
}

} // namespace TestSupport
